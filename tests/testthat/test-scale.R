skip_if_not_installed("ggplot2")
skip_if_not_installed("scales")
library(ggplot2)

# Break positions and labels of one axis of a built plot; breaks outside
# the panel are NA there and are dropped.
axis_of <- function(p, axis = "x") {
  pp <- ggplot_build(p)$layout$panel_params[[1]][[axis]]
  at <- pp$breaks
  keep <- !is.na(at)
  list(at = at[keep], labels = pp$get_labels()[keep])
}

dated <- function(text) {
  data.frame(when = as_kronel(text), value = seq_along(text))
}

# Positions within a tick of the dates meant: a time of day in a leap year
# need not fall on a whole tick.
expect_at_dates <- function(at, text) {
  expect_length(at, length(text))
  expect_lt(max(abs(at - decimal_year(as_kronel(text)))), 1.5 / 534360)
}

test_that("default breaks fall on calendar boundaries chosen for the range", {
  cases <- list(
    hours = list(c("2024-03-01", "2024-03-01.5"),
                 sprintf("2024-03-01.%s", c("0", "125", "25", "375", "5")),
                 c("00:00\n2024-03-01", "03:00", "06:00", "09:00", "12:00")),
    days_and_hours = list(c("2023-12-31.5", "2024-01-02"),
                          c("2023-12-31.5", "2023-12-31.75", "2024-01-01",
                            "2024-01-01.25", "2024-01-01.5", "2024-01-01.75",
                            "2024-01-02"),
                          c("12:00\n2023-12-31", "18:00", "00:00\n2024-01-01",
                            "06:00", "12:00", "18:00", "00:00\n01-02")),
    days = list(c("2023-03-01", "2023-03-06"),
                sprintf("2023-03-%02d", 1:6), sprintf("2023-03-%02d", 1:6)),
    mondays = list(c("2024-03-01", "2024-03-29"),
                   sprintf("2024-03-%02d", c(4, 11, 18, 25)),
                   sprintf("2024-03-%02d", c(4, 11, 18, 25))),
    months = list(c("2024-01-10", "2024-06-20"),
                  sprintf("2024-%02d-01", 2:6), sprintf("2024-%02d", 2:6)),
    years = list(c("2016-05-01", "2024-05-01"),
                 sprintf("%d-01-01", seq(2016, 2024, 2)),
                 as.character(seq(2016, 2024, 2))),
    centuries = list(c("1400-01-01", "2000-01-01"),
                     sprintf("%d-01-01", seq(1400, 2000, 100)),
                     as.character(seq(1400, 2000, 100))),
    everything = list(c("1000-01-01", "3000-01-01"),
                      sprintf("%d-01-01", seq(1000, 3000, 500)),
                      as.character(seq(1000, 3000, 500)))
  )
  for (name in names(cases)) {
    case <- cases[[name]]
    p <- ggplot(dated(case[[1]]), aes(when, value)) + geom_point()
    x <- axis_of(p, "x")
    expect_at_dates(x$at, case[[2]])
    expect_identical(x$labels, case[[3]], label = name)
    # The same on the y axis, with the scale found from the column alone.
    y <- axis_of(ggplot(dated(case[[1]]), aes(value, when)) + geom_point(),
                 "y")
    expect_identical(y$labels, case[[3]], label = name)
  }
})

test_that("breaks of random ranges are few, inside, and at midnights of whole days", {
  set.seed(42)
  for (i in 1:30) {
    start <- 1000 + runif(1) * 1900
    span <- 10^runif(1, -3, log10(2999.9 - start))
    when <- from_decimal_year(c(start, start + span))
    x <- axis_of(ggplot(data.frame(when = when, v = 1:2), aes(when, v)) +
                   geom_point())
    n <- length(x$at)
    expect_true(n >= 2 && n <= 12, label = format(when))
    at <- from_decimal_year(x$at)
    # Days and longer: every break at the start of a day, and labels that
    # agree with base R's calendar.
    if (span > 5 / 365) {
      expect_true(all(get_day_fraction(at) == 0))
      layout <- switch(as.character(nchar(x$labels[1])),
                       "4" = "%Y", "7" = "%Y-%m", "10" = "%Y-%m-%d")
      expect_identical(x$labels, format(as.Date(at), layout))
    }
  }
})

