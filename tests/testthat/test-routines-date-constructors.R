# Date constructors over vectors: from fields, from R dates, with a new day
# fraction, start anniversaries (text readers are in test-routines-date-text.R).
with_fraction <- kronel:::cpp_kronelWithNewDayFraction
anniversary <- kronel:::cpp_startAnniversaryDayFromYMD
ymdf_dbl <- kronel:::cpp_kronelFromYMDF_dblYMD
safe_int <- kronel:::cpp_asSafeIntegers

msg_exact <- paste("When using doubles for integers, the double values must",
                   "be exact integers.")
msg_shape <- paste("Internal error. kronel has failed to check lengths of",
                   "`year`, `month` and `day` are equal and `day_fraction` is",
                   "a scalar.")

# An independent reference: calendar facts from base R's Date, ticks from the
# definition, and the order in which a bad input is reported.
ref_ymdf <- function(y, m, d, x) {
  if (is.na(y) || is.na(m) || is.na(d) || (is.na(x) && !is.nan(x))) {
    return(list(value = NA_integer_, message = NA_character_))
  }
  ok <- function(v) list(value = as.integer(v), message = NA_character_)
  bad <- function(msg) list(value = NA_integer_, message = msg)
  x_ok <- !is.nan(x) && x >= 0 && x <= 1
  if (y >= 1000 && y <= 2999 && m >= 1 && m <= 12 && d >= 1 && x_ok) {
    if (d > days_in_month(y, m)) return(bad(msg_day_high))
    tpd <- if (is_leap(y)) 1460 else 1464
    day_index <- as.numeric(as.Date(sprintf("%04d-%02d-01", y, m)) -
      as.Date(sprintf("%04d-01-01", y))) + d - 1
    return(ok(y * 534360 + day_index * tpd + round_even(x * tpd)))
  }
  if (y == 999 && m == 12 && d == 31 && !is.nan(x) && x == 1) return(ok(534360000))
  if (y == 3000 && m == 1 && d == 1) {
    return(if (!is.nan(x) && x == 0) ok(1603080000) else bad(msg_year))
  }
  if (y < 1000 || y > 2999) return(bad(msg_year))
  if (m < 1 || m > 12) return(bad(msg_month))
  if (d >= 1) return(bad(msg_day_fraction))
  bad(msg_day_low)
}

random_fields <- function(n) {
  tpd <- sample(c(1460, 1464), n, replace = TRUE)
  list(
    y = sample(c(995:1005, 1000:2999, 2995:3005, NA), n, replace = TRUE),
    m = sample(c(-1:14, 1:12, 1:12, NA), n, replace = TRUE),
    d = sample(c(-1:32, 1:28, 1:28, NA), n, replace = TRUE),
    x = ifelse(runif(n) < 0.6, runif(n),
      sample(c(0, 1, -0.25, 1.5, NaN, NA, (0:20 + 0.5) / 1460, (0:20 + 0.5) / 1464,
               0.0625, 0.375, 0.9999), n, replace = TRUE))
  )
}

test_that("kronelFromYMDF agrees with an independent computation", {
  set.seed(20261215)
  f <- random_fields(4000)
  # The two boundary instants and their neighbours.
  f$y <- c(f$y, 999L, 999L, 3000L, 3000L, 3000L, 2999L, 1000L)
  f$m <- c(f$m, 12L, 12L, 1L, 1L, 1L, 12L, 1L)
  f$d <- c(f$d, 31L, 31L, 1L, 1L, 2L, 31L, 1L)
  f$x <- c(f$x, 1, 0.5, 0, -0, NA, 1, 0)
  ref <- Map(ref_ymdf, f$y, f$m, f$d, f$x)
  want <- vapply(ref, `[[`, integer(1), "value")
  msgs <- vapply(ref, `[[`, character(1), "message")

  # Without strict, every invalid element is NA and the others are computed.
  expect_identical(ymdf(f$y, f$m, f$d, f$x, FALSE), want)

  # With strict, each element alone either gives the same value or stops
  # with its message.
  strict <- each_of(seq_along(want), function(i) {
    tryCatch(ymdf(f$y[i], f$m[i], f$d[i], f$x[i], TRUE),
             error = function(e) conditionMessage(e))
  })
  expect_identical(strict, each_of(seq_along(want), function(i) {
    if (is.na(msgs[i])) want[i] else msgs[i]
  }))

  # A whole vector stops with the message of its first invalid element.
  first <- which(!is.na(msgs))[1]
  expect_error(ymdf(f$y, f$m, f$d, f$x, TRUE), msgs[first], fixed = TRUE)
  valid <- is.na(msgs)
  expect_identical(ymdf(f$y[valid], f$m[valid], f$d[valid], f$x[valid], TRUE), want[valid])
})

