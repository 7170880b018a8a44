test_that("layouts write what base R writes for the same day and time", {
  set.seed(401)
  x <- random_kronels(3000)
  layout <- "%Y %y %m %d %e %j %a %A %b %h %B %u %w %% %F"
  expect_identical(format(x, layout), format(as.Date(x), layout))
  # The time of day is the wall-clock time of the start of the tick.
  expect_identical(format(x, "%H:%M:%S %T %R"),
                   format(as.POSIXct(x, tz = "UTC"), "%H:%M:%S %T %R"))
  expect_identical(format(x, "%F.%f"), format(x, with_fraction = TRUE))
})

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
         "Can't convert `x[2]` (\"2024-02-01\"): the text does not match the layout \"%d/%m/%Y\"."),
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

test_that("layouts with unknown conversions or no year are refused", {
  x <- as_kronel("2024-01-01")
  expect_error(format(x, "%Y %Q"), "`format` has an unknown conversion \"%Q\"", fixed = TRUE)
  expect_error(format(x, "100%"), "`format` has an unknown conversion \"%\"", fixed = TRUE)
  expect_error(format(x, c("%Y", "%m")), "`format` must be a single string.", fixed = TRUE)
  expect_error(as_kronel("03-01", format = "%m-%d"), "`format` must hold a year", fixed = TRUE)
  expect_error(as_kronel("2024 06:00", format = "%Y %H:%M", day_fraction = 0.5),
               "Give the time of day either in the text", fixed = TRUE)
  expect_error(format(x, "%Y", with_fraction = TRUE), "`with_fraction` applies to kronel's own",
               fixed = TRUE)
})