test_that("date_breaks, date_labels, breaks, labels and limits are honoured", {
  p <- ggplot(dated(c("2024-03-01", "2025-03-01")), aes(when, value)) +
    geom_line()
  x <- axis_of(p + scale_x_kronel(date_breaks = "2 months",
                                  date_labels = "%d.%m.%Y"))
  expect_identical(x$labels, sprintf("01.%02d.%d", c(3, 5, 7, 9, 11, 1, 3),
                                     rep(2024:2025, c(5, 2))))
  x <- axis_of(p + scale_x_kronel(date_breaks = "quarter"))
  expect_identical(x$labels, c("2024-04", "2024-07", "2024-10", "2025-01"))
  # Hours that do not divide the day start again at each midnight.
  day <- ggplot(dated(c("2023-06-01", "2023-06-02.9")), aes(when, value)) +
    geom_point() + scale_x_kronel(date_breaks = "5 hours", date_labels = "%H")
  expect_identical(axis_of(day)$labels,
                   c("00", "05", "10", "15", "20", "00", "05", "10", "15", "20"))
  x <- axis_of(p + scale_x_kronel(
    breaks = as_kronel(c("2024-05-05", "2024-08-01.5")),
    labels = function(d) paste("month", get_month(d))
  ))
  expect_at_dates(x$at, c("2024-05-05", "2024-08-01.5"))
  expect_identical(x$labels, c("month 5", "month 8"))
  x <- axis_of(p + scale_x_kronel(limits = as_kronel(c("2020-01-01", NA)),
                                  date_breaks = "decade"))
  expect_identical(x$labels, c("2020"))
  x <- axis_of(p + scale_x_kronel(date_breaks = "year",
                                  limits = as_kronel(c("2019-06-01", NA)),
                                  expand = c(0, 0)))
  expect_identical(x$labels, as.character(2020:2025))
})

test_that("decimal years are an option for breaks and labels", {
  p <- ggplot(dated(c("2024-03-01", "2025-03-01")), aes(when, value)) +
    geom_line() + scale_x_kronel(decimal_years = TRUE)
  x <- axis_of(p)
  expect_equal(x$at, seq(2024.2, 2025.2, 0.2))
  expect_identical(x$labels, c("2024.2", "2024.4", "2024.6", "2024.8",
                               "2025.0", "2025.2"))
})

test_that("bad widths and layouts are refused when the scale is made", {
  for (width in list("3 fortnights", "0 days", c("1 day", "2 days"), 5)) {
    expect_error(scale_x_kronel(date_breaks = width),
                 "`date_breaks` must", fixed = TRUE)
  }
  expect_error(scale_y_kronel(date_minor_breaks = "often"),
               "`date_minor_breaks` must be a width", fixed = TRUE)
  expect_error(scale_x_kronel(date_labels = NA_character_),
               "`date_labels` must be a single string.", fixed = TRUE)
  expect_error(scale_x_kronel(date_labels = "%Y %Q"), "unknown conversion",
               fixed = TRUE)
  expect_error(scale_x_kronel(decimal_years = NA),
               "`decimal_years` must be TRUE or FALSE.", fixed = TRUE)
})

test_that("other layers on a date axis: numbers are decimal years, text is refused", {
  p <- ggplot(dated(c("2024-01-01", "2025-01-01")), aes(when, value)) +
    geom_point() + annotate("point", x = 2024.5, y = 1.5)
  expect_identical(ggplot_build(p)$data[[2]]$x, 2024.5)
  bad <- ggplot(dated(c("2024-01-01", "2025-01-01")), aes(when, value)) +
    geom_point() + annotate("point", x = "2024-06-01", y = 1)
  expect_error(ggplot_build(bad), "kronel dates or decimal years, not <character>")
})

test_that("durations get a scale in years", {
  df <- data.frame(d = spanel(c(-0.5, 1.25, 3)), v = 1:3)
  x <- axis_of(ggplot(df, aes(d, v)) + geom_point())
  expect_identical(x$at, c(0, 1, 2, 3))
  expect_identical(x$labels, c("0", "1", "2", "3"))
  y <- axis_of(ggplot(df, aes(v, d)) + geom_point() +
                 scale_y_spanel(breaks = spanel(c(-0.25, 0.75))), "y")
  expect_identical(y$labels, c("-0.25", "0.75"))
  expect_identical(ggplot_build(ggplot(df, aes(d, v)) + geom_point())$data[[1]]$x,
                   c(-0.5, 1.25, 3))
})

