# Base R's date generics and calendar counts on kronels, with base R's Date
# and POSIXct (and lubridate) as oracles.

test_that("weekdays(), months(), quarters() and julian() agree with Date", {
  x <- recent_kronels(300, 2)
  d <- as.Date(x)
  expect_identical(weekdays(x), weekdays(d))
  expect_identical(weekdays(x, TRUE), weekdays(d, TRUE))
  expect_identical(months(x), months(d))
  q <- quarters(d)
  q[is.na(d)] <- NA
  expect_identical(quarters(x), q)
  j <- julian(x)
  expect_equal(as.vector(j), as.vector(julian(d)) + get_day_fraction(x))
  expect_identical(attr(j, "origin"), as_kronel("1970-01-01"))
  expect_equal(as.vector(julian(x, origin = as_kronel("2000-01-01.5"))),
               as.vector(j) - 10957.5)
})

test_that("calendar counts agree with lubridate", {
  skip_without_peer("lubridate")
  x <- recent_kronels(400, 3)
  d <- as.Date(x)
  expect_identical(get_days_in_month(x), unname(lubridate::days_in_month(d)))
  expect_identical(get_iso_week(x), as.integer(lubridate::isoweek(d)))
  expect_identical(get_iso_year(x), as.integer(lubridate::isoyear(d)))
  for (start in c(1L, 4L, 7L, 10L, 12L)) {
    expect_identical(get_fiscal_quarter(x, start),
                     as.integer(lubridate::quarter(d, fiscal_start = start)))
  }
  expect_error(get_fiscal_quarter(x, 13), "`fiscal_start` must be a month")
  # ISO weeks at the turn of the year.
  edges <- as_kronel(c("2020-12-31", "2021-01-03", "2021-01-04", "2024-12-30", "2026-01-01"))
  expect_identical(get_iso_week(edges), c(53L, 53L, 1L, 1L, 1L))
  expect_identical(get_iso_year(edges), c(2020L, 2020L, 2021L, 2025L, 2026L))
})

test_that("cut() by calendar units is cut.Date() of the days", {
  x <- recent_kronels(200, 4)
  d <- as.Date(x)
  for (unit in c("day", "week", "month", "2 months", "quarter", "year")) {
    expect_identical(cut(x, unit), cut(d, unit), label = unit)
  }
  expect_identical(cut(x, "week", start.on.monday = FALSE),
                   cut(d, "week", start.on.monday = FALSE))
  # A number of cells: equal spans from the first date, labelled by starts.
  y <- as_kronel(c("2024-01-01", "2024-01-02.5", "2024-01-04", NA))
  cells <- cut(y, 2)
  expect_identical(as.integer(cells), c(1L, 1L, 2L, NA))
  expect_identical(levels(cells), format(as_kronel(c("2024-01-01", "2024-01-02.5"))))
  br <- as_kronel(c("2024-01-01", "2024-01-03", "2024-02-01"))
  expect_identical(as.integer(cut(y, br)), c(1L, 1L, 2L, NA))
  expect_identical(levels(cut(y, br)), c("2024-01-01", "2024-01-03"))
  expect_error(cut(y, list()), "`breaks` must be a calendar unit")
  # Every cell at least a tick wide: 3 days are 4381 ticks.
  expect_length(levels(cut(y, 4381)), 4381L)
  for (cells in c(0, 2.5, 4382, 1e300, Inf)) {
    expect_error(cut(y, cells), "must be a whole number from 1 to 4381, the number of ticks that `x` spans.",
                 fixed = TRUE)
  }
})

test_that("trunc() and round() take base R's units or point to kronel_floor()", {
  x <- recent_kronels(100, 5)
  for (u in c("days", "weeks", "months", "quarters", "years")) {
    unit <- sub("s$", "", u)
    expect_identical(trunc(x, units = u), kronel_floor(x, unit), label = u)
    expect_identical(round(x, u), kronel_round(x, unit), label = u)
    expect_identical(round(x, digits = unit), kronel_round(x, unit), label = u)
  }
  expect_identical(trunc(x), kronel_floor(x, "day"))
  expect_identical(round(x), kronel_round(x, "day"))
  expect_identical(as.Date(trunc(x, units = "months")), as.Date(trunc(as.POSIXlt(x), units = "months")))
  expect_identical(trunc(x, units = "hours"), kronel_floor(x, "hour"))
  expect_identical(round(x, "mins"), kronel_round(x, "minute"))
  expect_error(trunc(x, units = "secs"), "kronel_floor()", fixed = TRUE)
  expect_error(round(x, 2), "kronel_round()", fixed = TRUE)
})
