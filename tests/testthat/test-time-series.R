# Dates as the times of series: each tool does with a kronel what it does
# with the same dates as `Date` (or `POSIXct`, for times of day).

test_that("ts times are dates: months and quarters at their first day", {
  month_starts <- seq(as.Date("1949-01-01"), by = "month", length.out = 144)
  expect_identical(as.Date(as_kronel(AirPassengers)), month_starts)
  expect_identical(as_kronel(time(AirPassengers)), as_kronel(AirPassengers))
  quarter_starts <- seq(as.Date("1945-01-01"), by = "quarter", length.out = 120)
  expect_identical(as.Date(as_kronel(presidents)), quarter_starts)
  expect_identical(as_kronel(Nile), kronel(1871:1970, 1, 1))
  # Fields and decimal years take the numbers of a ts as numbers.
  expect_identical(kronel(floor(time(Nile)), 1, 1), as_kronel(Nile))
  expect_identical(from_decimal_year(time(Nile)), as_kronel(Nile))
  # Other frequencies are decimal years to the nearest tick: weekly steps of
  # an equal-length year.
  weekly <- ts(1:60, start = 2020.5, frequency = 52)
  expect_identical(as_kronel(weekly), from_decimal_year(as.vector(time(weekly))))
  # A monthly series that starts between months is decimal years too.
  expect_identical(as_kronel(ts(1:3, start = 2024.01, frequency = 12)),
                   from_decimal_year(2024.01 + 0:2 / 12))
  expect_error(as_kronel(ts(1:3)), "The times of `x` must be years from 1000 to 3000",
               fixed = TRUE, class = "kronel_error")
  expect_error(as_kronel(AirPassengers, tz = "UTC"), "Unexpected argument `tz`.",
               fixed = TRUE)
})

test_that("a regular kronel series goes back to the same ts", {
  for (series in list(AirPassengers, presidents, Nile,
                      ts(matrix(1:24, 12), start = c(2023, 7), frequency = 12))) {
    back <- kronel_as_ts(unclass(series), as_kronel(series))
    expect_equal(tsp(back), tsp(series))
    expect_identical(as_kronel(back), as_kronel(series))
  }
  # Equal steps in ticks: a spanel's.
  steps <- as_kronel("2024-03-01") + spanel(0:9 / 10)
  back <- kronel_as_ts(1:10, steps)
  expect_equal(frequency(back), 10)
  expect_identical(as_kronel(back), steps)
  # Days of one year are equal steps; across a leap year they are not.
  days <- kronel(2023, 1, 1:5)
  expect_identical(as_kronel(kronel_as_ts(1:5, days)), days)
  expect_error(kronel_as_ts(1:3, kronel(2023, 12, 30:32, strict = FALSE)),
               "`dates` must be increasing dates", fixed = TRUE, class = "kronel_error")
  expect_error(kronel_as_ts(1:4, as_kronel(c("2023-12-30", "2023-12-31", "2024-01-01", "2024-01-02"))),
               "`dates` must be regular for a ts", fixed = TRUE, class = "kronel_error")
  expect_error(kronel_as_ts(1:3, kronel(2024, 1, 1:2)),
               "`x` must have one element or row for each of the 2 `dates`.", fixed = TRUE)
  expect_error(kronel_as_ts(1, as.Date("2024-01-01")), class = "kronel_error_type")
})

# One calendar month on from each Date, the last day where the month is
# shorter, by base R alone.
seq_months <- function(d) {
  lt <- as.POSIXlt(d)
  month <- lt$year * 12 + lt$mon + 1
  first_of <- function(m) as.Date(sprintf("%04d-%02d-01", m %/% 12 + 1900, m %% 12 + 1))
  length_of <- as.integer(first_of(month + 1) - first_of(month))
  first_of(month) + pmin(lt$mday, length_of) - 1
}

