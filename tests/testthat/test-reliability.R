# Regression tests for faults found by the sanitizer, valgrind, gctorture and
# fuzzing runs (see the README's development section). Several of them only
# fail visibly under `make sanitize`; in an ordinary build they check the
# values.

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