test_that("duration labels show the break asked for, not the digits of its tick", {
  s <- spanel(seq(0, 0.1, by = 0.02))
  expect_identical(kronel:::spanel_label_text(s), c("0.00", "0.02", "0.04", "0.06", "0.08", "0.10"))
  df <- data.frame(d = spanel(seq(0, 0.1, length.out = 20)), v = 1:20)
  x <- axis_of(ggplot(df, aes(d, v)) + geom_point())
  expect_false(any(grepl("999|0001", x$labels)))
  # Seeded: every label reads back as its break.
  set.seed(6)
  for (i in 1:50) {
    b <- spanel(pretty(runif(2, -3, 3) * 10^-sample(0:3, 1)))
    expect_identical(spanel(as.numeric(kronel:::spanel_label_text(b))), b)
  }
  expect_identical(kronel:::spanel_label_text(spanel(c(1, NA))), c("1", NA))
})

test_that("days under hourly breaks after the first are as narrow as the times", {
  when <- as_kronel("2013-01-01") + spanel((0:71) / (24 * 366))
  x <- axis_of(ggplot(data.frame(when = when, v = 1), aes(when, v)) + geom_point())
  expect_identical(x$labels[1], "00:00\n2013-01-01")
  expect_identical(x$labels[length(x$labels)], "00:00\n01-04")
  widest <- max(nchar(unlist(strsplit(x$labels[-1], "\n"))))
  expect_identical(widest, 5L)
})

test_that("calendar tiles drawn as rectangles from week to week meet exactly", {
  # Weeks differ in ticks where they cross into a leap year, so geom_tile()'s
  # single width leaves gaps; geom_rect() from each start to the next does not.
  weeks <- kronel_add(as_kronel("2023-12-04"), 0:7, "week")
  tiles <- data.frame(start = weeks, end = kronel_add(weeks, 1L, "week"), v = 1:8)
  r <- ggplot_build(ggplot(tiles) +
                      geom_rect(aes(xmin = start, xmax = end, ymin = 0, ymax = 1, fill = v)) +
                      scale_x_kronel())$data[[1]]
  expect_identical(r$xmax[-8], r$xmin[-1])
})

test_that("intervals are segments from their start to their end", {
  spans <- kronel_interval(
    as_kronel(c("2024-01-15", "2024-03-01", NA, "2024-02-10")),
    as_kronel(c("2024-04-01", "2024-06-20", NA, "2024-02-28.5"))
  )
  tasks <- data.frame(task = c("a", "b", "c", "d"), span = spans)
  p <- ggplot(tasks, aes(x = interval_start(span), xend = interval_end(span),
                         y = task, yend = task)) +
    geom_segment(na.rm = TRUE)
  seg <- ggplot_build(p)$data[[1]]
  expect_identical(seg$x, decimal_year(interval_start(spans)))
  expect_identical(seg$xend, decimal_year(interval_end(spans)))

  names(spans) <- c("a", "b", "c", "d")
  seg <- ggplot_build(autoplot(spans))$data[[1]]
  expect_identical(seg$xend, decimal_year(interval_end(spans))[-3])
  # The first interval on top.
  expect_identical(as.integer(seg$y), c(3L, 2L, 1L))

  expect_error(ggplot_build(ggplot(tasks, aes(span, task)) + geom_point()),
               "map `interval_start()` to x", fixed = TRUE)
})

test_that("a plot with a date axis is saved as a PNG", {
  skip_if_not(capabilities("png"))
  when <- as_kronel("2020-01-01") + spanel(seq(0, 4, length.out = 200))
  df <- data.frame(when = when, value = cumsum(sin(seq_along(when) / 9)))
  p <- ggplot(df, aes(when, value)) + geom_line() +
    geom_vline(xintercept = as_kronel("2022-07-01"), linetype = 2)
  path <- tempfile(fileext = ".png")
  on.exit(unlink(path))
  ggsave(path, p, width = 5, height = 3, dpi = 72)
  expect_gt(file.size(path), 1000)
  expect_identical(readBin(path, "raw", 4), as.raw(c(0x89, 0x50, 0x4e, 0x47)))
})
