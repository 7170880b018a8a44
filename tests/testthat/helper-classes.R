# Shared by the tests of the R classes.

# The package's own limits, as integers.
min_k <- as.integer(kronel:::min_kronel)
max_k <- as.integer(kronel:::max_kronel)
max_s <- as.integer(kronel:::max_spanel)

# The integers inside a kronel, spanel or interval vector.
raw_data <- function(x) vctrs::vec_data(x)

# Valid dates spread over the whole range, both ends included.
random_kronels <- function(n) {
  kronel:::new_kronel(c(min_k, max_k, sample(min_k:max_k, n - 2L)))
}

# Dates from 1999-12-20 on, over some 33 years, with quarter days and other
# fractions, and two missing: what base R's date generics are checked on.
recent_kronels <- function(n, seed) {
  set.seed(seed)
  days <- as.Date("1999-12-20") + sample(0:12000, n, TRUE)
  f <- sample(c(0, 0.25, 0.5, 0.75, runif(3)), n, TRUE)
  x <- as_kronel(days, day_fraction = f)
  x[sample.int(n, 2)] <- NA
  x
}

# Every element is NA or a valid date: nothing out of range hides inside.
expect_valid_or_na <- function(x) {
  k <- raw_data(x)
  expect_true(all(is.na(k) | (k >= min_k & k <= max_k)))
}
