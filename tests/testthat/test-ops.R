# Operators between the kronel classes and base R's dates, clock times,
# durations, numbers and text. Before R 4.3, R's dispatch does not reach
# kronel's method when the other side is a Date, POSIXct or difftime, so
# those cases call the method as later versions do.

ops <- kronel:::kronel_ops

test_that("dates compare with Date values as instants, like base R's Dates", {
  set.seed(111)
  days <- as.Date("1000-01-01") + sample(0:730484, 4000, replace = TRUE)
  other <- c(days[1:50], as.Date("1000-01-01") + sample(0:730484, 3950, replace = TRUE))
  x <- as_kronel(days)
  for (op in c("==", "!=", "<", "<=", ">", ">=")) {
    base <- get(op)(days, other)
    expect_identical(ops(op, x, other), base, info = op)
    expect_identical(ops(op, other, x), get(op)(other, days), info = op)
    # Date text reaches the method through R's own dispatch.
    expect_identical(get(op)(x, format(other)), base, info = op)
  }
  # A time of day is later than the start of that day.
  noon <- as_kronel("2020-01-01.5")
  expect_identical(ops(">", noon, as.Date("2020-01-01")), TRUE)
  expect_identical(ops("==", noon, as.POSIXct("2020-01-01 12:00", tz = "UTC")), TRUE)
  expect_identical(noon > c("2020-01-01", "2020-01-01.75", NA), c(TRUE, FALSE, NA))
  expect_identical(noon == NA, NA)
})

test_that("the other side of a comparison is read strictly, or refused", {
  x <- as_kronel(c("2020-01-01", "2021-01-01"))
  expect_error(x < "2020-13-01", "`month` must be 1 to 12 inclusive.", fixed = TRUE)
  expect_error(ops("<", x, as.Date("3001-01-01")), "outside valid `kronel` interval",
               fixed = TRUE)
  expect_error(x < c("2020-01-01", "2020-01-01", "2020-01-01"),
               "Lengths of the left operand (2) and the right operand (3) must be equal, or 1.",
               fixed = TRUE)
  expect_snapshot(error = TRUE, {
    x < spanel(1)
    x == 20200101
    spanel(1) > 1
    spanel(1) == x
  })
})

test_that("arithmetic with base R's dates, clock times and numbers says what to write", {
  x <- as_kronel("2024-01-01")
  d <- as.Date("2024-01-01")
  t <- as.POSIXct("2024-01-01 12:00", tz = "UTC")
  days <- as.difftime(1, units = "days")
  expect_snapshot(error = TRUE, {
    x + 1
    1L - x
    x * 2
    spanel(1) + 1
    ops("-", x, d)
    ops("-", t, x)
    ops("+", x, d)
    ops("+", d, spanel(1))
    ops("-", t, spanel(1))
    ops("+", x, days)
    ops("+", spanel(1), days)
  })
  # What the messages suggest works.
  expect_identical(x - as_kronel(d), spanel(0))
  expect_identical(as_kronel(d) + spanel(1), as_kronel("2025-01-01"))
  expect_identical(as_kronel(as.POSIXct(x, tz = "UTC") + days), as_kronel("2024-01-02"))
})

test_that("kronel's methods decide against base R's classes from R 4.3", {
  skip_if(getRversion() < "4.3.0")
  x <- as_kronel(c("1999-06-01", "2021-01-01"))
  expect_identical(x > as.Date("2020-01-01"), c(FALSE, TRUE))
  expect_identical(as.Date("2020-01-01") < x, c(FALSE, TRUE))
  expect_error(as.Date("2024-01-01") + spanel(1), "as_kronel(x) + spanel(1)", fixed = TRUE)
  expect_error(x + as.difftime(1, units = "days"), "is not permitted", fixed = TRUE)
})

test_that("dates, durations and intervals are not numbers", {
  x <- as_kronel("2024-01-01")
  expect_false(is.numeric(x))
  expect_false(is.numeric(spanel(1)))
  expect_false(is.numeric(kronel_interval(x, x + spanel(1))))
})
