# Values stored behind the methods' backs: out of range, as doubles, or
# handed back by data.table.

stored_kronel <- kronel:::new_kronel
stored_spanel <- kronel:::new_spanel

test_that("values stored out of range are NA in every operation", {
  k2024 <- 2024L * 534360L
  x <- stored_kronel(c(max_k + 1L, k2024, min_k - 5L, NA, min_k, -2147483647L))
  valid <- c(FALSE, TRUE, FALSE, FALSE, TRUE, FALSE)
  expect_identical(is.na(x), !valid)
  expect_true(anyNA(x))
  expect_identical(is.na(format(x)), !valid)
  expect_identical(x == x, ifelse(valid, TRUE, NA))
  expect_identical(x > stored_kronel(min_k), ifelse(valid, c(NA, TRUE, NA, NA, FALSE, NA), NA))
  expect_identical(raw_data(sort(x)), c(min_k, k2024))
  expect_identical(order(x), c(5L, 2L, 1L, 3L, 4L, 6L))
  expect_identical(raw_data(unique(x)), c(max_k + 1L, k2024, min_k))
  expect_identical(is.na(x + spanel(0)), !valid)
  expect_identical(is.na(x - stored_kronel(k2024)), !valid)
  expect_identical(raw_data(mean(x, na.rm = TRUE)), as.integer((k2024 + min_k) / 2))
  expect_identical(raw_data(max(x, na.rm = TRUE)), k2024)
  expect_identical(decimal_year(x), ifelse(valid, raw_data(x) / 534360, NA))
  expect_identical(is.na(as.Date(x)), !valid)

  # A sum of durations beyond 2000 years is missing, not large.
  s <- stored_spanel(c(3000L * 534360L, 1999L * 534360L, -max_s - 1L))
  expect_identical(s > spanel(1999), c(NA, FALSE, NA))
  expect_identical(sort(s), spanel(1999))
  expect_identical(is.na(s), c(TRUE, FALSE, TRUE))
  expect_identical(max(s, na.rm = TRUE), spanel(1999))
  expect_identical(as.double(s), c(NA, 1999, NA))
  expect_identical(is.na(s + spanel(0)), c(TRUE, FALSE, TRUE))
  expect_identical(format(s), c(NA, "1999", NA))
})

test_that("values stored as doubles read as the nearest tick", {
  k2024 <- 2024 * 534360
  x <- stored_kronel(c(k2024 + 0.4, k2024 + 1461.6, 1e12, NaN, Inf, NA, min_k - 0.4))
  ticks <- c(k2024, k2024 + 1462, NA, NA, NA, NA, min_k)
  same <- stored_kronel(as.integer(ticks))
  expect_identical(format(x), format(same))
  expect_output(print(x), "2024-01-02.0014", fixed = TRUE)
  expect_identical(is.na(x), is.na(ticks))
  expect_identical(as.Date(x), as.Date(same))
  expect_identical(as.POSIXct(x, tz = "UTC"), as.POSIXct(same, tz = "UTC"))
  expect_identical(decimal_year(x), decimal_year(same))
  expect_identical(x == same, same == same)
  expect_identical(x + spanel(1), same + spanel(1))
  expect_identical(mean(x, na.rm = TRUE), mean(same, na.rm = TRUE))
  expect_identical(get_year(x), get_year(same))

  s <- stored_spanel(c(1.4, 534360.5, 534361.5, 3e9, NaN))
  expect_identical(raw_data(s + spanel(0)), c(1L, 534360L, 534362L, NA, NA))
  expect_identical(format(s), c("0.000002", "1", "1.000004", NA, NA))
  expect_identical(as.double(s), c(1, 534360, 534362, NA, NA) / 534360)
  expect_identical(is.na(s), c(FALSE, FALSE, FALSE, TRUE, TRUE))
})

test_that("data.table's grouped fast path hands back values that work", {
  skip_if_not_installed("data.table")
  dt <- data.table::data.table(
    g = c(1, 1, 2, 2, 2),
    when = as_kronel(c("2024-01-01", "2024-01-02.5", "2020-01-01", "2020-03-01", NA)),
    dur = spanel(c(1, 2.5, 1500, 1500, 0))
  )
  # Evaluated where data.table knows itself called (as in a user's session).
  by_group <- eval(quote(
    dt[, list(m = mean(when), md = median(when, na.rm = TRUE), s = sum(dur)), by = g]
  ), list(dt = dt), globalenv())
  expect_type(vctrs::vec_data(by_group$m), "double")
  expect_identical(format(by_group$m),
                   format(c(mean(dt$when[1:2]), mean(dt$when[3:5]))))
  expect_identical(format(by_group$md),
                   format(c(median(dt$when[1:2]), median(dt$when[3:5], na.rm = TRUE))))
  expect_identical(format(by_group$s), c("3.5", NA))
  expect_identical(by_group$s > spanel(1999), c(FALSE, NA))
  expect_output(print(by_group), "2024-01-01.75", fixed = TRUE)
})
