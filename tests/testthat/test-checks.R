# The argument checks that the package's functions share.

test_that("as_count() takes whole finite numbers in range, and names the argument", {
  as_count <- kronel:::as_count
  expect_identical(as_count(3, "n", lo = 1), 3L)
  expect_identical(as_count(.Machine$integer.max, "n"), .Machine$integer.max)
  expect_identical(as_count(NA, "n", na = TRUE), NA_integer_)
  expect_identical(as_count(1e12, "by", hi = 1e15), 1e12)
  for (v in list(0, 2.5, Inf, -Inf, NaN, NA, 1e300, c(1, 2), "1", 3e9,
                 as.Date("2024-01-01"))) {
    expect_error(as_count(v, "n", lo = 1),
                 "`n` must be a whole number from 1 to 2147483647.",
                 fixed = TRUE, info = format(v))
  }
  expect_error(as_count(-1, "missing", lo = 0, hi = 5, na = TRUE,
                        also = '"error"'),
               '`missing` must be "error", a whole number from 0 to 5 or NA.',
               fixed = TRUE)
})
