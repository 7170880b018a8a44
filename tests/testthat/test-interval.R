# The kronel_interval class: building intervals, taking them apart, the
# tests on them and the behaviour of an R vector class.

test_that("intervals keep their ends and measure their durations", {
  set.seed(81)
  s <- random_kronels(3000)
  e <- s[sample(3000)]
  x <- kronel_interval(s, e)
  expect_s3_class(x, "kronel_interval")
  expect_identical(interval_start(x), s)
  expect_identical(interval_end(x), e)
  span <- raw_data(e) - raw_data(s)
  expect_identical(raw_data(interval_duration(x)), ifelse(span >= 0L, span, NA_integer_))
  expect_identical(interval_is_proper(x), span >= 0L)
  expect_identical(interval_is_collapsed(x), span <= 0L)
  # Inclusion of a date: start included, end excluded.
  d <- random_kronels(3000)
  expect_identical(interval_includes(x, d),
                   raw_data(s) <= raw_data(d) & raw_data(d) < raw_data(e))
  expect_identical(interval_all_proper(x), all(span >= 0L))
  expect_identical(interval_any_collapsed(x), any(span <= 0L))
  expect_false(anyNA(x))
})

test_that("the interval tests follow the rules for missing and reversed intervals", {
  k <- as_kronel(c("2000-01-01", "2001-01-01"))
  x <- kronel_interval(k[c(1, 1, 2, NA)], k[c(2, 1, 1, 1)])
  expect_identical(format(x), c("[2000-01-01, 2001-01-01)", "[2000-01-01, 2000-01-01)",
                                "[2001-01-01, 2000-01-01)", NA))
  expect_identical(raw_data(interval_duration(x)), c(534360L, 0L, NA, NA))
  expect_identical(interval_is_proper(x), c(TRUE, TRUE, FALSE, FALSE))
  expect_identical(interval_is_collapsed(x), c(FALSE, TRUE, TRUE, TRUE))
  expect_identical(is.na(x), c(FALSE, FALSE, FALSE, TRUE))
  expect_identical(interval_start(x), k[c(1, 1, 2, NA)])
  expect_identical(interval_end(x), k[c(2, 1, 1, NA)])
  expect_identical(interval_includes(x, k[1]), c(TRUE, FALSE, FALSE, FALSE))
  expect_identical(interval_includes(x[1], k), c(TRUE, FALSE))

  aggregates <- function(v) {
    c(interval_all_proper(v), interval_any_proper(v),
      interval_all_collapsed(v), interval_any_collapsed(v), anyNA(v))
  }
  expect_identical(aggregates(x[0]), c(TRUE, FALSE, TRUE, FALSE, FALSE))
  expect_identical(aggregates(x[2]), c(TRUE, TRUE, TRUE, TRUE, FALSE))
  expect_identical(aggregates(x[4]), c(FALSE, FALSE, TRUE, TRUE, TRUE))
  expect_identical(aggregates(x[1:2]), c(TRUE, TRUE, FALSE, TRUE, FALSE))
})

test_that("as_kronel_interval() turns TRUE into the interval of all dates", {
  x <- as_kronel_interval(c(TRUE, FALSE, NA))
  expect_identical(format(x), c("[1000-01-01, 3000-01-01)", NA, NA))
  expect_identical(raw_data(interval_duration(x)), c(1068720000L, NA, NA))
  expect_identical(as_kronel_interval(x), x)
  expect_error(as_kronel_interval(1), "`x` of class <numeric> cannot be converted to a kronel_interval.",
               fixed = TRUE)
})

