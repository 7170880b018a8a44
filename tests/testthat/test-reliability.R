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

test_that("text readers give the same answer for a string in latin1 and in UTF-8", {
  # Strings not marked UTF-8 are translated before their bytes are read; the
  # translation must not change what is read, nor its length in bytes.
  set.seed(7)
  pieces <- c(as.character(0:9), "-", ".", " ", "+", "\u00e9", "\u00b0", "years")
  texts <- vapply(1:600, function(i) paste(sample(pieces, sample(0:14, 1), TRUE), collapse = ""), "")
  texts <- c(texts, "2024-01-01", "2024-01-01.5", "1.5 years", "2024-01-0\u00e9", "\u00e9")
  latin1 <- iconv(texts, "UTF-8", "latin1")
  expect_true(all(Encoding(latin1[grepl("\u00e9|\u00b0", texts)]) == "latin1"))
  readers <- list(
    function(x) kronel:::cpp_kronelFromRStringOnly(x, FALSE, TRUE),
    function(x) kronel:::cpp_kronelFromRStringAndDayFraction(x, 0.5, FALSE, TRUE),
    function(x) kronel:::cpp_spanelFromRString(x, FALSE, TRUE, "years"))
  for (read in readers) {
    expect_identical(read(latin1), read(texts))
  }
  strict <- function(x) {
    vapply(x, function(s) tryCatch(as.character(kronel:::cpp_spanelFromRString(s, TRUE, TRUE, "")),
                                   error = conditionMessage), "", USE.NAMES = FALSE)
  }
  expect_identical(strict(latin1[1:100]), strict(texts[1:100]))
})
