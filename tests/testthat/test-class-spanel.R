# The spanel class: durations from years and text, formatting and the
# behaviour of an R vector class.

test_that("spanel() makes durations with the rules of whole and fractional years", {
  cases <- list(
    list(2000L, 1068720000L), list(-2000L, -1068720000L), list(0L, 0L),
    list(0.5, 267180L), list(-0.5, -267180L), list(1.25, 667950L),
    list(2000, 1068720000L), list(0.000001, 0L),
    # Fractions are cut towards zero, never rounded.
    list(-1.9999999999, -1068719L), list(1999.9999999999, 1068719999L),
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

test_that("spanel() refuses more than 2000 years, or gives NA", {
  for (bad in list(2001L, -2001L, 2000.0000001, NaN, Inf, -Inf, 1e300)) {
    expect_error(spanel(bad), "Years cannot be more than 2000.", fixed = TRUE)
    expect_identical(raw_data(spanel(bad, strict = FALSE)), NA_integer_)
  }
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
  expect_error(c(x, 1), "Can't combine `..1` <spanel> and `..2` <double>.", fixed = TRUE)
  skip_if_not_installed("tibble")
  expect_output(print(tibble::tibble(d = x)), "<spnl>", fixed = TRUE)
})
