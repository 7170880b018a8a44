# Date text: writing with kronelToRString, reading with both readers.
to_text <- kronel:::cpp_kronelToRString
read_only <- kronel:::cpp_kronelFromRStringOnly
read_with <- kronel:::cpp_kronelFromRStringAndDayFraction

msg_blank <- "Blank kronel text (and blank_is_NA is FALSE)."
msg_date <- 'Invalid kronel text. Should be "YYYY-MM-DD" (no fractional part).'
msg_date_or_blank <- paste0(
  'Invalid kronel text. Should be "YYYY-MM-DD" (no fractional part) or "".'
)
msg_fraction <- paste0(
  'Invalid kronel text. Should be "YYYY-MM-DD[.F..]", where "[.F..]" is an ',
  "optional fraction with at least 1 digit."
)
msg_fraction_or_blank <- paste0(
  'Invalid kronel text. Should be "" or "YYYY-MM-DD[.F..]", where "[.F..]" ',
  "is an optional fraction with at least 1 digit."
)
msg_fraction_range <- "`day_fraction` must be in the interval [0,1]."

test_that("kronelToRString writes fixed fields and a trimmed fraction", {
  k <- c(1081632605L, k2024, k2024 + 1L, k2024 + 73L, k2024 + 730L,
         k2024 + 1459L, 534360000L, 1603080000L, 1603079999L)
  expect_identical(to_text(k, FALSE), c(
    "2024-03-01", "2024-01-01", "2024-01-01", "2024-01-01", "2024-01-01",
    "2024-01-01", "1000-01-01", "3000-01-01", "2999-12-31"
  ))
  expect_identical(to_text(k, TRUE), c(
    "2024-03-01.25", "2024-01-01.0", "2024-01-01.0007", "2024-01-01.05",
    "2024-01-01.5", "2024-01-01.9993", "1000-01-01.0", "3000-01-01.0",
    "2999-12-31.9993"
  ))
  # A flag given as NA counts as FALSE.
  expect_identical(to_text(k2024, NA), "2024-01-01")
})

test_that("kronelToRString writes NA for every value outside the range", {
  bad <- c(NA, 534359999L, 1603080001L, 0L, -1L, .Machine$integer.max)
  expect_identical(to_text(bad, TRUE), rep(NA_character_, 6))
  expect_identical(to_text(integer(), TRUE), character())
  # Long input with NAs scattered among valid values.
  k <- rep(c(k2024, NA, 1603080000L), 400)
  expect_identical(to_text(k, FALSE),
                   rep(c("2024-01-01", NA, "3000-01-01"), 400))
})

test_that("written text is UTF-8 marked ASCII of the documented shape", {
  set.seed(20240101)
  k <- sample(534360000L:1603080000L, 5000)
  txt <- to_text(k, TRUE)
  expect_true(all(grepl("^[0-9]{4}-[0-9]{2}-[0-9]{2}[.]([0-9]{0,3}[1-9]|0)$",
                        txt)))
  expect_true(all(Encoding(txt) == "unknown"))  # ASCII: R drops the mark
  expect_true(all(validUTF8(txt)))
})

test_that("text written with the fraction reads back to the same kronel", {
  set.seed(3)
  n_random <- 1e6
  k <- sample(534360000L:1603080000L, n_random, replace = TRUE)
  # First and last ticks of the range, of every year and of many days.
  years <- 1000L:2999L
  year_start <- years * 534360L
  days <- sample(0:364, 2000, replace = TRUE)
  tpd <- ifelse(is_leap(years), 1460L, 1464L)
  day_start <- year_start + days * tpd
  k <- c(k, 534360000L, 534360001L, 1603079999L, 1603080000L,
         year_start, year_start + 534359L, day_start, day_start + tpd - 1L)
  expect_identical(read_only(to_text(k, TRUE), TRUE, FALSE), k)
})

test_that("text agrees with an independent writer on a random sample", {
  set.seed(11)
  k <- sample(534360000L:1603079999L, 1e5)
  year <- k %/% 534360L
  t <- k %% 534360L
  tpd <- ifelse(is_leap(year), 1460L, 1464L)
  date <- as.Date(sprintf("%04d-01-01", year)) + t %/% tpd
  digits <- sprintf("%04d", as.integer(round_even(10000 * (t %% tpd) / tpd)))
  digits <- sub("(.)0+$", "\\1", digits)
  expect_identical(to_text(k, FALSE), format(date))
  expect_identical(to_text(k, TRUE), paste0(format(date), ".", digits))
})

