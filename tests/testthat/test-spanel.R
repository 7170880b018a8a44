# The spanel class: durations from years and text, formatting and the
# behaviour of an R vector class.

test_that("spanel() gives the nearest tick, ties to even", {
  cases <- list(
    list(2000L, max_s), list(-2000L, -max_s), list(0L, 0L),
    list(0.5, 267180L), list(-0.5, -267180L), list(1.25, 667950L),
    list(2000, max_s), list(0.000001, 1L), list(0.0000009, 0L),
    list(0.164617, 87965L), list(0.01, 5344L),
    list(-1.9999999999, -1068720L), list(1999.9999999999, max_s),
    # Within half a tick of 2000 years is 2000 years, as in text.
    list(2000.0000009, max_s),
    # Exact halves of a tick go to the even tick.
    list(0.5 / 534360, 0L), list(1.5 / 534360, 2L), list(-2.5 / 534360, -2L),
    list(NA_integer_, NA_integer_), list(NA_real_, NA_integer_), list(NA, NA_integer_)
  )
  for (case in cases) {
    expect_identical(raw_data(spanel(case[[1]])), case[[2]], info = format(case[[1]]))
  }
  set.seed(71)
  whole <- sample(-2000:2000, 3000, replace = TRUE)
  expect_identical(raw_data(spanel(whole)), whole * 534360L)
  expect_identical(spanel(as.double(whole)), spanel(whole))
  expect_identical(spanel(integer()), kronel:::new_spanel())
})

test_that("numbers, multiplication and text agree on the tick of a duration", {
  set.seed(73)
  v <- c(runif(20000, -2000, 2000), runif(20000, -1, 1), rnorm(10000))
  s <- spanel(v)
  expect_identical(s, spanel(1) * v)
  expect_identical(s, as_spanel(sprintf("%.15f", v)))
  expect_identical(as_spanel(v), s)
})

test_that("spanel() refuses more than 2000 years and NaN, or gives NA", {
  cases <- list(
    list(2001L, "Can't convert `years[1]` (2001): Years cannot be more than 2000."),
    list(c(1, -2001), "Can't convert `years[2]` (-2001): Years cannot be more than 2000."),
    list(2000.000001, "Can't convert `years[1]` (2000.000001): Years cannot be more than 2000."),
    list(c(NA, Inf), "Can't convert `years[2]` (Inf): Years cannot be more than 2000."),
    list(-Inf, "Can't convert `years[1]` (-Inf): Years cannot be more than 2000."),
    list(1e300, "Can't convert `years[1]` (1e+300): Years cannot be more than 2000."),
    list(c(1, 2, NaN), "Can't convert `years[3]` (NaN): NaN is not a number of years.")
  )
  for (case in cases) {
    expect_error(spanel(case[[1]]), case[[2]], fixed = TRUE)
    expect_identical(is.na(spanel(case[[1]], strict = FALSE)),
                     is.na(case[[1]]) | abs(case[[1]]) > 2000,
                     info = case[[2]])
  }
  expect_error(as_spanel(c(0, 2001)), "Can't convert `x[2]` (2001)", fixed = TRUE)
  expect_error(spanel("1"), "`years` must be an integer or double vector.", fixed = TRUE)
  expect_error(spanel(1, strict = 1), "`strict` must be TRUE or FALSE.", fixed = TRUE)
})

test_that("duration text reads back exactly what format() writes", {
  set.seed(72)
  x <- kronel:::new_spanel(c(-1068720000L, 1068720000L, 0L, 1L, -1L,
                             sample(-1068720000:1068720000, 5000)))
  for (flags in list(c(FALSE, FALSE), c(TRUE, TRUE))) {
    text <- format(x, plus_sign = flags[1], unicode_minus = flags[2], year_unit = "yr")
    expect_identical(as_spanel(text, year_unit = "yr"), x)
  }
  expect_identical(as_spanel(format(x)), x)
})

