# Layouts: the conversions that are known, and names in the session's language.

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

test_that("month and weekday names follow the session's language", {
  old <- Sys.getlocale("LC_TIME")
  on.exit(Sys.setlocale("LC_TIME", old), add = TRUE)
  skip_if(identical(suppressWarnings(Sys.setlocale("LC_TIME", "fr_FR.UTF-8")), ""),
          "no French locale here")
  x <- as_kronel("2024-02-01")
  expect_identical(format(x, "%A %d %B"), format(as.Date(x), "%A %d %B"))
  expect_identical(as_kronel(format(x, "%A %d %B %Y"), format = "%A %d %B %Y"), x)
})
