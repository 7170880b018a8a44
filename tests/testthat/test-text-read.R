# Reading date text: kronel's own text, layouts, several layouts in turn,
# factors and numbers, and errors that name the element at fault.

test_that("layouts read back what they write", {
  set.seed(402)
  x <- random_kronels(3000)
  expect_identical(as_kronel(format(x, "%F.%f"), format = "%F.%f"), x)
  expect_identical(as_kronel(format(x, "%f|%d %B %Y"), format = "%f|%d %B %Y"), x)
  day <- with_day_fraction(x, 0)
  for (layout in c("%d/%m/%Y", "%Y%j", "%A %e %b %Y", "%m-%d-%y %a")) {
    text <- format(x, layout)
    years <- if (grepl("%y", layout)) get_year(x) %in% 1969:2068 else TRUE
    expect_identical(as_kronel(text[years], format = layout), day[years], info = layout)
  }
  # Times to the nearest tick, as for POSIXct input.
  t <- as.POSIXct(x[-2], tz = "UTC")
  expect_identical(as_kronel(format(t, "%Y-%m-%d %H:%M:%S"), format = "%F %T"),
                   as_kronel(trunc(t, "secs") |> as.POSIXct(), tz = "UTC"))
})

test_that("layouts read white space, names and two-digit years as strptime does", {
  expect_identical(
    format(as_kronel(c("1 MARCH  2024", "1march2024", "29 Feb 2024"), format = "%d %B %Y",
                     strict = FALSE)),
    c("2024-03-01", "2024-03-01", NA)
  )
  expect_identical(format(as_kronel(c("01/06/69", "01/06/68"), format = "%d/%m/%y")),
                   c("1969-06-01", "2068-06-01"))
  # A year alone is its first day; weekday names are read and not checked.
  expect_identical(format(as_kronel(c("2024", "1999"), format = "%Y")), c("2024-01-01", "1999-01-01"))
  expect_identical(format(as_kronel("Friday 2024-03-01 12:00", format = "%A %F %R")), "2024-03-01.5")
  expect_identical(format(as_kronel("2024-03-01 [1]", format = "%F [%u]")), "2024-03-01")
  expect_identical(format(as_kronel(c("2024 100%", NA), format = "%Y %j%%")), c("2024-04-09", NA))
  expect_identical(format(as_kronel("2024-01-01", format = "%F", day_fraction = 0.25)), "2024-01-01.25")
})

test_that("a strict layout reader names the first text it cannot read", {
  cases <- list(
    list(c("01/02/2024", "2024-02-01"), "%d/%m/%Y",
         paste("Can't convert `x[2]` (\"2024-02-01\"): the text does not match the layout \"%d/%m/%Y\":",
               "where the layout has \"/\", the text has \"24-02-01\" (after \"20\").")),
    list(c("2024-01-01"), "%Y-%m-%d %H",
         paste("Can't convert `x[1]` (\"2024-01-01\"): the text does not match the layout \"%Y-%m-%d %H\":",
               "where the layout has \"%H\", the text has nothing (after \"2024-01-01\").")),
    list(c("2024-01-01T10"), "%F",
         paste("Can't convert `x[1]` (\"2024-01-01T10\"): the text does not match the layout \"%F\":",
               "the text goes on after the layout ends: \"T10\" is left over.")),
    list(c("01 Brumaire 2024"), "%d %B %Y",
         "where the layout has \"%B\", the text has \"Brumaire 2024\" (after \"01 \")."),
    list(c("31/02/2024"), "%d/%m/%Y",
         "Can't convert `x[1]` (\"31/02/2024\"): `day` must be 1 to M, where M is the number of days in the month."),
    list(c(NA, "2024-01-01 24:00"), "%F %R",
         "Can't convert `x[2]` (\"2024-01-01 24:00\"): the time of day is not a time on a clock"),
    list(c("2023-366"), "%Y-%j", "Can't convert `x[1]` (\"2023-366\"): the day of the year does not exist in that year."),
    list(c("2024-01-01", ""), "%F",
         "Can't convert `x[2]` (\"\"): Blank kronel text (and blank_is_NA is FALSE).")
  )
  for (case in cases) {
    expect_error(as_kronel(case[[1]], format = case[[2]]), case[[3]], fixed = TRUE, info = case[[2]])
    if (any(case[[1]] != "", na.rm = TRUE) && all(case[[1]] != "", na.rm = TRUE)) {
      expect_true(is.na(as_kronel(case[[1]], format = case[[2]], strict = FALSE)[length(case[[1]])]))
    }
  }
  expect_identical(format(as_kronel(c("", "2024"), format = "%Y", blank_is_NA = TRUE)),
                   c(NA, "2024-01-01"))
})

