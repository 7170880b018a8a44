# Clock time: the hour and minute of a tick, to the nearest minute.

test_that("hour and minute are the clock time that format() writes", {
  skip_without_peer("lubridate")
  set.seed(712)
  x <- random_kronels(5000)
  t <- as.POSIXct(x, tz = "UTC")
  expect_identical(get_hour(x), lubridate::hour(t))
  expect_identical(get_minute(x), lubridate::minute(t))
  expect_identical(sprintf("%02d:%02d", get_hour(x), get_minute(x)), format(x, "%R"))
  expect_identical(get_hour(as_kronel(NA)), NA_integer_)
  expect_error(get_minute(1), "`x` must be a kronel vector.", fixed = TRUE)
})

test_that("every minute of every day round-trips through clock time text and POSIXct", {
  for (day in c("2023-03-15", "2024-03-15", "2024-12-31", "2100-02-28")) {
    t <- as.POSIXct(day, tz = "UTC") + (0:1439) * 60
    text <- format(t, "%Y-%m-%d %H:%M")
    k <- as_kronel(text, format = "%Y-%m-%d %H:%M")
    expect_identical(anyDuplicated(raw_data(k)), 0L, info = day)
    expect_identical(format(k, "%Y-%m-%d %H:%M"), text, info = day)
    expect_identical(format(k, "%T"), format(t, "%H:%M:00"), info = day)
    expect_identical(as.POSIXct(k), t, info = day)
    expect_identical(as_kronel(t), k, info = day)
    expect_identical(as_kronel(text), k, info = day)
  }
  # Seconds in text are dropped: the minute the text shows.
  s <- as_kronel("2024-03-15 06:30:20", format = "%F %T")
  expect_identical(s, as_kronel("2024-03-15 06:30", format = "%F %R"))
  expect_identical(format(s, "%S"), "00")
})
