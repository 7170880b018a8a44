# Reading duration text: cpp_spanelFromRString and the year_unit argument.

# One row per text: the unit, then the value it reads as or the failure it
# reports.
read_cases <- list(
  list("1", "", 534360L), list("+1", "", 534360L), list("-1", "", -534360L),
  list("\u22121", "", -534360L), list("-0", "", 0L), list("0000", "", 0L),
  list("2000", "", max_spanel), list("-2000", "", -max_spanel),
  list("0.5", "", 267180L), list("1.25", "", 667950L),
  list("0.0625", "", 33398L), list("0.1875", "", 100192L),
  list("1.99999999", "", 1068720L), list("1999.9999999", "", max_spanel),
  list("2000.0000009", "", max_spanel), list("-2000.0000009", "", -max_spanel),
  list("007.5", "", 4007700L), list("0.00000000000000000001", "", 0L),
  list(paste0("1.", strrep("0", 98)), "", 534360L),
  list(paste0("1.", strrep("0", 99)), "", "Text is too long."),
  list(strrep("9", 101), "", "Text is too long."),
  list(paste0("-", strrep(" ", 100)), "", "Text is too long."),
  list("00000", "", "Cannot be more than 2000 years."),
  list("12345", "", "Cannot be more than 2000 years."),
  list("2001", "", "Cannot be more than 2000 years."),
  list("2000.000001", "", "Cannot be more than 2000 years."),
  list("-2000.000001", "", "Cannot be more than 2000 years."),
  list("2000.5", "", "Cannot be more than 2000 years."),
  list("9999.5", "", "Cannot be more than 2000 years."),
  list("20001", "", "Cannot be more than 2000 years."),
  list(strrep("0", 100), "", "Cannot be more than 2000 years."),
  list(".5", "", "Missing year digit."), list(" 1", "", "Missing year digit."),
  list("+-1", "", "Missing year digit."), list("--1", "", "Missing year digit."),
  list("-", "", "Missing year digit."), list("+", "", "Missing year digit."),
  list("\u2212", "", "Missing year digit."),
  list("\xe2\x88", "", "Missing year digit."),
  list("\xe2\x881", "", "Missing year digit."),
  list("\u2212-1", "", "Missing year digit."), list("x", "", "Missing year digit."),
  list(" ", "", "Missing year digit."),
  list("1.", "", "Missing digit after decimal point ('.')."),
  list("-1.", "", "Missing digit after decimal point ('.')."),
  list("1.x", "", "Missing digit after decimal point ('.')."),
  list("1 ", "", "Unrecognised character."), list("1e3", "", "Unrecognised character."),
  list("1,5", "", "Unrecognised character."),
  list("1.5.5", "", "Unrecognised character."),
  list("1\t", "", "Unrecognised character."),
  list("1 years", "", "Unrecognised character."),
  list("0x10", "", "Unrecognised character."),
  list("3 years", "years", 1603080L), list("-0.5 years", "years", -267180L),
  list("\u22122.25 years", "years", -1202310L),
  list("2000 years", "years", max_spanel),
  list("3", "years", "Space missing between amount and year unit."),
  list("3years", "years", "Space missing between amount and year unit."),
  list("3.", "years", "Missing digit after decimal point ('.')."),
  list("3.5", "years", "Space missing between amount and year unit."),
  list("1e3 years", "years", "Space missing between amount and year unit."),
  list("3 Years", "years", "Missing or mismatched year unit."),
  list("3  years", "years", "Missing or mismatched year unit."),
  list("3 years ", "years", "Missing or mismatched year unit."),
  list("3 ", "years", "Missing or mismatched year unit."),
  list("3 year", "years", "Missing or mismatched year unit."),
  list("3 yearss", "years", "Missing or mismatched year unit."),
  list("2001 years", "years", "Cannot be more than 2000 years."),
  list(" 3 years", "years", "Missing year digit."),
  list("", "years", NA)
)

test_that("cpp_spanelFromRString reads every form and reports the first failure", {
  for (case in read_cases[-length(read_cases)]) {
    text <- enc2utf8(case[[1]])
    unit <- case[[2]]
    if (is.integer(case[[3]])) {
      expect_identical(read_spanel(text, TRUE, FALSE, unit), case[[3]],
                       label = text)
    } else {
      expect_error(read_spanel(text, TRUE, FALSE, unit),
                   paste0("Invalid spanel text. ", case[[3]]), fixed = TRUE)
      expect_identical(read_spanel(text, FALSE, FALSE, unit), NA_integer_,
                       label = text)
    }
  }
  # The whole table as one long vector without strict: values and NAs in
  # place, repeated so that the vector is not one of R's small ones.
  for (unit in c("", "years")) {
    rows <- Filter(function(case) case[[2]] == unit, read_cases)
    text <- rep(vapply(rows, `[[`, "", 1), 20)
    expected <- rep(vapply(rows, function(case) {
      if (is.integer(case[[3]])) case[[3]] else NA_integer_
    }, 0L), 20)
    expect_identical(read_spanel(text, FALSE, TRUE, unit), expected)
  }
})