test_that("empty and very long layouts write as format.Date() would", {
  x <- as_kronel(c("2024-05-17.3", "1999-12-31", NA))
  expect_identical(format(x, format = ""), format(x))
  # Far beyond sprintf()'s 100 arguments and 8192-byte template.
  short <- "%Y-%m-%d %% %H:%M|"
  long <- format(x, format = strrep(short, 500))
  expect_identical(long, ifelse(is.na(x), NA, strrep(format(x, format = short), 500)))
  expect_identical(nchar(long[1]), 500L * nchar(format(x[1], format = short)))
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

test_that("format() decides on fractions from all dates and refuses unknown arguments", {
  x <- c(as_kronel(rep("2024-01-01", 100)), as_kronel("2024-01-01.5"))
  expect_identical(format(x)[101], "2024-01-01.5")
  expect_identical(format(x[1:100])[1], "2024-01-01")
  # A value written behind the methods' backs is missing, not a fraction.
  y <- kronel:::new_kronel(c(rep(1081544640L, 70), 5L))
  expect_identical(format(y)[c(1, 71)], c("2024-01-01", NA))
  expect_identical(format(x[0]), character())
  expect_error(format(x, digits = 3), "Unexpected argument `digits`", fixed = TRUE)
  expect_error(format(x, "%Y", NULL, 3), "Unexpected unnamed argument", fixed = TRUE)
  expect_error(as.character(x, nsmall = 2), "Unexpected argument `nsmall`", fixed = TRUE)
  # Base R's data-frame printing passes its own arguments to every column.
  df <- data.frame(when = x[100:101])
  expect_output(print(df, digits = 3), "2024-01-01.5", fixed = TRUE)
  expect_identical(as.character(format(df)$when), c("2024-01-01.0", "2024-01-01.5"))
})

test_that("month and weekday names follow the session's language", {
  old <- Sys.getlocale("LC_TIME")
  on.exit(Sys.setlocale("LC_TIME", old), add = TRUE)
  skip_if(identical(suppressWarnings(Sys.setlocale("LC_TIME", "fr_FR.UTF-8")), ""),
          "no French locale here")
  x <- as_kronel("2024-02-01")
  expect_identical(format(x, "%A %d %B"), format(as.Date(x), "%A %d %B"))
  expect_identical(as_kronel(format(x, "%A %d %B %Y"), format = "%A %d %B %Y"), x)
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

test_that("every minute of every day round-trips through clock time text and POSIXct", {
  for (day in c("2023-03-15", "2024-03-15", "2024-12-31", "2100-02-28")) {
    t <- as.POSIXct(day, tz = "UTC") + (0:1439) * 60
    text <- format(t, "%Y-%m-%d %H:%M")
    k <- as_kronel(text, format = "%Y-%m-%d %H:%M")
    expect_identical(anyDuplicated(raw_data(k)), 0L, info = day)
    expect_identical(format(k, "%Y-%m-%d %H:%M"), text, info = day)
    expect_identical(format(k, "%T"), format(t, "%H:%M:00"), info = day)
    expect_identical(as.POSIXct(k), t, info = day)
    expect_identical(as_kronel(t), k, info = day)
    expect_identical(as_kronel(text), k, info = day)
  }
  # Seconds are read to the nearest tick and not written back.
  s <- as_kronel("2024-03-15 06:30:20", format = "%F %T")
  expect_identical(s, as_kronel(as.POSIXct("2024-03-15 06:30:20", tz = "UTC")))
  expect_identical(format(s, "%S"), "00")
})

test_that("ISO 8601 date-times read by default, an offset moving the instant", {
  skip_without_peer("lubridate")
  set.seed(403)
  t <- .POSIXct(round(runif(3000, -20e6, 25e6)) * 60, tz = "UTC")
  offsets <- sample(c(-300, 0, 60, 330, 545), 3000, replace = TRUE)
  sign <- ifelse(offsets < 0, "-", "+")
  zone <- sprintf("%s%02d:%02d", sign, abs(offsets) %/% 60, abs(offsets) %% 60)
  text <- paste0(format(t + offsets * 60, "%Y-%m-%dT%H:%M:%S"), zone)
  expect_identical(as_kronel(text), as_kronel(t))
  expect_identical(as_kronel(text), as_kronel(lubridate::ymd_hms(text)))
  cases <- c("2024-03-01 06:30" = "2024-03-01 06:30", "2024-03-01T06:30Z" = "2024-03-01 06:30",
             "2024-03-01T06:30:00.5+0100" = "2024-03-01 05:30", "2024-12-31T22:00-05" = "2025-01-01 03:00",
             "2024-03-01T06:30:59.9" = "2024-03-01 06:31")
  expect_identical(format(as_kronel(names(cases)), "%F %R"), unname(cases))
  bad <- c("2024-03-01 24:00", "2024-02-30 10:00", "2024-03-01T10:00+2400", "2024-03-01 6:30")
  expect_identical(as_kronel(bad, strict = FALSE), as_kronel(rep(NA, 4)))
  expect_error(as_kronel(c("2024-03-01 06:30", "2024-02-30 10:00")), "Can't convert `x[2]`", fixed = TRUE)
  expect_identical(as_kronel(c("", "2024-03-01 06:30"), blank_is_NA = TRUE)[1], as_kronel(NA))
})

test_that("layouts are tried in turn, and the default reader points to one", {
  x <- as_kronel(c("31/12/2024", "2024-12-30", NA, "30.12.2024"), format = c("%d/%m/%Y", "%F", "%d.%m.%Y"))
  expect_identical(format(x), c("2024-12-31", "2024-12-30", NA, "2024-12-30"))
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
  expect_identical(as_kronel(c(20081028L, NA, 19991231L), format = "%Y%m%d"),
                   as_kronel(c("2008-10-28", NA, "1999-12-31")))
  expect_identical(as_kronel(20081028, format = "%Y%m%d"), as_kronel("2008-10-28"))
  expect_error(as_kronel(20081028L), "`from_decimal_year(x)`", fixed = TRUE)
})

test_that("as.character() writes each element on its own; clock time is an option", {
  x <- as_kronel(c(a = "2024-01-15", b = "2024-03-01.0418", c = NA))
  expect_identical(as.character(x), c(a = "2024-01-15", b = "2024-03-01.0418", c = NA))
  expect_identical(as.character(x[1]), as.character(x)[1])
  expect_identical(format(x), c(a = "2024-01-15.0", b = "2024-03-01.0418", c = NA))
  old <- options(kronel.clock_time = TRUE)
  on.exit(options(old))
  expect_identical(format(x), c(a = "2024-01-15 00:00", b = "2024-03-01 01:00", c = NA))
  expect_identical(as.character(x), c(a = "2024-01-15", b = "2024-03-01 01:00", c = NA))
  expect_identical(as_kronel(as.character(x)), x)
  expect_identical(format(x, with_fraction = TRUE)[["b"]], "2024-03-01.0418")
  expect_output(print(x[2]), "2024-03-01 01:00", fixed = TRUE)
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
  expect_identical(as_kronel("2024-03-01 10:00:05.75", format = "%F %H:%M:%OS"),
                   as_kronel(as.POSIXct("2024-03-01 10:00:05.75", tz = "UTC")))
  expect_error(format(as_kronel("2024-03-01"), "%z"), "A kronel keeps no time zone", fixed = TRUE)
  expect_error(as_kronel("2024-03-01 13:00 PM", format = "%F %I:%M %p"), "not a time on a clock", fixed = TRUE)
  expect_true(is.na(as_kronel("2024-03-01 10:00 +2400", format = "%F %R %z", strict = FALSE)))
})

test_that("long text with repeats reads as lubridate reads it, failures named where they are", {
  skip_without_peer("lubridate")
  set.seed(405)
  t <- .POSIXct(round(runif(300, -30e9, 30e9)), tz = "UTC")
  picks <- sample(300, 20000, replace = TRUE)
  for (layout in c("%d/%m/%Y %H:%M:%S", "%Y-%m-%d %H:%M:%S", "%Y%m%d", "%m/%d/%y %H:%M")) {
    # The ISO date-times by the default reader, the others with their layout.
    reader <- function(x, ...) {
      if (startsWith(layout, "%Y-")) as_kronel(x, ...) else as_kronel(x, format = layout, ...)
    }
    text <- format(t, layout)[picks]
    text[c(5, 19000)] <- c(NA, "2024-02-30 10:00:00")
    read <- reader(text, strict = FALSE)
    expect_identical(read, as_kronel(lubridate::fast_strptime(text, layout, tz = "UTC")), info = layout)
    # The same texts read a thousand at a time, without the shortcut.
    parts <- split(text, (seq_along(text) - 1L) %/% 1000L)
    expect_identical(read, do.call(c, unname(lapply(parts, reader, strict = FALSE))), info = layout)
    text[c(7000, 15000)] <- c(format(t[1], "%d/%m/%Y 24:00:00"), "")
    # A layout reader names a blank text first; the default reader names
    # the first text it cannot read.
    first <- if (startsWith(layout, "%Y-")) "`x[7000]`" else "`x[15000]` (\"\"): Blank"
    expect_error(reader(text), first, fixed = TRUE)
    expect_error(reader(text, blank_is_NA = TRUE), "Can't convert `x[7000]`", fixed = TRUE)
  }
})

test_that("an ISO date with clock fields reads as the general layout reader reads it", {
  set.seed(406)
  t <- .POSIXct(round(runif(3000, -30610224000, 32503680000)), tz = "UTC")
  odd <- c(NA, "", "2024-02-30 10:00:00", "2023-02-29 10:00", "2024-01-01 24:00:00",
           "2024-01-01 10:60:00", "2024-1-01 10:00:00", " 2024-01-01 10:00:00",
           "2024-01-01 10:00:00 ", "3000-01-01 00:00:00", "3000-01-01 00:01:00",
           "0999-12-31 23:59:59", "2024-01-0\u00e9 10:00:00", "+024-01-01 10:00:00")
  general <- getFromNamespace("read_layout_fully", "kronel")
  check <- getFromNamespace("check_layout", "kronel")
  for (layout in c("%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M", "%Y-%m-%d %H",
                   "%Y-%m-%d_%H%M%S", "%Y-%m-%d %S:%M:%H UTC", "%Y-%m-%d %%%H")) {
    text <- c(format(t, layout), odd)
    expect_identical(unclass(as_kronel(text, format = layout, strict = FALSE, blank_is_NA = TRUE)),
                     general(text, check(layout), NULL, FALSE, TRUE), info = layout)
  }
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
