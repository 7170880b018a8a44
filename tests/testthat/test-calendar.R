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
