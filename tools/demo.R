# A short walk through kronel, written as a user would. Run with `make demo`.
library(kronel)

# Dates from text, from fields, from Date and POSIXct values. A date carries
# its time of day as a fraction of the day: "2024-03-01.25" is 06:00.
x <- as_kronel(c("2024-01-01", "2024-03-01.25", "1999-12-31.5", NA))
x
kronel(2024, 2, 29, day_fraction = 0.5)
as_kronel(as.Date("1969-07-20"), day_fraction = 0.5)
as_kronel(as.POSIXct("2024-06-01 18:00", tz = "UTC"))

# Every year has 534360 ticks, so decimal years are exact both ways.
decimal_year(x)
identical(from_decimal_year(decimal_year(x)), x)

# Taking dates apart.
get_year(x)
get_ymdf(x)
is_leap_year(x)
as.Date(x)

# Durations in years (spanel) and arithmetic. A result outside the years
# 1000 to 3000 is NA, never a wrapped-around date.
x + spanel(0.5)
as_kronel("2025-01-01") - x
as_spanel(c("1.5", "-0.25 years"), strict = FALSE)
as_spanel("-0.25 years", year_unit = "years")
spanel(1.5) * 2
x[1] + spanel(1000)
seq(x[1], by = spanel(0.25), length.out = 5)

# Intervals: the start is included, the end excluded.
iv <- kronel_interval(x[1], as_kronel(c("2025-01-01", "2024-01-01", "2023-01-01")))
iv
interval_duration(iv)
interval_includes(iv, as_kronel("2024-06-01"))
interval_is_proper(iv)

# Sorting, data frames and tibbles.
sort(x)
if (requireNamespace("tibble", quietly = TRUE)) {
  print(tibble::tibble(when = x, plus_half_year = x + spanel(0.5)))
}

# Statistics are dates and durations too, exact to the tick.
summary(x)
median(x, na.rm = TRUE)
sum(interval_duration(iv), na.rm = TRUE)

# Mistakes give errors that name the argument.
tryCatch(kronel(2023, 2, 29), error = conditionMessage)
tryCatch(as_kronel("2024-13-01"), error = conditionMessage)
tryCatch(kronel(2024, 1:2, 1:3), error = conditionMessage)
tryCatch(x + 1, error = conditionMessage)

# Calendar work beside equal-length years: one year of 534360 ticks, or the
# same day of the next calendar year.
leap_day <- as_kronel("2024-02-29")
leap_day + spanel(1)
kronel_add(leap_day, 1L, "year", invalid = "previous")
kronel_floor(x, "month")
format(x, format = "%d %B %Y %H:%M")

# Interval algebra: which stay holds a date, merged stays, the gaps.
stays <- kronel_interval(
  as_kronel(c("2024-01-01", "2024-01-10", "2024-03-01")),
  as_kronel(c("2024-01-15", "2024-02-01", "2024-03-10"))
)
interval_locate_between(as_kronel(c("2024-01-12", "2024-02-15")), stays)
interval_groups(stays)
interval_set_complement(stays)