test_that("an empty layout reads the default text; very long ones are refused", {
  text <- c("2024-05-17.3", "1999-12-31", NA)
  expect_identical(as_kronel(text, format = ""), as_kronel(text))
  expect_error(as_kronel(text, format = c("", "%d/%m/%Y")),
               "`format` holds an empty layout; leave `format` out to read the default text.",
               fixed = TRUE)
  padded <- paste0(strrep("x", 4088), "%Y-%m-%d")
  expect_identical(as_kronel(paste0(strrep("x", 4088), "2024-05-17"), format = padded),
                   as_kronel("2024-05-17"))
  expect_error(as_kronel(text, format = paste0("x", padded)),
               "`format` is too long to read with: a layout has at most 4096 bytes.",
               fixed = TRUE)
})

test_that("the own date text reader names the first text it cannot read", {
  cases <- list(
    list(list(c("2024-01-01", "2024-13-01", "2024-02-30")),
         "Can't convert `x[2]` (\"2024-13-01\"): `month` must be 1 to 12 inclusive."),
    list(list(c(NA, "2024-02-30")),
         "Can't convert `x[2]` (\"2024-02-30\"): `day` must be 1 to M, where M is the number of days in the month."),
    list(list(c("2024-01-01", "2024-1-1"), day_fraction = c(NA, 0.5)),
         "Can't convert `x[2]` (\"2024-1-1\"): Invalid kronel text. Should be \"YYYY-MM-DD\" (no fractional part)."),
    list(list(c("2024-01-01", ""), strict = FALSE),
         "Can't convert `x[2]` (\"\"): Blank kronel text (and blank_is_NA is FALSE)."),
    list(list(c("", "x"), blank_is_NA = TRUE),
         "Can't convert `x[2]` (\"x\"): Invalid kronel text. Should be \"\" or \"YYYY-MM-DD[.F..]\"")
  )
  for (case in cases) {
    expect_error(do.call(as_kronel, case[[1]]), case[[2]], fixed = TRUE)
  }
  # Missing input and missing fractions are no failures.
  expect_identical(format(as_kronel(c("x", "2024-01-01"), day_fraction = c(NA, 0.5))),
                   c(NA, "2024-01-01.5"))
  expect_identical(format(as_kronel(c("2024-13-01", "2024-01-01"), strict = FALSE)),
                   c(NA, "2024-01-01"))
})

test_that("layouts are tried in turn, and the default reader points to one", {
  x <- as_kronel(c("31/12/2024", "2024-12-30", NA, "30.12.2024"), format = c("%d/%m/%Y", "%F", "%d.%m.%Y"))
  expect_identical(format(x), c("2024-12-31", "2024-12-30", NA, "2024-12-30"))
  # A field takes its own digits: no number is split between two fields, so
  # a text that does not fully match goes on to the next layout.
  x <- as_kronel(c("2024-01-15 10", "2024-01-15", "2024-1-15 3"), format = c("%Y-%m-%d %H", "%Y-%m-%d"))
  expect_identical(format(x, "%F %R"), c("2024-01-15 10:00", "2024-01-15 00:00", "2024-01-15 03:00"))
  expect_true(is.na(as_kronel("20240115", format = "%Y%m%d %H", strict = FALSE)))
  expect_error(as_kronel(c("31/12/2024", "2024.12.30"), format = c("%d/%m/%Y", "%F")),
               "Can't convert `x[2]` (\"2024.12.30\"): none of the layouts \"%d/%m/%Y\", \"%F\" reads it.",
               fixed = TRUE)
  expect_identical(as_kronel(c("31/12/2024", "x"), format = c("%d/%m/%Y", "%F"), strict = FALSE)[2], as_kronel(NA))
  expect_error(as_kronel(c("2024-01-01", "31/12/2024")), "The text reads with `format = \"%d/%m/%Y\"`.",
               fixed = TRUE)
  expect_error(as_kronel("12/11/2024"), "`format = \"%d/%m/%Y\"` (or \"%m/%d/%Y\")", fixed = TRUE)
  expect_error(as_kronel("someday"), "Invalid kronel text.", fixed = TRUE)
})

