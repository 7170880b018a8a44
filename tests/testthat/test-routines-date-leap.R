# Leap-year tests over integer years, double years and dates.
leap_int <- kronel:::cpp_isLeapYear_integer
leap_dbl <- kronel:::cpp_isLeapYear_double
leap_kronel <- kronel:::cpp_isLeapYear_kronel

test_that("leap tests follow the Gregorian rule from 1000 to 3000", {
  years <- 1000L:3000L
  expect_identical(leap_int(years), is_leap(years))
  expect_identical(leap_dbl(as.numeric(years)), is_leap(years))
  expect_identical(leap_dbl(years + 0.75),
                   ifelse(years < 3000L, is_leap(years), NA))
  # First and last tick of every year (year 3000 has only its first).
  k <- years * 534360L
  expect_identical(leap_kronel(k), is_leap(years))
  expect_identical(leap_kronel(k[-2001] + 534359L), is_leap(years[-2001]))
})

test_that("years outside 1000 to 3000 and missing values are NA", {
  expect_identical(leap_int(c(2000L, 1900L, 999L, 3001L, 0L, -4L, NA,
                              .Machine$integer.max)),
                   c(TRUE, FALSE, rep(NA, 6)))
  expect_identical(leap_dbl(c(2000.9, 2003.99, 1000, 3000, 3000.5, 999.99, NA,
                              NaN, Inf, -Inf)),
                   c(TRUE, FALSE, FALSE, FALSE, rep(NA, 6)))
  expect_identical(leap_kronel(c(534360000L, 1069254359L, 1069254360L,
                                 1603080000L, 534359999L, 1603080001L, NA)),
                   c(FALSE, TRUE, FALSE, FALSE, NA, NA, NA))
  expect_identical(leap_int(integer()), logical())
  expect_identical(leap_dbl(numeric()), logical())
  expect_identical(leap_kronel(integer()), logical())
})