test_that("as_spanel() reads text with the options of the reader", {
  expect_identical(raw_data(as_spanel(c("1", "-0.5", "+2000", NA, "\u22121"))),
                   c(534360L, -267180L, 1068720000L, NA, -534360L))
  expect_identical(raw_data(as_spanel("3 years", year_unit = "years")), 1603080L)
  expect_identical(raw_data(as_spanel(c("", "x"), blank_is_NA = TRUE, strict = FALSE)),
                   c(NA_integer_, NA_integer_))
  # Blanks read as missing under `strict` are no failures.
  expect_identical(raw_data(as_spanel(c("1", "", NA), blank_is_NA = TRUE)),
                   c(534360L, NA, NA))
  expect_identical(as_spanel(c(1.5, NA)), spanel(c(1.5, NA)))
  expect_identical(as_spanel(NA), spanel(NA))
  expect_error(as_spanel("1e3"), "Invalid spanel text. Unrecognised character.",
               fixed = TRUE)
  expect_error(as_spanel(""), "Blank spanel text (and blank_is_NA is FALSE).",
               fixed = TRUE)
  expect_error(as_spanel("3", year_unit = "years"),
               "Invalid spanel text. Space missing between amount and year unit.",
               fixed = TRUE)
  expect_error(as_spanel("1", year_unit = c("a", "b")), "`year_unit` must be a single string.",
               fixed = TRUE)
  expect_error(as_spanel("1", year_unit = NA_character_),
               "`year_unit` must be a single string.", fixed = TRUE)
  expect_error(as_spanel("1", year_unit = strrep("y", 21)),
               "`year_unit` cannot exceed 20 UTF-8 bytes.", fixed = TRUE)
  expect_error(as_spanel(kronel(2024, 1, 1)),
               "`x` of class <kronel> cannot be converted to a spanel.", fixed = TRUE)
})

test_that("format() writes signs and units as asked", {
  x <- kronel:::new_spanel(c(534360L, -267180L, 0L, NA))
  expect_identical(format(x), c("1", "-0.5", "0", NA))
  expect_identical(format(x, plus_sign = TRUE, unicode_minus = TRUE, year_unit = "years"),
                   c("+1 years", "\u22120.5 years", "0 years", NA))
  expect_identical(as.character(x), format(x))
  expect_error(format(x, plus_sign = NA), "`plus_sign` must be TRUE or FALSE.", fixed = TRUE)
  expect_error(format(x, year_unit = 1), "`year_unit` must be a single string.", fixed = TRUE)
  expect_error(format(x, year_unit = "\u00e5r"),
               "`year_unit` must be printable ASCII: \"\u00e5r\" holds other characters.",
               fixed = TRUE)
  expect_error(as_spanel("1 \u00e5r", year_unit = "\u00e5r"), "must be printable ASCII")
  expect_error(format(x, year_unit = "a\tb"),
               "`year_unit` cannot contain control characters.", fixed = TRUE)
})

test_that("spanel vectors convert to years and behave like R vectors", {
  x <- spanel(c(1.5, -0.25, NA, 1.5))
  expect_identical(as.double(x), c(1.5, -0.25, NA, 1.5))
  expect_identical(vctrs::vec_cast(x, double()), c(1.5, -0.25, NA, 1.5))
  expect_identical(is.na(x), c(FALSE, FALSE, TRUE, FALSE))
  expect_true(anyNA(x))
  expect_false(anyNA(x[-3]))
  expect_identical(format(sort(x)), c("-0.25", "1.5", "1.5"))
  expect_identical(unique(x), x[1:3])
  expect_identical(x > spanel(0), c(TRUE, FALSE, NA, TRUE))
  expect_identical(c(x[1], NA), x[c(1, 3)])
  expect_true(is_spanel(x))
  expect_error(c(x, 1), "Can't combine argument 1 <spanel> and argument 2 <double>.",
               fixed = TRUE)
  skip_if_not_installed("tibble")
  expect_output(print(tibble::tibble(d = x)), "<spnl>", fixed = TRUE)
})
