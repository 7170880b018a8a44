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

# Every element is NA or a valid date: nothing out of range hides inside.
expect_valid_or_na <- function(x) {
  k <- raw_data(x)
  expect_true(all(is.na(k) | (k >= min_k & k <= max_k)))
}