test_that("every day from 1000-01-01 to 2999-12-31 matches R's Date", {
  dates <- seq(as.Date("1000-01-01"), as.Date("2999-12-31"), by = "day")
  expect_length(dates, 730485)
  lt <- as.POSIXlt(dates)
  year <- lt$year + 1900L
  tpd <- ifelse(is_leap(year), 1460L, 1464L)
  start <- year * 534360L + lt$yday * tpd

  from_r_date <- from_date(as.numeric(dates), 0, TRUE)
  expect_identical(from_r_date, start)
  txt <- to_text(start, FALSE)
  # R's default Date format, stated so that format() skips its slow search
  # for one.
  expect_identical(txt, format(dates, "%Y-%m-%d"))
  expect_identical(read_only(txt, TRUE, FALSE), start)
  expect_identical(read_with(txt, 0, TRUE, FALSE), start)
  # The last tick of each day is still that day.
  expect_identical(to_text(start + tpd - 1L, FALSE), txt)
})

test_that("both readers read plain dates and the optional fraction", {
  expect_identical(read_only(c("2024-01-01", NA, "2024-01-01.5"), TRUE, FALSE),
                   c(k2024, NA, k2024 + 730L))
  expect_identical(read_with("2024-01-01", 0, TRUE, FALSE), k2024)
  expect_identical(read_with("2024-01-01", 0.5, TRUE, FALSE), k2024 + 730L)
  cases <- list(
    list("2024-01-01.0", k2024),
    list("2024-01-01.25", k2024 + 365L),
    list("2024-03-01.25", 1081632605L),
    list("3000-01-01", 1603080000L),
    list("3000-01-01.0000", 1603080000L),
    # A fraction that rounds to a whole day is the start of the next day.
    list("2024-02-29.99999", k2024 + 60L * 1460L),
    list(paste0("2999-12-31.", strrep("9", 20)), 1603080000L),
    # Ties of the fraction go to the even tick (91.5 -> 92 in a common year).
    list("2001-01-01.0625", 2001L * 534360L + 92L),
    # The longest accepted text: 100 bytes, 89 fraction digits.
    list(paste0("2024-01-01.5", strrep("0", 88)), k2024 + 730L)
  )
  for (case in cases) {
    expect_identical(read_only(case[[1]], TRUE, FALSE), case[[2]],
                     info = case[[1]])
  }
  expect_identical(read_with("0999-12-31", 1, TRUE, FALSE), 534360000L)
})

test_that("malformed text gives the reader's message in both wordings", {
  long <- paste0("2024-01-01.5", strrep("0", 89))  # 101 bytes
  fullwidth_digit <- "2024-01-01.\uff15"
  latin1 <- "2024-01-0\xe9"  # 10 bytes in latin1, 11 in UTF-8
  Encoding(latin1) <- "latin1"
  bad_only <- c("2024-01-01.", " 2024-01-01", "2024-1-01", "2024/01/01",
                "2024-01-01 ", "2024-01-01.5x", "2024-01-01,5", "2024-01-01.-5",
                "2024-01-01.5 ", "2024-01", "x", " ", "2024-01-01\n",
                "2024_01-01", long, fullwidth_digit, latin1)
  for (text in bad_only) {
    expect_error(read_only(text, TRUE, FALSE), msg_fraction, fixed = TRUE)
    expect_error(read_only(text, TRUE, TRUE), msg_fraction_or_blank,
                 fixed = TRUE)
    expect_identical(read_only(text, FALSE, FALSE), NA_integer_)
  }
  bad_with <- c("2024-01-01.5", "2024-01-01.0", "2024-1-01", "2024/01/01",
                " 2024-01-01", "2024-01-1", "2024-01-01 ", "2024+01-01",
                latin1)
  for (text in bad_with) {
    expect_error(read_with(text, 0, TRUE, FALSE), msg_date, fixed = TRUE)
    expect_error(read_with(text, 0, TRUE, TRUE), msg_date_or_blank,
                 fixed = TRUE)
    expect_identical(read_with(text, 0, FALSE, TRUE), NA_integer_)
  }
  # The first bad element of a long vector stops the call.
  texts <- rep("2024-01-01", 1000)
  texts[700] <- "2024-01-01."
  expect_error(read_only(texts, TRUE, FALSE), msg_fraction, fixed = TRUE)
  expect_identical(which(is.na(read_only(texts, FALSE, FALSE))), 700L)
})

