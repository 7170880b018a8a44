# Date accessors, the two named lists and the NA tests.
to_y <- kronel:::cpp_kronelToY
to_m <- kronel:::cpp_kronelToM
to_d <- kronel:::cpp_kronelToD
to_f <- kronel:::cpp_kronelToF
to_ymdf <- kronel:::cpp_kronelToYMDF
is_na <- kronel:::cpp_kronelIsNA
any_na <- kronel:::cpp_kronelAnyNA

invalid <- c(NA, 534359999L, 1603080001L, 0L, -5L, .Machine$integer.max)

test_that("accessors decompose every day of the range like R's Date", {
  dates <- seq(as.Date("1000-01-01"), as.Date("2999-12-31"), by = "day")
  lt <- as.POSIXlt(dates)
  year <- lt$year + 1900L
  tpd <- ifelse(is_leap(year), 1460L, 1464L)
  last_tick <- year * 534360L + lt$yday * tpd + tpd - 1L
  parts <- to_ymdf(last_tick)
  expect_identical(parts, list(year = year, month = lt$mon + 1L,
                               day = lt$mday, day_fraction = (tpd - 1) / tpd))
  expect_identical(to_y(last_tick), year)
  expect_identical(to_m(last_tick), parts$month)
  expect_identical(to_d(last_tick), parts$day)
  expect_identical(to_f(last_tick), parts$day_fraction)
})

test_that("accessors give NA for every value outside the range", {
  k <- c(1603080000L, 1081632605L, invalid)
  expect_identical(to_ymdf(k), list(
    year = c(3000L, 2024L, rep(NA, 6)), month = c(1L, 3L, rep(NA, 6)),
    day = c(1L, 1L, rep(NA, 6)), day_fraction = c(0, 0.25, rep(NA_real_, 6))
  ))
  expect_identical(to_y(k), c(3000L, 2024L, rep(NA, 6)))
  expect_identical(to_m(k), c(1L, 3L, rep(NA, 6)))
  expect_identical(to_d(k), c(1L, 1L, rep(NA, 6)))
  # NA real, not another NaN.
  expect_true(all(is.na(to_f(invalid)) & !is.nan(to_f(invalid))))
})

test_that("the two lists are named and have no other attributes", {
  empty <- to_ymdf(integer())
  expect_identical(empty, list(year = integer(), month = integer(),
                               day = integer(), day_fraction = numeric()))
  expect_identical(anniversary_ymd(integer()),
                   list(year = integer(), month = integer(), day = integer()))
  x <- structure(c(a = 1081544640L), class = "kronel")
  expect_identical(attributes(to_ymdf(x)),
                   list(names = c("year", "month", "day", "day_fraction")))
  expect_null(attributes(to_ymdf(x)$year))
  expect_null(attributes(to_y(x)))
})

test_that("kronelToStartAnniversaryYMD is NA off the grid", {
  k2021 <- 2021L * 534360L
  k <- c(1081544640L, 1081544641L, k2021 + 86317L, k2021 + 86682L,
         k2021 + 86500L, k2021 + 532897L, k2021 + 1L, 1603080000L, invalid)
  expect_identical(anniversary_ymd(k), list(
    year = c(2024L, NA, 2021L, 2021L, NA, 2021L, NA, 3000L, rep(NA, 6)),
    month = c(1L, NA, 2L, 3L, NA, 12L, NA, 1L, rep(NA, 6)),
    day = c(1L, NA, 29L, 1L, NA, 31L, NA, 1L, rep(NA, 6))
  ))
})

test_that("kronelIsNA and kronelAnyNA agree with the valid range", {
  expect_identical(is_na(c(534360000L, 1603080000L, invalid)),
                   c(FALSE, FALSE, rep(TRUE, 6)))
  expect_identical(is_na(integer()), logical())
  expect_false(any_na(integer()))
  # An ALTREP sequence across the lower end of the range.
  s <- 534359500L:534360499L
  expect_identical(is_na(s), s < 534360000L)
  expect_true(any_na(s))
  k <- rep(1081544640L, 1000)
  expect_false(any_na(k))
  k[1000] <- 1603080001L
  expect_true(any_na(k))
})