test_that("interval functions check their arguments and lengths", {
  k <- as_kronel(c("2000-01-01", "2001-01-01", "2002-01-01"))
  x <- kronel_interval(k[1], k)
  expect_identical(kronel_interval(k[0], k[1]), kronel:::new_kronel_interval())
  expect_identical(interval_includes(x[0], k[1]), logical())
  expect_error(kronel_interval(k[1:2], k), "Lengths of `start` (2) and `end` (3) must be equal, or 1.",
               fixed = TRUE)
  expect_error(interval_includes(x, k[1:2]),
               "Lengths of `interval` (3) and `x` (2) must be equal, or 1.", fixed = TRUE)
  expect_error(kronel_interval("2000-01-01", k), "`start` must be a kronel vector.", fixed = TRUE)
  expect_error(kronel_interval(k, 1), "`end` must be a kronel vector.", fixed = TRUE)
  expect_error(interval_includes(k, k), "`interval` must be a kronel_interval vector.", fixed = TRUE)
  expect_error(interval_includes(x, "2000-01-01"), "`x` must be a kronel vector.", fixed = TRUE)
  for (f in list(interval_start, interval_end, interval_duration, interval_is_proper,
                 interval_is_collapsed, interval_all_proper, interval_any_proper,
                 interval_all_collapsed, interval_any_collapsed)) {
    expect_error(f(k), "`x` must be a kronel_interval vector.", fixed = TRUE)
  }
})

test_that("interval text shows fractions when an end has one", {
  x <- kronel_interval(as_kronel("2024-01-01"), as_kronel(c("2024-01-01.5", "2025-01-01")))
  expect_identical(format(x), c("[2024-01-01.0, 2024-01-01.5)", "[2024-01-01.0, 2025-01-01.0)"))
  expect_identical(format(x[2]), "[2024-01-01, 2025-01-01)")
  expect_identical(as.character(x, with_fraction = FALSE),
                   c("[2024-01-01, 2024-01-01)", "[2024-01-01, 2025-01-01)"))
  expect_error(format(x, with_fraction = 1), "`with_fraction` must be TRUE or FALSE.", fixed = TRUE)
  expect_output(print(x), "<kronel_interval[2]>", fixed = TRUE)
})

test_that("interval vectors sort by start, then end, and combine", {
  k <- as_kronel(c("2000-01-01", "2001-01-01", "2002-01-01"))
  x <- kronel_interval(k[c(2, 1, 1, NA)], k[c(3, 3, 2, 3)])
  expect_identical(order(x), c(3L, 2L, 1L, 4L))
  expect_identical(sort(x), x[c(3, 2, 1)])
  expect_identical(unique(c(x, x)), x)
  expect_identical(c(x[1], NA), x[c(1, 4)])
  expect_identical(x == x[1], c(TRUE, FALSE, FALSE, NA))
  expect_error(c(x, k), "Can't combine argument 1 <kronel_interval> and argument 2 <kronel>.",
               fixed = TRUE)
  expect_true(is_kronel_interval(x))
  # A bare double is no interval, even though intervals are stored as doubles.
  expect_error(x[1] <- 0, "Can't convert `value` <double> to <kronel_interval>.",
               fixed = TRUE)
  skip_if_not_installed("tibble")
  expect_output(print(tibble::tibble(span = x)), "<krnl_ivl>", fixed = TRUE)
})

test_that("statistics and maths that mean nothing for intervals stop", {
  k <- as_kronel(c("2000-01-01", "2001-01-01", "2002-01-01"))
  x <- kronel_interval(k[c(2, 1, 3, NA)], k[c(3, 3, 1, 1)])
  refused <- list(
    mean = function(v) mean(v), sum = function(v) sum(v), prod = function(v) prod(v),
    cumsum = function(v) cumsum(v), abs = function(v) abs(v), median = function(v) median(v),
    quantile = function(v) quantile(v), round = function(v) round(v, 1),
    exp = function(v) exp(v), cummax = function(v) cummax(v), any = function(v) any(v)
  )
  for (fn in names(refused)) {
    expect_error(refused[[fn]](x), paste0(fn, "(<kronel_interval>) is not permitted."),
                 fixed = TRUE)
  }
  expect_error(x + x, "is not permitted")
  expect_false(is.numeric(x))
  expect_identical(is.finite(x), c(TRUE, TRUE, TRUE, FALSE))
  expect_identical(is.nan(x), rep(FALSE, 4))
  # Ordering statistics follow sort().
  expect_identical(min(x, na.rm = TRUE), x[2])
  expect_identical(range(x, na.rm = TRUE), x[c(2, 3)])
  expect_identical(max(x), x[4])
})

