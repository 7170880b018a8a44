# Writing duration text and the NA tests: cpp_spanelToRString,
# cpp_spanelIsNA, cpp_spanelAnyNA; and reading back what was written.

write_spanel <- kronel:::cpp_spanelToRString
minus <- "\u2212"

test_that("cpp_spanelToRString writes signs, whole years, fraction and unit", {
  cases <- list(
    # value, plus_sign, unicode_minus, unit, text
    list(534360L, FALSE, FALSE, "", "1"), list(534360L, TRUE, FALSE, "", "+1"),
    list(0L, TRUE, TRUE, "", "0"), list(0L, TRUE, FALSE, "years", "0 years"),
    list(267180L, FALSE, FALSE, "", "0.5"), list(-267180L, TRUE, FALSE, "", "-0.5"),
    list(-267180L, FALSE, TRUE, "", paste0(minus, "0.5")),
    list(1L, FALSE, FALSE, "", "0.000002"), list(2L, FALSE, FALSE, "", "0.000004"),
    list(-1L, FALSE, FALSE, "", "-0.000002"),
    list(178120L, FALSE, FALSE, "", "0.333333"),
    list(356240L, FALSE, FALSE, "", "0.666667"),
    list(133590L, FALSE, FALSE, "", "0.25"), list(53436L, FALSE, FALSE, "", "0.1"),
    list(534359L, FALSE, FALSE, "", "0.999998"),
    list(801540L, FALSE, FALSE, "", "1.5"), list(5343600L, FALSE, FALSE, "", "10"),
    list(max_spanel, FALSE, FALSE, "", "2000"),
    list(max_spanel - 1L, FALSE, FALSE, "", "1999.999998"),
    list(-max_spanel, FALSE, FALSE, "", "-2000"),
    list(534360L, TRUE, TRUE, "years", "+1 years"),
    list(-max_spanel, TRUE, TRUE, "years", paste0(minus, "2000 years")),
    list(-max_spanel + 1L, TRUE, TRUE, " a b c d e f g h i j",
         paste0(minus, "1999.999998  a b c d e f g h i j")),
    list(max_spanel + 1L, TRUE, TRUE, "years", NA_character_),
    list(-max_spanel - 1L, FALSE, FALSE, "", NA_character_),
    list(NA_integer_, TRUE, FALSE, "years", NA_character_),
    list(.Machine$integer.max, FALSE, FALSE, "", NA_character_)
  )
  for (case in cases) {
    text <- write_spanel(case[[1]], case[[2]], case[[3]], case[[4]])
    expect_identical(text, case[[5]], label = paste(case[[1]], case[[4]]))
    if (!is.na(text)) {
      expect_identical(Encoding(text), if (case[[3]] && case[[1]] < 0) "UTF-8" else "unknown")
    }
  }
  # NA flags are FALSE; nothing of x is copied.
  expect_identical(write_spanel(c(a = 534360L, b = -1L), NA, NA, ""),
                   c("1", "-0.000002"))
  expect_identical(write_spanel(integer(0), TRUE, TRUE, "years"), character(0))
  # The longest text, 35 bytes, fits.
  longest <- write_spanel(-max_spanel + 1L, TRUE, TRUE, strrep("y", 20))
  expect_identical(nchar(longest, "bytes"), 35L)
})