test_that("boundary instants and rounding follow the calendar", {
  cases <- data.frame(
    y = c(999L, 3000L, 2999L, 2020L, 2000L, 2001L, 2000L, 2001L, 2023L),
    m = c(12L, 1L, 12L, 12L, 2L, 1L, 1L, 1L, 3L),
    d = c(31L, 1L, 31L, 31L, 29L, 1L, 1L, 1L, 1L),
    x = c(1, 0, 1, 1, 0, 0.0625, 0.375, 0.9999, 0),
    want = c(534360000, 1603080000, 1603080000, 2021 * 534360,
             2000 * 534360 + 59 * 1460, 2001 * 534360 + 92,
             2000 * 534360 + 548, 2001 * 534360 + 1464, 2023 * 534360 + 59 * 1464)
  )
  expect_identical(ymdf(cases$y, cases$m, cases$d, cases$x, TRUE), as.integer(cases$want))
})

test_that("invalid fields report the first applicable message", {
  cases <- list(
    list(2001L, 2L, 29L, 0, msg_day_high),
    list(999L, 12L, 31L, 0.5, msg_year),
    list(3000L, 1L, 1L, 0.5, msg_year),
    list(3000L, 1L, 1L, NaN, msg_year),
    list(2020L, 13L, 0L, 5, msg_month),
    list(2020L, 1L, 0L, 5, msg_day_low),
    list(2020L, 1L, 40L, 5, msg_day_fraction),
    list(2020L, 1L, 40L, 0.5, msg_day_high),
    list(2020L, 1L, 1L, NaN, msg_day_fraction)
  )
  for (case in cases) {
    expect_error(ymdf(case[[1]], case[[2]], case[[3]], case[[4]], TRUE), case[[5]], fixed = TRUE)
    expect_identical(ymdf(case[[1]], case[[2]], case[[3]], case[[4]], FALSE), NA_integer_)
  }
  # Missing inputs are never errors.
  expect_identical(ymdf(c(NA, 2020L, 2020L, 3000L), c(1L, NA, 1L, 1L), c(1L, 1L, NA, 1L),
                        c(0, 0, 0, NA), TRUE), rep(NA_integer_, 4))
  expect_identical(ymdf(2020L, 13L, 1L, NA_real_, TRUE), NA_integer_)
})

test_that("extreme and missing integer fields are refused without overflow", {
  # R's NA integer is INT32_MIN: range tests that subtract from it in signed
  # arithmetic overflowed.
  extremes <- c(NA, -2147483647L, 2147483647L)
  grid <- expand.grid(y = c(extremes, 2000L), m = c(extremes, 1L), d = c(extremes, 1L))
  valid <- grid$y == 2000L & grid$m == 1L & grid$d == 1L
  expect_identical(ymdf(grid$y, grid$m, grid$d, 0, FALSE),
                   ifelse(!is.na(valid) & valid, 2000L * 534360L, NA_integer_))
  cases <- list(
    list(2147483647L, 1L, 1L, "`year` is outside [1000,2999] and date is not 3000-01-01.0."),
    list(-2147483647L, 1L, 1L, "`year` is outside [1000,2999] and date is not 3000-01-01.0."),
    list(2000L, 2147483647L, 1L, "`month` must be 1 to 12 inclusive."),
    list(2000L, -2147483647L, 1L, "`month` must be 1 to 12 inclusive."),
    list(2000L, 1L, 2147483647L, "`day` must be 1 to M, where M is the number of days in the month."),
    list(2000L, 1L, -2147483647L, "`day` is less than 1."))
  for (case in cases) {
    expect_error(ymdf(case[[1]], case[[2]], case[[3]], 0, TRUE), case[[4]], fixed = TRUE)
  }
  expect_identical(ymdf(NA_integer_, 2147483647L, -2147483647L, 7, TRUE), NA_integer_)
})

test_that("kronelWithNewDayFraction moves within the day", {
  set.seed(5)
  k <- sample(534360000L:1603079999L, 5000)
  x <- runif(5000)
  year <- k %/% 534360L
  tpd <- ifelse(is_leap(year), 1460L, 1464L)
  day_start <- k - (k %% 534360L) %% tpd
  expect_identical(with_fraction(k, x, TRUE),
                   day_start + as.integer(round_even(x * tpd)))
  expect_identical(with_fraction(k, 0, TRUE), day_start)
  expect_identical(with_fraction(k, 1, TRUE), day_start + tpd)
  # Ties go to the even tick: 0.375 * 1460 = 547.5.
  expect_identical(with_fraction(k2024 + 100L, 0.375, TRUE), k2024 + 548L)
})

