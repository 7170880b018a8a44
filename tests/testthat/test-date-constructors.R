# Date constructors over vectors (text readers are in test-date-text.R).
with_fraction <- kronel:::cpp_kronelWithNewDayFraction
from_date <- kronel:::cpp_kronelFromRDateAndFraction
anniversary <- kronel:::cpp_startAnniversaryDayFromYMD
anniversary_ymd <- kronel:::cpp_kronelToStartAnniversaryYMD
ymdf_dbl <- kronel:::cpp_kronelFromYMDF_dblYMD
safe_int <- kronel:::cpp_asSafeIntegers

msg_fraction <- "`day_fraction` must be in the interval [0,1]."
msg_exact <- paste("When using doubles for integers, the double values must",
                   "be exact integers.")
msg_shape <- paste("Internal error. kronel has failed to check lengths of",
                   "`year`, `month` and `day` are equal and `day_fraction` is",
                   "a scalar.")
k2024 <- 2024L * 534360L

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
    expect_error(with_fraction(k2024, x, TRUE), msg_fraction, fixed = TRUE)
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