test_that("well-formed text with bad fields gives the constructor's message", {
  cases <- list(
    list("2024-13-01", msg_month), list("2024-00-01", msg_month),
    list("20x4-01-01", msg_year), list("0999-12-31", msg_year),
    list("2024-02-30", msg_day_high), list("2023-02-29", msg_day_high),
    list("2024-01-00", msg_day_low), list("2024-01-x1", msg_day_low),
    # Ten bytes whose day field holds a control or a non-ASCII byte.
    list("2024-01-\t1", msg_day_low), list("2024-01-\u00e9", msg_day_low)
  )
  for (case in cases) {
    text <- case[[1]]
    for (blank_is_NA in c(FALSE, TRUE)) {
      expect_error(read_only(text, TRUE, blank_is_NA), case[[2]], fixed = TRUE)
      expect_error(read_with(text, 0, TRUE, blank_is_NA), case[[2]],
                   fixed = TRUE)
    }
    expect_identical(read_only(text, FALSE, FALSE), NA_integer_)
    expect_identical(read_with(text, 0, FALSE, FALSE), NA_integer_)
  }
  expect_error(read_only("3000-01-01.5", TRUE, FALSE), msg_year, fixed = TRUE)
  expect_error(read_with("3000-01-01", 0.5, TRUE, FALSE), msg_year,
               fixed = TRUE)
  expect_error(read_with("2024-01-01", 1.5, TRUE, FALSE), msg_fraction_range,
               fixed = TRUE)
  expect_error(read_with("2024-01-01", NaN, TRUE, FALSE), msg_fraction_range,
               fixed = TRUE)
  expect_identical(read_with("2024-01-01", NaN, FALSE, FALSE), NA_integer_)
})

test_that("strings in other encodings are read as their UTF-8 bytes", {
  # Latin-1 strings are translated on R's transient stack, element by
  # element of a long vector.
  texts <- rep(c("2024-01-01", "2024-01-0\xe9", "2024-01-01.\xe9"), 500)
  Encoding(texts) <- "latin1"
  expect_identical(read_only(texts, FALSE, FALSE),
                   rep(c(k2024, NA, NA), 500))
  expect_identical(read_with(texts, 0, FALSE, FALSE),
                   rep(c(k2024, NA, NA), 500))
})

test_that("strings marked as bytes are read as their bytes", {
  # R refuses to translate "bytes" strings; they must still read as text.
  bytes <- c("2024-01-01", "2024-01-0\xe9", "2024-01-01.\xe9")
  Encoding(bytes) <- "bytes"
  expect_identical(read_only(bytes, FALSE, FALSE), c(k2024, NA, NA))
  expect_error(read_only(bytes[2], TRUE, FALSE), msg_day_low, fixed = TRUE)
  expect_error(read_only(bytes[3], TRUE, FALSE), msg_fraction, fixed = TRUE)
  expect_error(read_with(bytes[3], 0, TRUE, FALSE), msg_date, fixed = TRUE)
})

test_that("blank text is decided by blank_is_NA alone", {
  for (strict in c(TRUE, FALSE)) {
    expect_error(read_only("", strict, FALSE), msg_blank, fixed = TRUE)
    expect_error(read_with("", 0, strict, FALSE), msg_blank, fixed = TRUE)
    expect_identical(read_only("", strict, TRUE), NA_integer_)
    expect_identical(read_with("", 0, strict, TRUE), NA_integer_)
  }
  texts <- rep(c("2024-01-01", "", NA), 300)
  expect_identical(read_only(texts, TRUE, TRUE), rep(c(k2024, NA, NA), 300))
  expect_error(read_only(texts, FALSE, FALSE), msg_blank, fixed = TRUE)
})

test_that("an NA day fraction gives NA before the text is looked at", {
  expect_identical(read_with(c("2024-01-01", "", "bad", NA), NA_real_, TRUE, FALSE),
                   rep(NA_integer_, 4))
  expect_identical(read_with(c("", "bad"), c(NA_real_, NA_real_), TRUE, FALSE),
                   c(NA_integer_, NA_integer_))
})

test_that("kronelFromRStringAndDayFraction recycles text and fractions", {
  expect_identical(read_with(character(), 0.5, TRUE, FALSE), integer())
  expect_identical(read_with(character(), numeric(), TRUE, FALSE), integer())
  expect_error(read_with("2024-01-01", numeric(), TRUE, FALSE),
               paste("If one of the character vector and `day_fraction` has",
                     "a non-zero length then both must."), fixed = TRUE)
  expect_error(read_with(c("2024-01-01", "2024-01-02"), c(0, 0.5, 0.25), TRUE,
                         FALSE),
               paste("Lengths of the character vector and `day_fraction`",
                     "must be multiples of each other."), fixed = TRUE)
  texts <- c("2024-01-01", "2024-01-02")
  expect_identical(read_with(texts, c(0, 0.5, 0.25, 1), TRUE, FALSE),
                   k2024 + c(0L, 2190L, 365L, 2920L))
  # A long text vector against a long fraction vector.
  fr <- rep(c(0, 0.5), 600)
  expect_identical(read_with("2024-01-01", fr, TRUE, FALSE),
                   rep(k2024 + c(0L, 730L), 600))
})