test_that("kronelWithNewDayFraction handles the ends, NA and bad fractions", {
  expect_identical(with_fraction(1603080000L, 0, TRUE), 1603080000L)
  expect_identical(with_fraction(1603079000L, 1, TRUE), 1603080000L)
  expect_error(with_fraction(1603080000L, 0.5, TRUE),
               "Resulting kronel is invalid.", fixed = TRUE)
  expect_identical(with_fraction(1603080000L, 0.5, FALSE), NA_integer_)
  # A missing or out-of-range kronel is NA, never an error.
  expect_identical(with_fraction(c(NA, 534359999L, 1603080001L), 7, TRUE),
                   rep(NA_integer_, 3))
  expect_identical(with_fraction(k2024, NA_real_, TRUE), NA_integer_)
  for (x in c(-0.1, 1.1, NaN, Inf)) {
    expect_error(with_fraction(k2024, x, TRUE), msg_day_fraction, fixed = TRUE)
    expect_identical(with_fraction(k2024, x, FALSE), NA_integer_)
  }
})

test_that("kronelWithNewDayFraction recycles kronel and day_fraction", {
  expect_identical(with_fraction(integer(), 0.5, TRUE), integer())
  expect_error(with_fraction(k2024, numeric(), TRUE),
               paste("If one of `kronel` and `day_fraction` has a non-zero",
                     "length then both must."), fixed = TRUE)
  expect_error(with_fraction(c(k2024, k2024), c(0, 0.5, 1), TRUE),
               "Lengths of `kronel` and `day_fraction` must be multiples of each other.",
               fixed = TRUE)
  k <- c(k2024, k2024 + 1460L)
  expect_identical(with_fraction(k, c(0, 0, 0.5, 0.5), TRUE),
                   c(k, k + 730L))
  # Long arguments, the first an ALTREP sequence of ticks of 2024-01-01.
  kk <- k2024:(k2024 + 999L)
  expect_identical(with_fraction(kk, c(0.25, 0.5), TRUE),
                   k2024 + rep(c(365L, 730L), 500))
})

test_that("kronelFromRDateAndFraction covers the valid Date range", {
  expect_identical(from_date(0, 0, TRUE), 1970L * 534360L)
  expect_identical(from_date(376199, 1, TRUE), 1603080000L)
  expect_identical(from_date(-354285, 0, TRUE), 534360000L)
  # The fractional part of a Date is dropped: -0.5 is 1969-12-31.
  expect_identical(from_date(-0.5, 0, TRUE), 1969L * 534360L + 364L * 1464L)
  msg <- "`Date` calendar year is outside valid `kronel` interval [1000,3000)."
  for (d in c(376200, -354286, NaN, Inf, -Inf)) {
    expect_error(from_date(d, 0, TRUE), msg, fixed = TRUE)
    expect_identical(from_date(d, 0, FALSE), NA_integer_)
  }
  expect_identical(from_date(NA_real_, 0, TRUE), NA_integer_)
})

test_that("kronelFromRDateAndFraction lets the fraction move across days", {
  day <- 1970L * 534360L  # 1970-01-01, a common year
  expect_identical(from_date(0, c(0.5, 2, -0.5), TRUE),
                   day + c(732L, 2928L, -732L))
  # Results off the valid range, NaN and huge fractions are NA, not errors.
  expect_identical(from_date(376199, 1.5, TRUE), NA_integer_)
  expect_identical(from_date(-354285, -0.5, TRUE), NA_integer_)
  expect_identical(from_date(0, c(NaN, NA, Inf, 1e300), TRUE),
                   rep(NA_integer_, 4))
  expect_error(from_date(0, numeric(), TRUE),
               paste("If one of the date vector and `day_fraction` has a",
                     "non-zero length then both must."), fixed = TRUE)
  expect_error(from_date(c(0, 1), c(0, 0, 0), TRUE),
               paste("Lengths of the date vector and `day_fraction` must be",
                     "multiples of each other."), fixed = TRUE)
  expect_identical(from_date(numeric(), 0, TRUE), integer())
  d <- as.numeric(0:999)  # 1970-01-01 to 1972-09-26
  tpd <- ifelse(d < 730, 1464L, 1460L)
  expect_identical(from_date(d, c(0, 0.5), TRUE),
                   from_date(d, 0, TRUE) + rep(c(0L, 1L), 500) * tpd %/% 2L)
})

test_that("start-anniversary days decompose back for every slot", {
  slots <- 0:365
  month <- findInterval(slots, c(0, 31, 60, 91, 121, 152, 182, 213, 244, 274,
                                 305, 335))
  day <- slots - c(0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305,
                   335)[month] + 1L
  tick <- ifelse(slots <= 59, slots * 1463L, slots * 1463L - 1098L)
  for (year in c(2024L, 2023L, 1000L, 2999L)) {
    k <- anniversary(year, month, as.integer(day), TRUE)
    expect_identical(k, year * 534360L + as.integer(tick))
    expect_identical(anniversary_ymd(k),
                     list(year = rep(year, 366), month = month,
                          day = as.integer(day)))
    # Between grid ticks there is no start-anniversary day.
    expect_true(all(is.na(anniversary_ymd(k[-1] - 1L)$year)))
  }
  expect_identical(anniversary(2024L, 1:12, 1L, TRUE),
                   2024L * 534360L +
                     c(0L, 31L, 60L, 91L, 121L, 152L, 182L, 213L, 244L, 274L,
                       305L, 335L) * 1463L - c(0L, 0L, rep(1098L, 10)))
})

