# Writing dates as text: kronel's own text, with or without fractions, and layouts.

test_that("format() writes fractions when some element has one", {
  x <- as_kronel(c(a = "2024-01-01", b = "2024-03-01.25", c = NA))
  expect_identical(format(x), c(a = "2024-01-01.0", b = "2024-03-01.25", c = NA))
  expect_identical(format(x[1]), c(a = "2024-01-01"))
  expect_identical(format(x[1], with_fraction = TRUE), c(a = "2024-01-01.0"))
  expect_identical(as.character(x, with_fraction = FALSE),
                   c(a = "2024-01-01", b = "2024-03-01", c = NA))
  expect_error(format(x, with_fraction = "yes"), "`with_fraction` must be TRUE or FALSE.",
               fixed = TRUE)
  expect_output(print(unname(x)), "2024-01-01.0  2024-03-01.25 <NA>", fixed = TRUE)
  expect_output(print(kronel:::new_kronel()), "<kronel[0]>", fixed = TRUE)
})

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

test_that("empty and very long layouts write as format.Date() would", {
  x <- as_kronel(c("2024-05-17.3", "1999-12-31", NA))
  expect_identical(format(x, format = ""), format(x))
  # Far beyond sprintf()'s 100 arguments and 8192-byte template.
  short <- "%Y-%m-%d %% %H:%M|"
  long <- format(x, format = strrep(short, 500))
  expect_identical(long, ifelse(is.na(x), NA, strrep(format(x, format = short), 500)))
  expect_identical(nchar(long[1]), 500L * nchar(format(x[1], format = short)))
})

test_that("format() decides on fractions from all dates and refuses unknown arguments", {
  x <- c(as_kronel(rep("2024-01-01", 100)), as_kronel("2024-01-01.5"))
  expect_identical(format(x)[101], "2024-01-01.5")
  expect_identical(format(x[1:100])[1], "2024-01-01")
  # A value written behind the methods' backs is missing, not a fraction.
  y <- kronel:::new_kronel(c(rep(1081544640L, 70), 5L))
  expect_identical(format(y)[c(1, 71)], c("2024-01-01", NA))
  expect_identical(format(x[0]), character())
  expect_error(format(x, digist = 3), "Unexpected argument `digist`", fixed = TRUE)
  expect_error(format(x, "%Y", NULL, 3), "Unexpected unnamed argument", fixed = TRUE)
  expect_error(as.character(x, nsmal = 2), "Unexpected argument `nsmal`", fixed = TRUE)
  # Base R's data-frame printing passes its own arguments to every column.
  df <- data.frame(when = x[100:101])
  expect_output(print(df, digits = 3), "2024-01-01.5", fixed = TRUE)
  expect_identical(as.character(format(df)$when), c("2024-01-01.0", "2024-01-01.5"))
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
