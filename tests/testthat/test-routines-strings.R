# Every text reader judges a string by the bytes of its UTF-8 form, whatever
# its encoding and length. Strings marked "bytes" cannot be translated by R;
# they are read as they stand.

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

# Each element read alone under `strict`: its value, or the error message.
verdicts <- function(read, x) {
  vapply(x, function(s) tryCatch(as.character(read(s)), error = conditionMessage),
         "", USE.NAMES = FALSE)
}

test_that("long strings in any encoding get the verdict of their UTF-8 form", {
  # Around each reader's limits, with one non-ASCII character that takes one
  # byte in latin1 and two in UTF-8.
  sizes <- c(9, 10, 11, 19, 20, 21, 99, 100, 101, 102, 399, 400, 401, 1e4)
  utf8 <- c(vapply(sizes, function(n) paste0(strrep("1", n - 1), "\u00e9"), ""),
            vapply(sizes, function(n) paste0("\u00e9", strrep("1", n - 1)), ""),
            "2024-01-\u00e9", "2024-0\u00e9-01", "\u00e9024-01-01")
  latin1 <- iconv(utf8, "UTF-8", "latin1")
  expect_true(all(Encoding(latin1) == "latin1"))
  readers <- list(
    function(x) kronel:::cpp_kronelFromRStringOnly(x, TRUE, FALSE),
    function(x) kronel:::cpp_kronelFromRStringAndDayFraction(x, 0.5, TRUE, FALSE),
    function(x) kronel:::cpp_spanelFromRString(x, TRUE, FALSE, ""),
    function(x) kronel:::cpp_spanelToRString(1L, FALSE, FALSE, x))
  for (read in readers) {
    expect_identical(verdicts(read, latin1), verdicts(read, utf8))
  }
})

test_that("reading long non-ASCII strings takes no memory beyond the result", {
  long <- strrep("\xe9", 1e5)
  Encoding(long) <- "latin1"
  x <- rep(long, 200)  # one string, 200 times: 20 MB of text to translate
  peak <- function(expr) {
    gc(reset = TRUE)
    before <- gc()["Vcells", "max used"]
    force(expr)
    (gc()["Vcells", "max used"] - before) * 8
  }
  expect_lt(peak(kronel:::cpp_kronelFromRStringOnly(x, FALSE, TRUE)), 2^20)
  expect_lt(peak(kronel:::cpp_kronelFromRStringAndDayFraction(x, 0, FALSE, TRUE)), 2^20)
  expect_lt(peak(kronel:::cpp_spanelFromRString(x, FALSE, TRUE, "")), 2^20)
  # The R functions around the readers must not translate the text either.
  expect_lt(peak(as_kronel(x, strict = FALSE)), 2^20)
  expect_lt(peak(as_kronel(x, day_fraction = 0, strict = FALSE)), 2^20)
  expect_lt(peak(as_spanel(x, strict = FALSE)), 2^20)
  expect_lt(peak(as_kronel_interval(x, strict = FALSE)), 2^20)
  expect_error(kronel:::cpp_spanelFromRString(x, TRUE, TRUE, ""),
               "Invalid spanel text. Text is too long.", fixed = TRUE)
})

test_that("text readers give the same answer for a string in latin1 and in UTF-8", {
  # Strings not marked UTF-8 are translated before their bytes are read; the
  # translation must not change what is read, nor its length in bytes.
  set.seed(7)
  pieces <- c(as.character(0:9), "-", ".", " ", "+", "\u00e9", "\u00b0", "years")
  texts <- vapply(1:600, function(i) paste(sample(pieces, sample(0:14, 1), TRUE), collapse = ""), "")
  texts <- c(texts, "2024-01-01", "2024-01-01.5", "1.5 years", "2024-01-0\u00e9", "\u00e9")
  latin1 <- iconv(texts, "UTF-8", "latin1")
  expect_true(all(Encoding(latin1[grepl("\u00e9|\u00b0", texts)]) == "latin1"))
  readers <- list(
    function(x) kronel:::cpp_kronelFromRStringOnly(x, FALSE, TRUE),
    function(x) kronel:::cpp_kronelFromRStringAndDayFraction(x, 0.5, FALSE, TRUE),
    function(x) kronel:::cpp_spanelFromRString(x, FALSE, TRUE, "years"))
  for (read in readers) {
    expect_identical(read(latin1), read(texts))
  }
  strict <- function(x) {
    vapply(x, function(s) tryCatch(as.character(kronel:::cpp_spanelFromRString(s, TRUE, TRUE, "")),
                                   error = conditionMessage), "", USE.NAMES = FALSE)
  }
  expect_identical(strict(latin1[1:100]), strict(texts[1:100]))
})
