# Draws the figure at the top of the README: three years of made-up daily
# temperatures on a kronel date axis. Run from the root of the repository,
# with kronel installed (make install):
#   R_LIBS=.Rlib Rscript tools/readme-figure.R
library(kronel)
library(ggplot2)

set.seed(1)
day <- as_kronel(seq(as.Date("2021-01-01"), as.Date("2023-12-31"), by = "day"))
# A seasonal cycle in decimal years repeats exactly once a year.
season <- 10 + 9 * sin(2 * pi * (decimal_year(day) - 0.29))
weather <- data.frame(
  day = day,
  season = season,
  temperature = season + as.vector(arima.sim(list(ar = 0.7), length(day)))
)

figure <- ggplot(weather, aes(day, temperature)) +
  geom_line(colour = "grey55", linewidth = 0.3) +
  geom_line(aes(y = season), colour = "firebrick", linewidth = 0.8) +
  labs(x = NULL, y = "Temperature (°C)") +
  theme_minimal(base_size = 11)

dir.create("man/figures", showWarnings = FALSE, recursive = TRUE)
ggsave("man/figures/README-series.png", figure, width = 7, height = 2.6,
       dpi = 110, bg = "white")
