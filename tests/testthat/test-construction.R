# Building dates from year, month, day and day fraction, and the rules that
# every vector routine shares: recycling, NA, strict mode and the entry frame.

msg_fraction <- "`day_fraction` must be in the interval [0,1]."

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
  if (d >= 1) return(bad(msg_fraction))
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

  # With strict, each element either gives the same value or its message.
  for (i in seq_along(want)) {
    if (is.na(msgs[i])) {
      expect_identical(ymdf(f$y[i], f$m[i], f$d[i], f$x[i], TRUE), want[i])
    } else {
      expect_error(ymdf(f$y[i], f$m[i], f$d[i], f$x[i], TRUE), msgs[i], fixed = TRUE)
    }
  }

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
    list(2020L, 1L, 40L, 5, msg_fraction),
    list(2020L, 1L, 40L, 0.5, msg_day_high),
    list(2020L, 1L, 1L, NaN, msg_fraction)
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

recycling_first <- "If one of `year`, `month`, `day` and `day_fraction` has a non-zero length then all must."
recycling_multiple <- "Lengths of `year`, `month`, `day` and `day_fraction` must be multiples of each other."

test_that("lengths recycle by the shared rule", {
  filled <- function(len, from) rep_len(from, len)
  years <- 2001:2012
  months <- 1:12
  days <- 1:28
  fractions <- c(0, 0.25, 0.5, 0.75)
  cases <- list(
    list(c(0, 0, 0, 0), integer(0)),
    list(c(0, 0, 0, 1), integer(0)),
    list(c(0, 0, 0, 2), recycling_first),
    list(c(1, 0, 1, 1), recycling_first),
    list(c(3, 3, 3, 0), recycling_first),
    list(c(2, 4, 4, 3), recycling_multiple),
    list(c(2, 3, 6, 1), 6),
    list(c(1, 1, 1, 4), 4),
    list(c(4, 2, 1, 4), 4),
    list(c(5, 5, 5, 1), 5)
  )
  for (case in cases) {
    len <- case[[1]]
    y <- filled(len[1], years)
    m <- filled(len[2], months)
    d <- filled(len[3], days)
    x <- filled(len[4], fractions)
    expected <- case[[2]]
    if (is.character(expected)) {
      expect_error(ymdf(y, m, d, x, TRUE), expected, fixed = TRUE)
      expect_error(ymdf(y, m, d, x, FALSE), expected, fixed = TRUE)
    } else if (length(expected) == 0) {
      expect_identical(ymdf(y, m, d, x, TRUE), integer(0))
    } else {
      i <- seq_len(expected) - 1
      want <- ymdf(y[i %% len[1] + 1], m[i %% len[2] + 1], d[i %% len[3] + 1],
                   x[i %% len[4] + 1], TRUE)
      expect_identical(ymdf(y, m, d, x, TRUE), want)
    }
  }
  # Length checks look only at lengths, even when every element is missing.
  expect_error(ymdf(NA_integer_, integer(0), NA_integer_, NA_real_, FALSE),
               recycling_first, fixed = TRUE)
})

test_that("long, ALTREP and attributed inputs behave like plain vectors", {
  n <- 100000L
  set.seed(7)
  y <- 1000L + (seq_len(n) %% 2000L)
  m <- sample(1:12, n, replace = TRUE)
  d <- sample(1:28, n, replace = TRUE)
  x <- runif(n)
  plain <- ymdf(y, m, d, x, TRUE)
  expect_length(plain, n)
  expect_false(anyNA(plain))
  # `y` is an ALTREP compact sequence; the materialised copy gives the same.
  expect_identical(ymdf(1000:2999, 1L, 1L, 0, TRUE), ymdf(c(1000:2999) + 0L, rep(1L, 2000), rep(1L, 2000), 0, TRUE))
  seq_years <- 1000:2999
  expect_identical(ymdf(seq_years, rep(6L, 2000), rep(15L, 2000), rep(0.5, 2000), TRUE),
                   ymdf(as.integer(as.character(seq_years)), rep(6L, 2000), rep(15L, 2000), rep(0.5, 2000), TRUE))
  # Attributes of the arguments are neither read nor copied.
  named <- structure(c(a = 2000L, b = 2001L), class = "whatever")
  expect_identical(ymdf(named, 1L, 1L, 0, TRUE), as.integer(c(2000, 2001) * 534360))
})

test_that("the entry frame refuses wrong types and malformed flags", {
  expect_error(ymdf(2000, 1L, 1L, 0, TRUE), "Invalid input type, expected 'integer' actual 'double'", fixed = TRUE)
  expect_error(ymdf(2000L, 1L, 1L, 0L, TRUE), "Invalid input type, expected 'double' actual 'integer'", fixed = TRUE)
  expect_error(ymdf(NULL, 1L, 1L, 0, TRUE), "Invalid input type, expected 'integer' actual 'NULL'", fixed = TRUE)
  for (flag in list(c(TRUE, TRUE), logical(0), 1L, NULL, "TRUE")) {
    expect_error(ymdf(2000L, 1L, 1L, 0, flag), "Expected single logical value", fixed = TRUE)
  }
  # NA as a flag means FALSE.
  expect_identical(ymdf(2001L, 2L, 29L, 0, NA), NA_integer_)
})

test_that("an error leaves nothing behind", {
  for (i in 1:50) {
    expect_error(ymdf(rep(2001L, 1000), 2L, c(rep(1L, 999), 29L), 0, TRUE), msg_day_high, fixed = TRUE)
    expect_identical(ymdf(2024L, 1L, 1L, 0, TRUE), 1081544640L)
  }
})