test_that("ties in the fraction go to the even tick", {
  # j/80 for odd j are the only fractions whose tick count ends in exactly .5.
  j <- seq(1L, 79L, 2L)
  fraction <- sprintf("%04d", j * 125L)
  low <- (j * 13359L - 1L) %/% 2L
  even <- ifelse(low %% 2L == 0L, low, low + 1L)
  for (whole in c(0L, 1L, 1999L)) {
    for (zeros in c("", "000000000000")) {
      text <- paste0(whole, ".", fraction, zeros)
      expect_identical(read_spanel(text, TRUE, FALSE, ""),
                       whole * ticks_per_year + even)
      expect_identical(read_spanel(paste0("-", text), TRUE, FALSE, ""),
                       -(whole * ticks_per_year + even))
    }
  }
})

test_that("blank text, missing elements and flags", {
  expect_identical(read_spanel(c("", NA, "1"), FALSE, TRUE, ""),
                   c(NA, NA, 534360L))
  expect_identical(read_spanel(c("", NA), TRUE, TRUE, "years"), c(NA_integer_, NA))
  for (strict in c(TRUE, FALSE, NA)) {
    expect_error(read_spanel(c("1", ""), strict, FALSE, ""),
                 "Blank spanel text (and blank_is_NA is FALSE).", fixed = TRUE)
  }
  expect_error(read_spanel("", TRUE, NA, ""),
               "Blank spanel text (and blank_is_NA is FALSE).", fixed = TRUE)
  # A missing element never fails, whatever the flags.
  expect_identical(read_spanel(NA_character_, TRUE, FALSE, "years"), NA_integer_)
  # A strict NA flag is FALSE.
  expect_identical(read_spanel(c("x", "2"), NA, FALSE, ""), c(NA, 1068720L))
  # The first bad element decides the message.
  expect_error(read_spanel(c("1", "x", ""), TRUE, FALSE, ""),
               "Invalid spanel text. Missing year digit.", fixed = TRUE)
  expect_error(read_spanel(c("1", "", "x"), TRUE, FALSE, ""),
               "Blank spanel text (and blank_is_NA is FALSE).", fixed = TRUE)
  # Nothing of the argument is copied.
  expect_identical(read_spanel(c(a = "1", b = "2"), TRUE, FALSE, ""),
                   c(534360L, 1068720L))
})

test_that("text in other encodings is read as UTF-8 bytes", {
  latin <- "1\xe9"
  Encoding(latin) <- "latin1"
  expect_error(read_spanel(latin, TRUE, FALSE, ""),
               "Invalid spanel text. Unrecognised character.", fixed = TRUE)
  # 50 latin-1 letters are 100 bytes in UTF-8: too long only after translation.
  long <- paste0("1", strrep("\xe9", 50))
  Encoding(long) <- "latin1"
  expect_error(read_spanel(long, TRUE, FALSE, ""),
               "Invalid spanel text. Text is too long.", fixed = TRUE)
})

test_that("year_unit is checked before any element, whatever strict says", {
  bad_units <- list(
    list(character(0), "Year unit argument cannot be a vector."),
    list(c("years", "years"), "Year unit argument cannot be a vector."),
    list(strrep("y", 21), "`year_unit` cannot exceed 20 UTF-8 bytes."),
    list("a\tb", "`year_unit` cannot contain control characters."),
    list("\x7f", "`year_unit` cannot contain control characters."),
    list("\u00e9t\u00e9", "`year_unit` cannot contain control characters."),
    list(strrep("\u00e9", 11), "`year_unit` cannot exceed 20 UTF-8 bytes."),
    list(iconv(strrep("\u00e9", 11), "UTF-8", "latin1"),
         "`year_unit` cannot exceed 20 UTF-8 bytes.")
  )
  write_spanel <- kronel:::cpp_spanelToRString
  for (case in bad_units) {
    for (strict in c(TRUE, FALSE)) {
      expect_error(read_spanel(character(0), strict, TRUE, case[[1]]),
                   case[[2]], fixed = TRUE)
      expect_error(read_spanel(c(NA, ""), strict, TRUE, case[[1]]),
                   case[[2]], fixed = TRUE)
    }
    expect_error(write_spanel(integer(0), FALSE, FALSE, case[[1]]),
                 case[[2]], fixed = TRUE)
    expect_error(write_spanel(NA_integer_, TRUE, TRUE, case[[1]]),
                 case[[2]], fixed = TRUE)
  }
  twenty <- "  ~Zz!0 years/a.b-c "
  expect_identical(nchar(twenty, "bytes"), 20L)
  expect_identical(read_spanel(paste0("-1.5 ", twenty), TRUE, FALSE, twenty),
                   -801540L)
  expect_identical(read_spanel(character(0), TRUE, FALSE, twenty), integer(0))
  # A missing unit is the text "NA".
  expect_identical(read_spanel("1 NA", TRUE, FALSE, NA_character_), 534360L)
})

