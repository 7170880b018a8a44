# Every text reader takes the bytes of a string's UTF-8 form. Strings marked
# "bytes" cannot be translated by R; they are read as they stand.

test_that("strings marked bytes are read, not refused", {
  ascii <- c("2024-01-01", "1.5", "2024-01-01.5")
  Encoding(ascii) <- "bytes"
  expect_identical(kronel:::cpp_kronelFromRStringOnly(ascii[c(1, 3)], TRUE, FALSE),
                   c(1081544640L, 1081545370L))
  expect_identical(kronel:::cpp_kronelFromRStringAndDayFraction(ascii[1], 0, TRUE, FALSE),
                   1081544640L)
  expect_identical(kronel:::cpp_spanelFromRString(ascii[2], TRUE, FALSE, ""), 801540L)

  odd <- rep("2024-01-0\xe9", 600)
  Encoding(odd) <- "bytes"
  expect_identical(kronel:::cpp_kronelFromRStringOnly(odd, FALSE, FALSE), rep(NA_integer_, 600))
  expect_identical(kronel:::cpp_kronelFromRStringAndDayFraction(odd, 0, FALSE, FALSE),
                   rep(NA_integer_, 600))
  odd_span <- rep("\xe91", 600)
  Encoding(odd_span) <- "bytes"
  expect_identical(kronel:::cpp_spanelFromRString(odd_span, FALSE, FALSE, ""), rep(NA_integer_, 600))
  # The day field holds a non-digit, so it reads as -1.
  expect_error(kronel:::cpp_kronelFromRStringOnly(odd, TRUE, FALSE),
               "`day` is less than 1.", fixed = TRUE)
  expect_error(kronel:::cpp_spanelFromRString(odd_span, TRUE, FALSE, ""),
               "Invalid spanel text. Missing year digit.", fixed = TRUE)

  unit <- "y\xe9ars"
  Encoding(unit) <- "bytes"
  expect_error(kronel:::cpp_spanelToRString(1L, FALSE, FALSE, unit),
               "`year_unit` cannot contain control characters.", fixed = TRUE)
})