test_that("summary() counts intervals, alone and inside a data frame", {
  k <- as_kronel(c("2000-01-01", "2001-01-01.5", "2002-01-01"))
  x <- kronel_interval(k[c(2, 1, 3, NA)], k[c(3, 3, 1, 1)])
  expect_identical(
    format(summary(x)),
    c("Earliest start" = "2000-01-01", "Latest end" = "2002-01-01",
      Proper = "2", Reversed = "1", "NA's" = "1")
  )
  expect_identical(format(summary(x[0]))[1:4],
                   c("Earliest start" = NA, "Latest end" = NA, Proper = "0", Reversed = "0"))
  expect_output(print(summary(x[1])), "2001-01-01.5")
  s <- summary(data.frame(n = 1:4, span = x))
  expect_identical(unname(trimws(s[1:5, 2])),
                   c("Earliest start:2000-01-01", "Latest end    :2002-01-01",
                     "Proper        :2", "Reversed      :1", "NA's          :1"))
})

# A double holding the given 32-bit halves, as the packing lays them out:
# high word start ^ 0xFFF00000, low word end ^ 0x800007A2.
double_of_halves <- function(high, low) {
  words <- if (.Platform$endian == "little") c(low, high) else c(high, low)
  readBin(writeBin(as.integer(words), raw()), "double", n = 1L)
}

test_that("doubles that hold no valid interval are NA in every operation", {
  k <- as_kronel(c("2000-01-01", "2001-01-01"))
  valid <- kronel_interval(k[1], k[2])
  halves <- readBin(writeBin(raw_data(valid), raw()), "integer", n = 2L)
  if (.Platform$endian == "little") halves <- rev(halves)
  # Written behind the methods' backs: positive numbers, infinities, NaN,
  # and doubles with one valid end and one broken end.
  bad <- c(0, 1.5, Inf, -Inf, NaN, NA, -1e300,
           double_of_halves(halves[1], 0L), double_of_halves(0L, halves[2]))
  x <- c(valid, kronel:::new_kronel_interval(bad), valid)
  missing <- c(FALSE, rep(TRUE, length(bad)), FALSE)
  expect_identical(is.na(x), missing)
  expect_true(anyNA(x))
  expect_identical(format(x), ifelse(missing, NA, "[2000-01-01, 2001-01-01)"))
  expect_identical(interval_start(x), k[ifelse(missing, NA, 1)])
  expect_identical(interval_end(x), k[ifelse(missing, NA, 2)])
  expect_identical(raw_data(interval_duration(x)), ifelse(missing, NA, 534360L))
  expect_identical(interval_is_proper(x), !missing)
  expect_identical(x == valid, ifelse(missing, NA, TRUE))
  expect_identical(x < valid, ifelse(missing, NA, FALSE))
  expect_identical(order(x), c(1L, length(x), seq_along(bad) + 1L))
  expect_identical(sort(x), c(valid, valid))
  expect_identical(is.na(unique(x)), c(FALSE, TRUE))
  expect_identical(duplicated(x), c(FALSE, FALSE, rep(TRUE, length(bad))))
  expect_identical(match(x, x), ifelse(missing, 2L, 1L))
  expect_identical(x %in% valid, !missing)
  expect_identical(format(summary(x))[["NA's"]], as.character(length(bad)))
})

test_that("format() finds a day fraction anywhere in a long vector", {
  k <- as_kronel(c("2024-01-01", "2024-01-01.5"))
  n <- 70000
  late <- c(rep(1, n - 1), 2)
  expect_identical(format(kronel_interval(k[1], k[late]))[n], "[2024-01-01.0, 2024-01-01.5)")
  expect_identical(format(kronel_interval(k[late], k[1]))[1], "[2024-01-01.0, 2024-01-01.0)")
  expect_identical(format(kronel_interval(k[rep(1, n)], k[1]))[1], "[2024-01-01, 2024-01-01)")
})

test_that("intervals forced onto storage other than doubles are missing", {
  for (stored in list(1:3, c(TRUE, FALSE, NA), letters[1:3])) {
    x <- vctrs::new_vctr(stored, class = "kronel_interval")
    expect_identical(is.na(x), rep(TRUE, 3))
    expect_identical(format(x), rep(NA_character_, 3))
    expect_identical(interval_overlaps(x, x), rep(TRUE, 3))
    expect_identical(interval_start(x), kronel:::new_kronel(rep(NA_integer_, 3)))
  }
})