test_that("arguments of the wrong type are refused", {
  expect_error(read_spanel(1L, TRUE, FALSE, ""),
               "Invalid input type, expected 'character' actual 'integer'",
               fixed = TRUE)
  expect_error(read_spanel("1", TRUE, FALSE, NULL),
               "Invalid input type, expected 'character' actual 'NULL'",
               fixed = TRUE)
  expect_error(read_spanel("1", c(TRUE, TRUE), FALSE, ""),
               "Expected single logical value", fixed = TRUE)
  expect_error(read_spanel("1", TRUE, logical(0), ""),
               "Expected single logical value", fixed = TRUE)
})

# Independent reading: the exact tick count of whole + D / 10^n years, with
# D < 10^9 so that every product below is an exact double.
exact_ticks <- function(whole, digits) {
  n <- nchar(digits)
  d <- ifelse(n == 0, 0, suppressWarnings(as.numeric(digits)))
  scale <- 10^n
  a <- d * ticks_per_year
  q <- a %/% scale
  twice_rest <- 2 * (a - q * scale)
  up <- twice_rest > scale | (twice_rest == scale & q %% 2 == 1)
  whole * ticks_per_year + q + up
}

test_that("random well-formed texts read as the exact tick count", {
  set.seed(5201)
  n <- 20000
  # The ends of the range are drawn often: 2000 with a fraction is too much.
  whole <- sample(c(0:2000, rep(c(0L, 1999L, 2000L), 300)), n, replace = TRUE)
  width <- pmax(nchar(whole), sample(1:4, n, replace = TRUE))
  fraction_digits <- sample(0:9, n, replace = TRUE)
  digits <- vapply(fraction_digits, function(k) {
    paste(sample(0:9, k, replace = TRUE), collapse = "")
  }, "")
  zeros <- strrep("0", sample(c(0, 0, 0, 5, 60), n, replace = TRUE))
  sign <- sample(c("", "+", "-", "\u2212"), n, replace = TRUE)
  text <- paste0(sign, sprintf("%0*d", width, whole),
                 ifelse(fraction_digits > 0 | nchar(zeros) > 0, ".", ""),
                 digits, zeros)
  magnitude <- exact_ticks(whole, digits)
  expected <- ifelse(sign %in% c("-", "\u2212"), -magnitude, magnitude)
  expected[magnitude > max_spanel] <- NA
  expect_gt(sum(is.na(expected)), 0)

  expect_identical(read_spanel(text, FALSE, FALSE, ""), as.integer(expected))
  unit <- "yr"
  expect_identical(read_spanel(paste(text, unit), FALSE, FALSE, unit),
                   as.integer(expected))
  # Out of range texts are the range failure under strict.
  over <- which(is.na(expected))
  expect_gt(length(over), 1000)
  for (i in over[1:50]) {
    expect_error(read_spanel(text[i], TRUE, FALSE, ""),
                 "Invalid spanel text. Cannot be more than 2000 years.",
                 fixed = TRUE)
  }
})

test_that("random bytes give a valid spanel, NA or one of the failure texts", {
  set.seed(5202)
  pieces <- c("0", "1", "2", "9", "5", ".", "+", "-", " ", "e", "y", "\t",
              "\xe2", "\x88", "\x92", "\u2212", "years", "\u00e9", "1999",
              "2000", "00000", strrep("3", 40))
  n <- 6000
  text <- vapply(seq_len(n), function(i) {
    paste(sample(pieces, sample(0:14, 1), replace = TRUE), collapse = "")
  }, "")
  Encoding(text) <- "UTF-8"
  failures <- paste0("Invalid spanel text. ", c(
    "Text is too long.", "Missing year digit.",
    "Cannot be more than 2000 years.",
    "Missing digit after decimal point ('.').",
    "Space missing between amount and year unit.",
    "Missing or mismatched year unit.", "Unrecognised character."))
  for (unit in c("", "years")) {
    value <- read_spanel(text, FALSE, TRUE, unit)
    ok <- !is.na(value)
    expect_true(all(abs(value[ok]) <= max_spanel))
    # What reads is exactly what matches the grammar within the limits.
    tail <- if (unit == "") "" else paste0(" ", unit)
    pattern <- paste0("^(\\+|-|\xe2\x88\x92)?[0-9]{1,4}(\\.[0-9]+)?", tail, "$")
    form <- grepl(pattern, text, perl = TRUE, useBytes = TRUE) &
      nchar(text, "bytes") <= 100
    expect_true(all(form[ok]))
    # Well-formed texts that do not read are out of range; the rest fail
    # with one of the texts of the grammar.
    message_of <- function(i) {
      tryCatch({
        read_spanel(text[i], TRUE, FALSE, unit)
        ""
      }, error = conditionMessage)
    }
    over <- which(form & !ok)
    expect_true(all(vapply(over, message_of, "") ==
                      "Invalid spanel text. Cannot be more than 2000 years."))
    bad <- which(!form & nzchar(text))
    expect_gt(length(bad), 1000)
    expect_true(all(vapply(bad[1:500], message_of, "") %in% failures))
  }
})
