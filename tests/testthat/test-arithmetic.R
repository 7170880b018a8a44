# Arithmetic between dates and durations: exact tick arithmetic, NA when a
# result leaves the valid range, errors for combinations that make no sense.

test_that("moving dates by durations agrees with tick arithmetic", {
  set.seed(91)
  x <- random_kronels(5000)
  s <- kronel:::new_spanel(sample(-1068720000:1068720000, 5000))
  ticks <- as.double(raw_data(x)) + raw_data(s)
  inside <- ticks >= min_k & ticks <= max_k
  expected <- ifelse(inside, ticks, NA)
  expect_true(any(inside) && any(!inside))
  expect_identical(raw_data(x + s), as.integer(expected))
  expect_identical(s + x, x + s)
  expect_identical(x - (-s), x + s)
  # The difference of two dates gives back the step between them.
  y <- random_kronels(5000)
  expect_identical(y + (x - y), x)
  expect_identical(raw_data(x - y), raw_data(x) - raw_data(y))
})

test_that("results beyond the range are NA, never wrapped", {
  first <- kronel(1000, 1, 1)
  last <- kronel(3000, 1, 1)
  tick <- kronel:::new_spanel(1L)
  expect_identical(raw_data(first - tick), NA_integer_)
  expect_identical(raw_data(last + tick), NA_integer_)
  expect_identical(last - first, spanel(2000))
  expect_identical(first + spanel(2000), last)
  expect_identical(raw_data(spanel(2000) + tick), NA_integer_)
  expect_identical(raw_data(spanel(-2000) - tick), NA_integer_)
  expect_identical(raw_data(spanel(1500) * 2), NA_integer_)
  expect_identical(raw_data(spanel(1) * 1e12), NA_integer_)
  expect_identical(raw_data(spanel(1) / 0), NA_integer_)
  expect_identical(raw_data(kronel:::new_kronel(NA_integer_) + spanel(1)), NA_integer_)
  expect_identical(raw_data(first + spanel(NA)), NA_integer_)
})

test_that("durations add, subtract, negate and scale", {
  expect_identical(spanel(1.5) + spanel(0.25), spanel(1.75))
  expect_identical(spanel(1.5) - spanel(2), spanel(-0.5))
  expect_identical(-spanel(c(1, -2, NA)), spanel(c(-1, 2, NA)))
  expect_identical(+spanel(1), spanel(1))
  expect_identical(spanel(1.5) * 2L, spanel(3))
  expect_identical(3 * spanel(0.5), spanel(1.5))
  expect_identical(spanel(3) / 4, spanel(0.75))
  expect_identical(spanel(3) / spanel(c(1.5, NA)), c(2, NA))
  # Scaling rounds to the nearest tick, ties to even.
  expect_identical(raw_data(kronel:::new_spanel(c(1L, 3L, 5L)) * 0.5), c(0L, 2L, 2L))
  set.seed(92)
  s <- sample(-1000:1000, 2000, replace = TRUE)
  expect_identical(raw_data(spanel(s) * 0.5), as.integer(s * 267180))
})

test_that("meaningless combinations and mismatched lengths are errors", {
  x <- as_kronel(c("2024-01-01", "2024-06-01"))
  expect_error(x + 1, "<kronel> + <double> is not permitted", fixed = TRUE)
  expect_error(x + x, "<kronel> + <kronel> is not permitted", fixed = TRUE)
  expect_error(spanel(1) - x[1], "<spanel> - <kronel> is not permitted", fixed = TRUE)
  expect_error(x * 2, "<kronel> * <double> is not permitted", fixed = TRUE)
  expect_error(-x, "-<kronel> is not permitted", fixed = TRUE)
  expect_error(spanel(1) + 1, "<spanel> + <double> is not permitted", fixed = TRUE)
  expect_error(2 / spanel(1), "<double> / <spanel> is not permitted", fixed = TRUE)
  expect_error(x + spanel(1:3),
               "Lengths of the left operand (2) and the right operand (3) must be equal, or 1.",
               fixed = TRUE)
  expect_error(spanel(1:4) * c(1, 2),
               "Lengths of the left operand (4) and the right operand (2) must be equal, or 1.",
               fixed = TRUE)
})
