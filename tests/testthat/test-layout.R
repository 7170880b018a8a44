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