test_that("factors read their levels and numbers need a layout", {
  f <- factor(c(b = "2024-06-30", a = "2024-01-01", c = "2024-06-30", d = NA))
  expect_identical(as_kronel(f), as_kronel(c(b = "2024-06-30", a = "2024-01-01", c = "2024-06-30", d = NA)))
  # a level that no element uses is not read as a date of `x`
  unused <- factor("2024-01-01", levels = c("2024-01-01", "never"))
  expect_identical(as_kronel(unused), as_kronel("2024-01-01"))
  expect_identical(as_kronel(c(20081028L, NA, 19991231L), format = "%Y%m%d"),
                   as_kronel(c("2008-10-28", NA, "1999-12-31")))
  expect_identical(as_kronel(20081028, format = "%Y%m%d"), as_kronel("2008-10-28"))
  expect_error(as_kronel(20081028L), "`from_decimal_year(x)`", fixed = TRUE)
})

test_that("12-hour clocks, fractional seconds and offsets read as lubridate reads them", {
  skip_without_peer("lubridate")
  set.seed(404)
  t <- .POSIXct(round(runif(2000, -20e6, 25e6)) * 60, tz = "UTC")
  twelve <- format(t, "%d/%m/%Y %I:%M %p")
  expect_identical(as_kronel(twelve, format = "%d/%m/%Y %I:%M %p"),
                   as_kronel(lubridate::parse_date_time(twelve, "dmY IMp", tz = "UTC")))
  expect_identical(format(as_kronel(t), "%I:%M %p"), format(t, "%I:%M %p"))
  offsets <- sample(c(-300, 0, 60, 330), 2000, replace = TRUE)
  zone <- sprintf("%s%02d%02d", ifelse(offsets < 0, "-", "+"), abs(offsets) %/% 60, abs(offsets) %% 60)
  text <- paste(format(t + offsets * 60, "%Y-%m-%d %H:%M:%S"), zone)
  expect_identical(as_kronel(text, format = "%F %T %z"), as_kronel(t))
  expect_identical(as_kronel(text, format = "%F %T %z"),
                   as_kronel(lubridate::fast_strptime(text, "%Y-%m-%d %H:%M:%S %z", tz = "UTC")))
  expect_identical(format(as_kronel(c("2024-12-31 23:00 -02:00", "2024-03-01 00:30 Z"), format = "%F %R %Ez"), "%F %R"),
                   c("2025-01-01 01:00", "2024-03-01 00:30"))
  expect_identical(format(as_kronel(c("2024-03-01 10:00:59.75", "2024-03-01 10:00:60"),
                                   format = "%F %H:%M:%OS", strict = FALSE), "%R"),
                   c("10:00", NA))
  expect_error(format(as_kronel("2024-03-01"), "%z"), "A kronel keeps no time zone", fixed = TRUE)
  expect_error(as_kronel("2024-03-01 13:00 PM", format = "%F %I:%M %p"), "not a time on a clock", fixed = TRUE)
  expect_true(is.na(as_kronel("2024-03-01 10:00 +2400", format = "%F %R %z", strict = FALSE)))
})

test_that("invalid text and missing text read without R's own warnings", {
  expect_silent(x <- as_kronel(c("2024-01-01.5", NA), format = "%F.%f"))
  expect_identical(format(x), c("2024-01-01.5", NA))
  bad <- c("2024-01-01", "2024-01-01 10:0\xff", "\xff", NA)
  expect_silent(x <- as_kronel(bad, strict = FALSE))
  expect_identical(format(x), c("2024-01-01", NA, NA, NA))
  expect_silent(x <- as_kronel(rep(bad, 5000), format = "%F %R", strict = FALSE))
  expect_true(all(is.na(x)))
  expect_error(as_kronel(bad[2:3], format = "%F %R"),
               "Can't convert `x[1]` (\"2024-01-01 10:0\\xff\"): the text holds bytes that are no characters in its encoding. Give its encoding first, as in `iconv(x, from = \"latin1\", to = \"UTF-8\")`.",
               fixed = TRUE, class = "kronel_error_invalid_date")
})

test_that("text marked as bytes reads with layouts and as date-times", {
  x <- c("2024-01-01 10:00:0\xe9", "2024-01-01 10:00:00", "01/01/2024 10:00")
  Encoding(x) <- "bytes"
  expected <- as_kronel(c(NA, "2024-01-01 10:00:00", NA))
  expect_identical(as_kronel(x, strict = FALSE), expected)
  expect_identical(as_kronel(x, format = "%F %T", strict = FALSE), expected)
  # Long enough, and repeated enough, to be read once per distinct text.
  expect_identical(as_kronel(rep(x, 10000), format = "%F %T", strict = FALSE), rep(expected, 10000))
})

