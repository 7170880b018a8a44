# Conversions between kronels and base R's Date and POSIXlt values, and
# decimal years.

test_that("a Date's day fraction must lie in [0, 1], as for the other constructors", {
  d <- as.Date(c("2024-12-31", "2024-06-01"))
  for (bad in list(2, -1, 366, 1.0000001, NaN, c(0.5, 2))) {
    expect_error(as_kronel(d, day_fraction = bad),
                 "`day_fraction` must be in the interval [0,1].", fixed = TRUE)
  }
  expect_identical(is.na(as_kronel(d, day_fraction = c(2, 0.5), strict = FALSE)),
                   c(TRUE, FALSE))
  expect_identical(is.na(as_kronel(d, day_fraction = -1, strict = FALSE)), c(TRUE, TRUE))
  expect_identical(as_kronel(d, day_fraction = c(1, 0)),
                   as_kronel(c("2025-01-01", "2024-06-01")))
  expect_identical(is.na(as_kronel(d, day_fraction = NA)), c(TRUE, TRUE))
})

test_that("Date values convert both ways over the whole range", {
  days <- as.Date("1000-01-01") + 0:730484
  x <- as_kronel(days)
  expect_identical(as.Date(x), days)
  expect_identical(get_day_fraction(x), rep(0, length(days)))
  expect_identical(as.Date(as_kronel(days[1:3], day_fraction = c(0, 0.5, 1))),
                   days[c(1, 2, 4)])
  # A Date stored as an integer is the same day.
  expect_identical(as_kronel(structure(0L, class = "Date")), kronel(1970, 1, 1))
  # The last instant converts both ways, although the Date routine refuses
  # its day; any later time of that day is out of range.
  expect_identical(as.Date(kronel(3000, 1, 1)), as.Date("3000-01-01"))
  expect_identical(as_kronel(as.Date(c("3000-01-01", "2999-12-31"))),
                   kronel(c(3000, 2999), c(1, 12), c(1, 31)))
  expect_identical(raw_data(as_kronel(as.Date("3000-01-01"), c(0.5, 0), strict = FALSE)),
                   c(NA, max_k))
  expect_error(as_kronel(as.Date("3001-01-01")),
               "`Date` calendar year is outside valid `kronel` interval [1000,3000).",
               fixed = TRUE)
  expect_identical(as.Date(kronel:::new_kronel(NA_integer_)), as.Date(NA))
})

test_that("decimal years round-trip exactly for every kind of value", {
  set.seed(65)
  x <- random_kronels(100000)
  y <- decimal_year(x)
  expect_identical(from_decimal_year(y), x)
  expect_identical(floor(y), as.double(get_year(x)))
  expect_equal(y, raw_data(x) / 534360)
  expect_identical(decimal_year(kronel(2024, 1, 1)), 2024)
  expect_identical(decimal_year(kronel:::new_kronel(NA_integer_)), NA_real_)
  expect_identical(from_decimal_year(c(1000, 3000, NA)),
                   kronel:::new_kronel(c(min_k, max_k, NA)))
  # Half a tick away rounds to the nearest tick.
  expect_identical(raw_data(from_decimal_year(2024 + 0.4 / 534360)), 2024L * 534360L)
  expect_identical(raw_data(from_decimal_year(c(999.99, 3000.01, NaN), strict = FALSE)),
                   rep(NA_integer_, 3))
  for (bad in list(999.99, 3000.01, NaN, Inf)) {
    expect_error(from_decimal_year(bad), "`x` must be decimal years from 1000 to 3000.",
                 fixed = TRUE)
  }
})

test_that("as.POSIXlt() gives the UTC wall-clock time, so lubridate's getters work", {
  x <- recent_kronels(300, 1)
  ct <- as.POSIXct(x)
  lt <- as.POSIXlt(x)
  expect_s3_class(lt, "POSIXlt")
  expect_identical(as.POSIXct(lt), ct)
  expect_identical(as.POSIXlt(x, tz = "Europe/Paris")$hour,
                   as.POSIXlt(as.POSIXct(x, tz = "Europe/Paris"))$hour)
  skip_without_peer("lubridate")
  for (getter in c("year", "month", "day", "hour", "minute", "wday", "yday",
                   "isoweek", "isoyear", "epiweek", "days_in_month")) {
    f <- getExportedValue("lubridate", getter)
    expect_identical(expect_silent(f(x)), f(ct), label = getter)
  }
  expect_identical(lubridate::wday(x, label = TRUE), lubridate::wday(ct, label = TRUE))
  expect_identical(lubridate::quarter(x, fiscal_start = 4),
                   lubridate::quarter(ct, fiscal_start = 4))
})
