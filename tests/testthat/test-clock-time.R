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

test_that("the minute a user sees stays the minute in shifts, counts, reading and bins", {
  at <- function(s) as_kronel(s, format = "%F %R")
  expect_identical(format(kronel_add(at("2023-03-15 10:17"), 1L, "year"), "%F %R"), "2024-03-15 10:17")
  expect_identical(format(kronel_add(at("2024-03-15 10:17"), 1L, "year"), "%F %R"), "2025-03-15 10:17")
  expect_identical(format(kronel_add(at("2023-12-29 01:32"), 3L, "day"), "%F %R"), "2024-01-01 01:32")
  expect_identical(kronel_count_between(at("2023-07-18 00:31"), at("2024-07-18 00:31"), "year"), 1L)
  expect_identical(format(as_kronel("2024-05-05 00:13:19"), "%R"), "00:13")
  expect_identical(format(as_kronel(as.POSIXct("2024-05-05 00:13:59", tz = "UTC")), "%R"), "00:13")
  events <- at(c("2024-03-01 03:30", "2024-03-01 04:00", "2024-03-01 04:59", "2024-03-01 10:00"))
  h <- hist(events, "hour", plot = FALSE)
  expect_identical(format(h$kronel_breaks, "%R"), sprintf("%02d:00", 3:11))
  expect_identical(h$counts, c(1L, 2L, 0L, 0L, 0L, 0L, 0L, 1L))
})

test_that("a POSIXct with seconds becomes the minute it shows, in every zone", {
  set.seed(713)
  n <- 1e5
  # Instants over the whole range, and some in the seconds around midnight
  # and around the hours, with fractions of a second.
  p <- .POSIXct(c(runif(n, -30e9, 32e9), round(runif(n / 4, -5e9, 5e9) / 3600) * 3600 +
                    sample(c(-1.5, -0.25, 0, 0.5, 29, 30, 59.75), n / 4, TRUE)), tz = "UTC")
  for (tz in c("UTC", "Europe/Paris", "Asia/Kolkata", "America/New_York", "Australia/Lord_Howe")) {
    k <- as_kronel(p, tz = tz)
    expect_identical(format(k, "%F %R"), format(p, "%F %R", tz = tz), info = tz)
    # The instant moves back by less than a minute, to the start of its minute.
    back <- as.double(as.POSIXct(k, tz = tz))
    ok <- format(p, "%Z", tz = tz) == format(.POSIXct(back, tz), "%Z", tz = tz)
    expect_true(all((as.double(p) - back)[ok] >= 0 & (as.double(p) - back)[ok] < 60), info = tz)
  }
})

test_that("a tick that is no minute's own tick keeps its minute, as that minute's own tick", {
  tick_of_day <- function(x) kronel:::cal_parts(x)$tick
  # Every tick of a leap-year day and of a common-year day, a year on and
  # back, a day on into the next year and back.
  for (day in c("2024-06-01", "2023-06-01", "2024-12-31", "2023-12-31")) {
    start <- raw_data(as_kronel(day))
    tpd <- if (startsWith(day, "2024")) 1460L else 1464L
    x <- kronel:::new_kronel(start + 0:(tpd - 1L))
    own <- as_kronel(format(x, "%F %R"), format = "%F %R")
    on <- kronel_add(x, 1L, if (endsWith(day, "12-31")) "day" else "year")
    expect_identical(format(on, "%R"), format(x, "%R"), info = day)
    # Into the other kind of day the minute's own tick; back, that again.
    expect_identical(on, kronel_add(own, 1L, if (endsWith(day, "12-31")) "day" else "year"), info = day)
    back <- kronel_add(on, -1L, if (endsWith(day, "12-31")) "day" else "year")
    expect_identical(back, own, info = day)
    expect_identical(sum(back != x), tpd - 1440L, info = day)
    # Into a day of the same length the tick itself.
    expect_identical(tick_of_day(kronel_add(x, 4L, "year")), tick_of_day(x), info = day)
  }
})