test_that("slider slides over a kronel index as over the same Dates", {
  skip_if_not_installed("slider")
  k <- as_kronel(c("2024-01-01", "2024-01-02", "2024-01-05", "2024-02-01", "2024-02-29"))
  d <- as.Date(k)
  v <- c(1, 2, 4, 8, 16)
  expect_identical(slider::slide_index_dbl(v, k, sum), slider::slide_index_dbl(v, d, sum))
  expect_identical(slider::slide_index_dbl(v, k, sum, .before = ~ kronel_add(.x, -7L, "day")),
                   slider::slide_index_dbl(v, d, sum, .before = 7))
  expect_identical(slider::slide_index_dbl(v, k, sum, .after = ~ kronel_add(.x, 1L, "month")),
                   slider::slide_index_dbl(v, d, sum, .after = ~ seq_months(.x)))
  # A spanel is equal-length time: 0.08 years is 29.2 days.
  expect_identical(slider::slide_index_dbl(v, k, sum, .before = spanel(0.08)),
                   slider::slide_index_dbl(v, d, sum, .before = 29))
  expect_error(slider::slide_index_dbl(v, k, sum, .before = 7),
               "A number as `.before` has no unit for a kronel index.", fixed = TRUE,
               class = "kronel_error")
  expect_error(slider::slide_index_dbl(v, k, sum, .after = 1L),
               "`.after = ~ kronel_add(.x, 7L, \"day\")`", fixed = TRUE, class = "kronel_error")
  # By period, through the Dates (whole days) or date-times (times of day).
  expect_identical(slider::slide_period_dbl(v, as.Date(k), "month", sum), c(7, 24))
  expect_identical(slider::slide_period_dbl(v, as.POSIXct(k), "month", sum), c(7, 24))
})

test_that("xts takes the date-times of a kronel, and zoo the kronel itself", {
  skip_if_not_installed("xts")
  k <- as_kronel(c("2024-01-01", "2024-01-01.5", "2024-03-01.25"))
  series <- xts::xts(1:3, order.by = as.POSIXct(k))
  expect_identical(as_kronel(zoo::index(series)), k)
  expect_identical(as.vector(series["2024-01"]), 1:2)
  z <- zoo::zoo(1:3, k)
  expect_identical(zoo::index(z), k)
  expect_identical(as.vector(z[zoo::index(z) >= "2024-01-01.5"]), 2:3)
})

test_that("a kronel is a tsibble index with the interval of the same Dates", {
  skip_without_peer("tsibble")
  interval_of <- function(index) {
    data <- data.frame(when = index, value = seq_along(index))
    format(tsibble::interval(tsibble::as_tsibble(data, index = when)))
  }
  days <- kronel(2024, 1, c(1, 8, 22))
  months <- kronel(2024, c(1, 2, 4, 5), 1)
  expect_identical(interval_of(days), interval_of(as.Date(days)))
  expect_identical(interval_of(days), "7D")
  # Calendar steps, as yearmonth() and yearquarter() have them.
  expect_identical(interval_of(months), format(tsibble::interval(tsibble::as_tsibble(
    data.frame(when = tsibble::yearmonth(as.Date(months)), v = 1:4), index = when))))
  expect_identical(interval_of(kronel(2024, c(1, 4, 10), 1)), "1Q")
  expect_identical(interval_of(kronel(c(2020, 2022, 2026), 1, 1)), "2Y")
  # Clock time, as for the same date-times.
  times <- as_kronel(c("2024-01-01 06:00", "2024-01-01 12:00", "2024-01-02 06:00"), format = "%F %R")
  expect_identical(interval_of(times), interval_of(as.POSIXct(times)))
  expect_identical(interval_of(times), "6h")
  expect_identical(interval_of(times[1]), "?")
  # A step in ticks where some tick is no minute's own (a tick is about 59
  # seconds, so one minute in sixty has two).
  ticks <- as_kronel("2024-01-01") + spanel(0:120 / 534360)
  odd <- ticks[as_kronel(format(ticks, "%F %R"), format = "%F %R") != ticks][1]
  expect_identical(interval_of(odd + spanel(c(0, 2, 6) / 534360)), "2tick")
  # Rows are ordered by the index, keys and filters work on it.
  data <- data.frame(when = rev(months), key = "a", value = 4:1)
  tbl <- tsibble::as_tsibble(data, index = when, key = key)
  expect_identical(tbl$when, months)
  expect_identical(tbl$value, 1:4)
  expect_identical(dplyr::filter(tbl, when >= "2024-02-01")$value, 2:4)
  by_quarter <- dplyr::summarise(tsibble::index_by(tbl, q = ~ kronel_floor(., "quarter")),
                                 value = sum(value))
  expect_identical(by_quarter$q, kronel(2024, c(1, 4), 1))
  expect_identical(by_quarter$value, c(3L, 7L))
  expect_error(tsibble::as_tsibble(data.frame(when = c(months, months[1])), index = when),
               class = "error")
})