test_that("date text reads back exactly what format() writes", {
  set.seed(63)
  x <- random_kronels(5000)
  expect_identical(as_kronel(format(x, with_fraction = TRUE)), x)
  # Without fractions the text is the day, read back at day_fraction 0.
  expect_identical(as_kronel(format(x, with_fraction = FALSE)),
                   with_day_fraction(x, 0))
  # (3000-01-01 has no later instant: leave it out.)
  expect_identical(as_kronel(format(x[-2], with_fraction = FALSE), day_fraction = 0.5),
                   with_day_fraction(x[-2], 0.5))
})

test_that("as_kronel() reads text with the options of the readers", {
  expect_identical(raw_data(as_kronel(c("2024-01-01", NA, "2024-01-01.5"))),
                   c(1081544640L, NA, 1081545370L))
  expect_identical(raw_data(as_kronel(c("2024-01-01", "2024-01-02"),
                                      day_fraction = c(0.5, 0))),
                   c(1081545370L, 1081546100L))
  expect_identical(raw_data(as_kronel(c("", "2024-13-01"), blank_is_NA = TRUE,
                                      strict = FALSE)),
                   c(NA_integer_, NA_integer_))
  expect_identical(as_kronel(character()), kronel:::new_kronel())
  expect_error(as_kronel(""), "Blank kronel text (and blank_is_NA is FALSE).",
               fixed = TRUE)
  expect_error(as_kronel("2024-13-01"), "`month` must be 1 to 12 inclusive.",
               fixed = TRUE)
  expect_error(as_kronel("2024-01-01", blank_is_NA = "yes"),
               "`blank_is_NA` must be TRUE or FALSE.", fixed = TRUE)
  expect_error(as_kronel(c("2024-01-01", "2024-01-02"), day_fraction = c(0, 0.5, 1)),
               "Lengths of `x` (2) and `day_fraction` (3) must be equal, or 1.",
               fixed = TRUE)
  expect_error(as_kronel("2024-01-01", fraction = 0.5),
               "Unexpected argument `fraction`.", fixed = TRUE)
  expect_error(as_kronel(20240101), "give their layout, `as_kronel(x, format = \"%Y%m%d\")`",
               fixed = TRUE)
  expect_error(as_kronel(TRUE), paste0(
    "`x` of class <logical> cannot be converted to a kronel unless it holds only NA."),
    fixed = TRUE)
})

# Seconds are checked and dropped: every reader gives the tick of the minute
# the text shows, the tick kronel_from_day_minutes() gives, whatever the
# digits after the second.
test_that("the readers agree on date-times with seconds and their fractions", {
  set.seed(407)
  n <- 1e5
  days <- sample(as.integer(as.Date("1000-01-01")):as.integer(as.Date("2999-12-31")), n, TRUE)
  minute <- sample(0:1439, n, TRUE)
  n_digits <- sample(0:6, n, TRUE)
  fraction <- substr(sprintf(".%06d", sample(0:999999, n, TRUE)), 1L, n_digits + (n_digits > 0L))
  clock <- sprintf("%02d:%02d:%02d%s", minute %/% 60L, minute %% 60L, sample(0:59, n, TRUE), fraction)
  date <- format(structure(days, class = "Date"))
  text <- paste(date, clock)
  gone <- sample(n, 100)
  text[gone] <- NA
  expected <- getFromNamespace("kronel_from_day_minutes", "kronel")(days, minute)
  expected[gone] <- NA
  read <- function(...) vctrs::vec_data(as_kronel(...))
  expect_identical(read(text), expected)
  expect_identical(read(sub(" ", "T", text)), expected)
  expect_identical(read(ifelse(is.na(text), NA, paste0(text, "Z"))), expected)
  expect_identical(read(text, format = "%Y-%m-%d %H:%M:%OS"), expected)
  expect_identical(read(text, format = c("%F %T", "%F %R", "%F %H:%M:%OS")), expected)
  whole <- n_digits == 0L
  expect_identical(read(text[whole], format = "%F %T"), expected[whole])
  european <- paste(format(structure(days, class = "Date"), "%d/%m/%Y"), clock)
  european[gone] <- NA
  expect_identical(read(european[whole], format = "%d/%m/%Y %H:%M:%S"), expected[whole])
  instants <- days * 86400 + minute * 60
  instants[gone] <- NA
  expect_identical(read(.POSIXct(instants, tz = "UTC")), expected)
})