test_that("the NA tests treat values out of range as missing", {
  expect_identical(kronel:::cpp_spanelIsNA(c(0L, NA, max_spanel + 1L, -max_spanel)),
                   c(FALSE, TRUE, TRUE, FALSE))
  edges <- c(-max_spanel - 1L, -max_spanel, max_spanel, max_spanel + 1L,
             .Machine$integer.max, -.Machine$integer.max, NA)
  expect_identical(kronel:::cpp_spanelIsNA(edges),
                   c(TRUE, FALSE, FALSE, TRUE, TRUE, TRUE, TRUE))
  expect_false(kronel:::cpp_spanelAnyNA(integer(0)))
  long <- seq(-max_spanel, max_spanel, length.out = 1001L)
  long <- as.integer(long)
  expect_false(kronel:::cpp_spanelAnyNA(long))
  expect_identical(kronel:::cpp_spanelIsNA(long), logical(1001))
  for (bad in c(NA, max_spanel + 1L, -max_spanel - 1L)) {
    expect_true(kronel:::cpp_spanelAnyNA(c(long, bad)))
    expect_identical(kronel:::cpp_spanelIsNA(c(long, bad)), c(logical(1001), TRUE))
  }
  # A compact sequence (ALTREP) reads like the same values in memory.
  compact <- (max_spanel - 500L):(max_spanel + 500L)
  expanded <- compact + 0L
  expect_identical(kronel:::cpp_spanelIsNA(compact),
                   kronel:::cpp_spanelIsNA(expanded))
  expect_true(kronel:::cpp_spanelAnyNA(compact))
  expect_identical(write_spanel(compact, TRUE, TRUE, "y"),
                   write_spanel(expanded, TRUE, TRUE, "y"))
  expect_error(kronel:::cpp_spanelIsNA(1.5),
               "Invalid input type, expected 'integer' actual 'double'",
               fixed = TRUE)
})

# Millionths of a year for a remainder of r ticks, rounded half to even with
# exact arithmetic (every product is below 2^53).
exact_millionths <- function(r) {
  a <- r * 1e6
  q <- a %/% ticks_per_year
  twice_rest <- 2 * (a - q * ticks_per_year)
  q + (twice_rest > ticks_per_year | (twice_rest == ticks_per_year & q %% 2 == 1))
}

# Independent text of a spanel, built in R.
expected_text <- function(x, plus_sign, unicode_minus, unit) {
  m <- abs(as.numeric(x))
  whole <- m %/% ticks_per_year
  rest <- m - whole * ticks_per_year
  digits <- sub("0+$", "", sprintf("%06.0f", exact_millionths(rest)))
  sign <- ifelse(x < 0, if (unicode_minus) minus else "-",
                 ifelse(x > 0 & plus_sign, "+", ""))
  text <- paste0(sign, sprintf("%.0f", whole), ifelse(rest > 0, ".", ""),
                 ifelse(rest > 0, digits, ""), if (nzchar(unit)) " ", unit)
  text[is.na(x) | m > max_spanel] <- NA
  text
}

test_that("the six fraction digits of every remainder are exact and read back", {
  r <- seq_len(ticks_per_year - 1L)
  d <- exact_millionths(r)
  # No remainder falls on a tie, none carries into the whole years and none
  # comes out all zeros.
  twice_rest <- 2 * (r * 1e6 - (r * 1e6) %/% ticks_per_year * ticks_per_year)
  expect_false(any(twice_rest == ticks_per_year))
  expect_identical(range(d), c(2, 999998))
  text <- write_spanel(r, FALSE, FALSE, "")
  expect_identical(text, paste0("0.", sub("0+$", "", sprintf("%06.0f", d))))
  expect_identical(read_spanel(text, TRUE, FALSE, ""), r)
  # Six digits tell every tick apart.
  expect_false(anyDuplicated(text) > 0)
})

test_that("written text reads back to the same value for every flag and unit", {
  set.seed(5301)
  near <- c(-5:5, ticks_per_year + -2:2, -ticks_per_year + -2:2,
            max_spanel - 0:5, -max_spanel + 0:5,
            max_spanel - ticks_per_year + -2:2, -max_spanel + ticks_per_year + -2:2)
  x <- c(near, sample.int(2L * max_spanel + 1L, 15000L) - max_spanel - 1L,
         max_spanel + 1L, -max_spanel - 1L, NA)
  for (unit in c("", "years", " Jahre ~!")) {
    for (plus_sign in c(FALSE, TRUE)) {
      for (unicode_minus in c(FALSE, TRUE)) {
        text <- write_spanel(x, plus_sign, unicode_minus, unit)
        expect_identical(text, expected_text(x, plus_sign, unicode_minus, unit))
        back <- read_spanel(text, TRUE, FALSE, unit)
        expect_identical(back, ifelse(abs(x) <= max_spanel, x, NA_integer_))
      }
    }
  }
})
