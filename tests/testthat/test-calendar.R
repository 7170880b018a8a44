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

test_that("fields agree with lubridate on random dates", {
  skip_without_peer("lubridate")
  set.seed(201)
  x <- random_kronels(5000)
  d <- as.Date(x)
  expect_identical(get_yday(x), as.integer(lubridate::yday(d)))
  expect_identical(get_quarter(x), as.integer(lubridate::quarter(d)))
  for (ws in 1:7) {
    expect_identical(get_wday(x, week_start = ws),
                     as.integer(lubridate::wday(d, week_start = ws)), info = ws)
    for (abbr in c(TRUE, FALSE)) {
      ours <- get_wday(x, week_start = ws, label = TRUE, abbr = abbr)
      theirs <- lubridate::wday(d, week_start = ws, label = TRUE, abbr = abbr)
      expect_identical(levels(ours), levels(theirs), info = ws)
      expect_identical(as.character(ours), as.character(theirs), info = ws)
      expect_true(is.ordered(ours))
    }
  }
  expect_error(get_wday(x, label = NA), "`label` must be TRUE or FALSE.",
               fixed = TRUE)
})

test_that("fields carry NA and refuse what is not a date", {
  x <- kronel:::new_kronel(c(NA, 534359999L, 1603080001L, 1603080000L))
  expect_identical(get_yday(x), c(NA, NA, NA, 1L))
  expect_identical(get_wday(x), c(NA, NA, NA, 3L))
  expect_identical(get_quarter(x), c(NA, NA, NA, 1L))
  expect_identical(get_yday(kronel:::new_kronel()), integer())
  # Fields of named dates are unnamed; a date stored as a double (as
  # data.table's grouped mean() leaves it) gives the fields of its tick.
  named <- c(a = x[[4]])
  expect_identical(get_wday(named, week_start = 7L), 4L)
  expect_identical(get_yday(named), 1L)
  stored_double <- vctrs::new_vctr(c(1603080000.4, 1603079999.6, 3e9), class = "kronel")
  expect_identical(get_wday(stored_double), c(3L, 3L, NA))
  expect_identical(get_yday(stored_double), c(1L, 1L, NA))
  expect_error(get_yday(as.Date("2024-01-01")), "`x` must be a kronel vector.", fixed = TRUE)
  for (bad in list(0L, 8L, 1.5, NA, "1", 1:2)) {
    expect_error(get_wday(x, week_start = bad), "`week_start` must be a whole number", fixed = TRUE)
  }
})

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

test_that("the year-indexed tables, filled on load, follow base R's calendar", {
  ns <- asNamespace("kronel")
  years <- 999:3001
  jan1 <- as.Date(sprintf("%04d-01-01", c(years, 3002L)))
  days <- as.integer(diff(jan1))
  expect_identical(ns$cal_jan1[years], as.integer(jan1[-length(jan1)]))
  expect_identical(ns$cal_leap[years], days == 366L)
  expect_identical(ns$cal_tpd[years], ns$year_ticks %/% days)
  # Every table answers t[year] over the same years and NA before them.
  tables <- mget(c("cal_jan1", "cal_leap", "cal_tpd", "cal_offset",
                   "cal_yday_shift", "cal_days_shift"), envir = ns)
  expect_identical(
    vapply(tables, function(t) c(length(t), sum(is.na(t)), anyNA(t[years])),
           numeric(3)),
    matrix(c(3001, 998, 0), 3L, 6L, dimnames = list(NULL, names(tables)))
  )
})
