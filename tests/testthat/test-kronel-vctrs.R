# kronel as a vctrs class: sorting, comparing, combining, assigning and
# restoring.

test_that("kronel vectors behave like R vectors", {
  x <- as_kronel(c("2024-06-01", "2023-01-01.5", NA, "2024-06-01"))
  expect_identical(format(sort(x)), c("2023-01-01.5", "2024-06-01.0", "2024-06-01.0"))
  expect_identical(order(x), c(2L, 1L, 4L, 3L))
  expect_identical(x < x[1], c(FALSE, TRUE, NA, FALSE))
  expect_identical(x == x[4], c(TRUE, FALSE, NA, TRUE))
  expect_identical(unique(x), x[1:3])
  expect_identical(c(x[1], NA, x[2]), x[c(1, 3, 2)])
  expect_identical(rep(x[2], 2), x[c(2, 2)])
  expect_identical(max(x, na.rm = TRUE), x[1])
  expect_identical(raw_data(vctrs::vec_c(x[1], kronel(2020, 1, 1))),
                   c(raw_data(x[1]), 2020L * 534360L))
  expect_error(c(x, spanel(1)), "Can't combine argument 1 <kronel> and argument 2 <spanel>.",
               fixed = TRUE)
  # Bare vectors are not restored into dates: no raw integer hides inside.
  expect_error(x[1] <- 5L, "Can't convert `value` <integer> to <kronel>.", fixed = TRUE)
  expect_error(x[[1]] <- 5, "Can't convert `value` <double> to <kronel>.", fixed = TRUE)
  expect_error(vctrs::vec_cast(1L, x), class = "vctrs_error_incompatible_type")
  z <- x
  z[2] <- NA
  expect_identical(raw_data(z), raw_data(x)[c(1, 3, 3, 4)])
  expect_false(inherits(x, "Date"))
  expect_true(is_kronel(x))
  expect_false(is_kronel(as.Date("2024-01-01")))

  df <- data.frame(when = x)
  expect_identical(df$when, x)
  expect_output(print(df), "2023-01-01.5", fixed = TRUE)
  skip_if_not_installed("tibble")
  tb <- tibble::tibble(when = x)
  expect_output(print(tb), "<krnl>", fixed = TRUE)
  expect_output(print(tb), "2024-06-01.0", fixed = TRUE)
})

test_that("assignment and combination read text, Date and POSIXct strictly", {
  k <- as_kronel(c("2024-01-15", "2024-02-01", "2024-03-01"))
  k[2] <- "2024-05-01.5"
  k[[3]] <- as.Date("2020-01-01")
  expect_identical(format(k), c("2024-01-15.0", "2024-05-01.5", "2020-01-01.0"))
  k[1] <- as.POSIXct("2024-06-01 18:00", tz = "UTC")
  expect_identical(k[1], as_kronel("2024-06-01.75"))
  expect_error(k[1] <- "2024-02-30", 'Can\'t convert `value[1]` ("2024-02-30")', fixed = TRUE,
               class = "kronel_error_invalid_date")
  expect_error(k[1] <- 5L, "Can't convert `value` <integer> to <kronel>.", fixed = TRUE)

  both <- c(k[1], "2024-12-31", as.Date("2020-02-02"))
  expect_identical(both, as_kronel(c("2024-06-01.75", "2024-12-31", "2020-02-02")))
  expect_identical(vctrs::vec_c(as.Date("2020-02-02"), k[1]),
                   as_kronel(c("2020-02-02", "2024-06-01.75")))
  expect_error(c(k, "2024-1-1"), 'element 1 of argument 2 ("2024-1-1")', fixed = TRUE,
               class = "kronel_error_invalid_date")
})

test_that("vctrs::vec_in() follows the same rules", {
  k <- as_kronel(c("2024-01-15", "2024-03-01.5", NA))
  expect_identical(vctrs::vec_in(k, c("2024-03-01.50", NA)), c(FALSE, TRUE, TRUE))
  expect_error(vctrs::vec_in(k, "x"), class = "kronel_error_invalid_date")
})

test_that("vctrs rebuilds dates and durations as its own restore does", {
  k <- as_kronel(c(a = "2024-01-01", b = "2024-03-01.5"))
  s <- spanel(c(1.5, -2))
  # Slices, combinations and assignment keep names and class.
  expect_identical(vctrs::vec_slice(k, 2:1), k[2:1])
  expect_identical(names(vctrs::vec_c(k, c(z = k[[1]]))), c("a", "b", "z"))
  expect_identical(class(vctrs::vec_c(s, s)), c("spanel", "vctrs_vctr"))
  k2 <- k
  k2[2] <- as_kronel("2000-01-01")
  expect_identical(format(k2), c(a = "2024-01-01", b = "2000-01-01"))
  # What the quick path does not cover goes on as before: other attributes
  # of the target are kept, a proxy of another type is refused.
  tagged <- structure(k, note = "kept")
  out <- vctrs::vec_restore(c(x = 5L), tagged)
  expect_identical(attr(out, "note"), "kept")
  expect_identical(names(out), "x")
  expect_error(vctrs::vec_restore(1.5, k), class = "vctrs_error_incompatible_type")
  forged <- vctrs::new_vctr(0.5, class = "spanel")
  expect_identical(vctrs::vec_restore(c(1.5, 2), forged),
                   vctrs::new_vctr(c(1.5, 2), class = "spanel"))
  expect_error(vctrs::vec_restore(1L, forged), class = "vctrs_error_incompatible_type")
  expect_identical(vctrs::vec_proxy(k), k)
})
