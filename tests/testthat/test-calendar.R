# The calendar arithmetic behind the fields, on every day of the range.

test_that("day of year, weekday and quarter agree with base R on every day", {
  days <- as.Date("1000-01-01") + 0:730485
  # Any time of the day gives the day's fields.
  x <- as_kronel(days[-730486], day_fraction = 0.75)
  x <- c(x, as_kronel(days[730486]))
  expect_identical(get_yday(x), as.integer(format(days, "%j")))
  expect_identical(get_wday(x), as.integer(format(days, "%u")))
  expect_identical(get_wday(x, week_start = 7L), as.integer(format(days, "%w")) + 1L)
  expect_identical(get_quarter(x), (as.integer(format(days, "%m")) + 2L) %/% 3L)
})

test_that("weekdays hold at every tick around day boundaries and beside stored values out of range", {
  # Every tick of the first days of a leap and a common year, and the
  # last days before 3000-01-01.0.
  starts <- c(2024L, 2023L, 2999L) * 534360L
  ticks <- c(outer(0:(3L * 1464L), starts, `+`), 1603080000L - 0:4000)
  x <- kronel_from_ticks(ticks)
  days <- as.Date(x)
  for (ws in c(1L, 3L, 7L)) {
    expect_identical(get_wday(x, week_start = ws),
                     as.integer((unclass(days) + 4 - ws) %% 7 + 1), info = ws)
  }
  # A value stored out of range is missing; the dates beside it keep their
  # weekdays.
  forged <- structure(c(ticks[1:3], 534359999L, 1603080001L, -1L, NA),
                      class = class(x))
  expect_identical(get_wday(forged), c(get_wday(x[1:3]), rep(NA_integer_, 4)))
})
