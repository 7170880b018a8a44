test_that("whole units between dates agree with clock, leap days included", {
  skip_without_peer("clock")
  set.seed(731)
  days <- round(runif(6000, -250000, 250000))
  # Ends near the start, near its anniversaries, and at month ends.
  other <- days + c(round(runif(2000, -800, 800)), round(runif(2000, -30, 30)) * 365.25 + round(runif(2000, -2, 2)),
                    round(runif(2000, -100000, 100000)))
  leap <- as.double(as.Date(c("2024-02-29", "2000-02-29", "2023-02-28", "2024-01-31")))
  days <- c(days, leap, leap, leap[1])
  other <- c(other, leap + c(365, 366, 366, 29), leap + c(-366, 1461, 1, 60), leap[1] + 365)
  a <- structure(days, class = "Date")
  b <- structure(other, class = "Date")
  for (unit in c("year", "month", "week", "day")) {
    expect_identical(kronel_count_between(as_kronel(a), as_kronel(b), unit),
                     as.integer(clock::date_count_between(a, b, unit)), info = unit)
  }
  # clock's quarters going back are floored (from 2024-05-17 to 2024-02-20
  # is -1 quarter there, but -2 months and 0 years); kronel counts towards
  # zero for every unit.
  quarters <- kronel_count_between(as_kronel(a), as_kronel(b), "quarter")
  ahead <- b >= a
  expect_identical(quarters[ahead], as.integer(clock::date_count_between(a, b, "quarter"))[ahead])
  expect_identical(quarters, as.integer(trunc(kronel_count_between(as_kronel(a), as_kronel(b), "month") / 3)))
})

test_that("times of day decide, and hours and minutes count clock time", {
  skip_without_peer("clock")
  set.seed(732)
  start <- .POSIXct(round(runif(4000, -30e6, 30e6)) * 60, tz = "UTC")
  end <- start + round(c(runif(2000, -3e6, 3e6), runif(2000, -3000, 3000))) * 60
  a <- as_kronel(start)
  b <- as_kronel(end)
  for (unit in c("year", "month", "week", "day", "hour", "minute")) {
    expect_identical(kronel_count_between(a, b, unit),
                     as.integer(clock::date_count_between(start, end, unit)), info = unit)
  }
  # Adding the count never passes the end; one more does.
  for (unit in c("month", "day", "hour")) {
    n <- kronel_count_between(a, b, unit)
    up <- !is.na(n) & b >= a
    expect_true(all(kronel_add(a[up], n[up], unit, "previous") <= b[up]), info = unit)
    expect_true(all(kronel_add(a[up], n[up] + 1L, unit, "previous") > b[up], na.rm = TRUE), info = unit)
  }
})

test_that("an interval counts between its ends; NA and bad input", {
  born <- as_kronel(c("2024-03-01", "2024-02-29.5", NA))
  on <- as_kronel(c("2025-03-01", "2025-03-01.25", "2025-01-01"))
  expect_identical(kronel_count_between(born, on, "years"), c(1L, 1L, NA))
  expect_identical(kronel_count_between(kronel_interval(born, on), unit = "day"), c(365L, 365L, NA))
  expect_identical(kronel_count_between(on[1], born[1:2], "month"), c(-12L, -12L))
  expect_identical(kronel_count_between(born[0], on[0], "day"), integer())
  expect_error(kronel_count_between(born, on, "second"), "`unit` must be one of", fixed = TRUE)
  expect_error(kronel_count_between(kronel_interval(born, on), on, "day"), "`end` must be NULL", fixed = TRUE)
  expect_error(kronel_count_between(born, on[1:2], "day"), "`start`")
})

test_that("counts on whole minutes are clock's, across leap and common years", {
  skip_without_peer("clock")
  set.seed(305)
  a <- boundary_minutes(1e5)
  # Ends a random stretch on, or exactly a few units on at the same clock
  # time (anniversaries), or a minute either side of that.
  n <- sample(-30:30, length(a$k), replace = TRUE)
  units <- c("year", "quarter", "month", "week", "day", "hour", "minute")
  by <- sample(units[1:5], length(n), TRUE)
  anniversary <- a$k
  for (unit in units[1:5]) {
    anniversary[by == unit] <- kronel_add(a$k[by == unit], n[by == unit], unit, invalid = "previous")
  }
  end <- ifelse(runif(length(n)) < 0.5, raw_data(anniversary),
                raw_data(a$k + spanel(runif(length(n), -3, 3))))
  end <- kronel:::new_kronel(as.integer(end))
  end <- as_kronel(format(end, "%F %R"), format = "%F %R")
  end <- kronel_add(end, sample(-1:1, length(n), TRUE), "minute")
  pe <- as.POSIXct(end, tz = "UTC")
  for (unit in units) {
    expected <- clock::date_count_between(a$p, pe, unit)
    if (unit == "quarter") {
      # Towards zero, as whole months are: clock counts a part of a quarter
      # back as a whole one.
      expected <- as.integer(trunc(clock::date_count_between(a$p, pe, "month") / 3))
    }
    expect_identical(kronel_count_between(a$k, end, unit), expected, info = unit)
  }
  # Whole units on at the same clock time count exactly.
  for (unit in units[1:5]) {
    on <- kronel_add(a$k, n, unit, invalid = "NA")
    ok <- !is.na(on)
    expect_identical(kronel_count_between(a$k[ok], on[ok], unit), n[ok], info = unit)
  }
})