test_that("startAnniversaryDayFromYMD validates and recycles", {
  expect_identical(anniversary(2021L, 2L, 29L, TRUE), 2021L * 534360L + 86317L)
  expect_identical(anniversary(3000L, 1L, 1L, TRUE), 1603080000L)
  cases <- list(
    list(2021L, 2L, 30L, msg_day_high), list(3000L, 1L, 2L, msg_year),
    list(999L, 12L, 31L, msg_year), list(2021L, 13L, 1L, msg_month),
    list(2021L, 1L, 0L, msg_day_low), list(2021L, 0L, 0L, msg_month)
  )
  for (case in cases) {
    expect_error(anniversary(case[[1]], case[[2]], case[[3]], TRUE), case[[4]],
                 fixed = TRUE)
    expect_identical(anniversary(case[[1]], case[[2]], case[[3]], FALSE),
                     NA_integer_)
  }
  expect_identical(anniversary(c(NA, 2021L, 2021L), c(1L, NA, 1L),
                               c(1L, 1L, NA), TRUE), rep(NA_integer_, 3))
  expect_error(anniversary(2021L, 1L, integer(), TRUE),
               paste("If one of `year`, `month` and `day` has a non-zero",
                     "length then all must."), fixed = TRUE)
  expect_error(anniversary(2021L, 1:2, 1:3, TRUE),
               "Lengths of `year`, `month` and `day` must be multiples of each other.",
               fixed = TRUE)
  expect_identical(anniversary(integer(), integer(), integer(), TRUE),
                   integer())
  years <- 1000L:2999L
  expect_identical(anniversary(years, 1L, 1L, TRUE), years * 534360L)
})

test_that("kronelFromYMDF_dblYMD agrees with the integer constructor", {
  set.seed(9)
  y <- sample(1000:2999, 2000, replace = TRUE)
  m <- sample(1:12, 2000, replace = TRUE)
  d <- sample(1:28, 2000, replace = TRUE)
  expect_identical(ymdf_dbl(as.numeric(y), as.numeric(m), as.numeric(d), 0.5,
                            TRUE),
                   ymdf(y, m, d, 0.5, TRUE))
  expect_identical(ymdf_dbl(c(NA, 2024), c(1, NA), c(1, 1), 0, TRUE),
                   c(NA_integer_, NA_integer_))
  expect_identical(ymdf_dbl(2024, 1, 1, NA_real_, TRUE), NA_integer_)
  expect_error(ymdf_dbl(2024, 13, 1, 0, TRUE), msg_month, fixed = TRUE)
  expect_identical(ymdf_dbl(2024, 13, 1, 0, FALSE), NA_integer_)
  # Inexact fields stop the call whatever strict says.
  expect_error(ymdf_dbl(2024.5, 1, 1, 0, FALSE), msg_exact, fixed = TRUE)
  expect_error(ymdf_dbl(2024, 1, NaN, 0, FALSE), msg_exact, fixed = TRUE)
  # The year is converted first, so its failure wins over the month's NA.
  expect_error(ymdf_dbl(Inf, NA_real_, 1, 0, TRUE), msg_exact, fixed = TRUE)
  for (shape in list(list(c(1, 2), c(1, 2), 1, 0), list(1, 1, 1, c(0, 0)),
                     list(1, 1, 1, numeric()), list(numeric(), 1, 1, 0))) {
    expect_error(do.call(ymdf_dbl, c(shape, TRUE)), msg_shape, fixed = TRUE)
  }
  expect_identical(ymdf_dbl(numeric(), numeric(), numeric(), 0, TRUE),
                   integer())
})

test_that("asSafeIntegers takes whole numbers and NA only", {
  expect_identical(safe_int(c(1, NA, -0, 2147483647, -2147483647)),
                   c(1L, NA, 0L, 2147483647L, -2147483647L))
  for (x in c(1.5, NaN, Inf, -Inf, -2147483648, 2147483648, 1e-300)) {
    expect_error(safe_int(x), msg_exact, fixed = TRUE)
  }
  expect_identical(safe_int(numeric()), integer())
  x <- c(as.numeric(-500:500), NA)
  expect_identical(safe_int(x), c(-500:500, NA))
  x[700] <- 0.5
  expect_error(safe_int(x), msg_exact, fixed = TRUE)
})
