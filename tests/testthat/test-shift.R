test_that("calendar shifts of whole days agree with clock for every `invalid`", {
  skip_without_peer("clock")
  set.seed(301)
  x <- shift_fixture(2000)
  d <- as.Date(x)
  n <- sample(-40:40, length(x), replace = TRUE)
  adders <- list(year = clock::add_years, quarter = clock::add_quarters, month = clock::add_months)
  for (unit in names(adders)) {
    for (invalid in c("previous", "next", "overflow", "NA")) {
      expected <- adders[[unit]](d, n, invalid = invalid)
      inside <- is.na(expected) | (expected >= as.Date("1000-01-01") & expected <= as.Date("3000-01-01"))
      out <- kronel_add(x, n, unit, invalid = invalid)
      expect_identical(as.Date(out[inside]), expected[inside], info = paste(unit, invalid))
      expect_true(all(is.na(out[!inside])))
    }
  }
})

test_that("lubridate's month arithmetic is `previous`", {
  skip_without_peer("lubridate")
  set.seed(302)
  x <- shift_fixture(1000)
  n <- sample(-30:30, length(x), replace = TRUE)
  expected <- lubridate::`%m+%`(as.Date(x), months(n))
  inside <- expected >= as.Date("1000-01-01") & expected <= as.Date("3000-01-01")
  expect_identical(as.Date(kronel_add(x, n, "month", "previous"))[inside], expected[inside])
})

test_that("days and weeks move whole days and every shift keeps the time of day", {
  set.seed(303)
  x <- random_kronels(3000)[-2]
  n <- sample(-500:500, length(x), replace = TRUE)
  for (unit in c("day", "week")) {
    out <- kronel_add(x, n, unit)
    expected <- as.Date(x) + n * if (unit == "week") 7 else 1
    inside <- expected >= as.Date("1000-01-01") & expected < as.Date("3000-01-01")
    expect_identical(as.Date(out[inside]), expected[inside])
    expect_true(all(is.na(out[!inside])))
    # The same tick of the day between days of one length; the same clock
    # minute always.
    same <- is_leap_year(out) == is_leap_year(x)
    expect_identical(get_day_fraction(out)[same], get_day_fraction(x)[same])
    expect_identical(format(out, "%R")[inside], format(x, "%R")[inside])
  }
  out <- kronel_add(x, n, "month", invalid = "previous")
  same <- is_leap_year(out) == is_leap_year(x)
  expect_identical(get_day_fraction(out)[same], get_day_fraction(x)[same])
  # Past the last instant is a missing value, stored as one.
  end <- as_kronel("3000-01-01")
  expect_identical(unclass(kronel_add(end, c(1L, 0L, -1L), "day")),
                   unclass(c(as_kronel(NA), end, as_kronel("2999-12-31"))))
  expect_identical(unclass(kronel_add(end, 1L, "week")), NA_integer_)
})

test_that("a calendar year and a spanel year are different moves", {
  x <- as_kronel("2024-02-29.0")
  expect_identical(format(x + spanel(1)), "2025-02-28.8388")
  expect_identical(format(kronel_add(x, 1L, "year", "previous")), "2025-02-28")
  expect_identical(format(kronel_add(x, 1L, "year", "next")), "2025-03-01")
  expect_identical(format(kronel_add(x, 4L, "year")), "2028-02-29")
  expect_identical(format(kronel_add(x, 1L, "year", "overflow")), "2025-03-01")
  expect_identical(format(kronel_add(as_kronel("2024-01-31.5"), 1:3, "month", "overflow")),
                   c("2024-03-02.5", "2024-03-31.5", "2024-05-01.5"))
})

test_that("kronel_add() names the first date whose day does not exist", {
  x <- as_kronel(c(a = "2024-01-15", b = NA, c = "2024-03-31", d = "2024-05-31"))
  expect_error(kronel_add(x, 1L, "month"), paste0(
    "Can't add 1 month to `x[3]` (2024-03-31): 2024-04-31 does not exist: ",
    "`day` must be 1 to M, where M is the number of days in the month. Choose ",
    "another `invalid`: \"previous\", \"next\", \"overflow\" or \"NA\"."), fixed = TRUE)
  expect_error(kronel_add(x[3], c(0L, 2L, -1L), "months"),
               "Can't add -1 month to `x[1]` (2024-03-31): 2024-02-31 does not exist", fixed = TRUE)
  expect_identical(format(kronel_add(x, 1L, "month", "NA")), c(a = "2024-02-15", b = NA, c = NA, d = NA))
  # Out of range is NA, as in arithmetic; missing counts give NA.
  expect_identical(format(kronel_add(as_kronel(c("2999-06-01", "1000-01-01")), c(1L, -1L), "year")),
                   c(NA_character_, NA_character_))
  expect_identical(format(kronel_add(x[1], c(NA, 1), "day")), c(NA, "2024-01-16"))
  expect_identical(format(kronel_add(unname(x[1]), 1e9, "day")), NA_character_)
  expect_identical(kronel_add(x[0], 1L, "day"), kronel:::new_kronel())
})

test_that("kronel_add() refuses arguments it cannot use", {
  x <- as_kronel("2024-01-31")
  expect_error(kronel_add(x, 1.5, "day"), "`n` must hold whole numbers.", fixed = TRUE)
  expect_error(kronel_add(x, "1", "day"), "`n` must be an integer or double vector.", fixed = TRUE)
  expect_error(kronel_add(x, 1L, "second"), "`unit` must be one of", fixed = TRUE)
  expect_error(kronel_add(x, 1L, "month", invalid = "last"), "`invalid` must be one of", fixed = TRUE)
  expect_error(kronel_add(c(x, x), 1:3, "day"),
               "Lengths of `x` (2) and `n` (3) must be equal, or 1.", fixed = TRUE)
  expect_error(kronel_add(as.Date(x), 1L, "day"), "`x` must be a kronel vector.", fixed = TRUE)
})

# Whole-minute instants in UTC over the whole range, as kronels and POSIXct.
random_minutes <- function(n) {
  minutes <- round(runif(n, -30e6, 30e6)) * 17 + round(runif(n, 0, 16))
  t <- .POSIXct(minutes * 60, tz = "UTC")
  list(t = t, k = as_kronel(t))
}

test_that("hours and minutes move the clock as lubridate and clock do in UTC", {
  skip_without_peer("lubridate")
  skip_without_peer("clock")
  set.seed(711)
  r <- random_minutes(4000)
  n <- as.integer(round(runif(4000, -2e6, 2e6)))
  near <- as.integer(round(runif(4000, -3000, 3000)))
  for (case in list(list("minute", n, lubridate::minutes, clock::add_minutes),
                    list("hours", near, lubridate::hours, clock::add_hours))) {
    moved <- case[[3]](case[[2]])
    expected <- as_kronel(r$t + moved, strict = FALSE)
    expect_identical(kronel_add(r$k, case[[2]], case[[1]]), expected, info = case[[1]])
    expect_identical(as_kronel(case[[4]](r$t, case[[2]]), strict = FALSE), expected, info = case[[1]])
  }
  # Across midnight and the end of a leap year, and back: exact.
  x <- as_kronel(c("2024-12-31 23:00", "2023-12-31 23:59", NA), format = "%F %R")
  expect_identical(format(kronel_add(x, 90L, "min"), "%F %R"), c("2025-01-01 00:30", "2024-01-01 01:29", NA))
  expect_identical(kronel_add(kronel_add(r$k, n, "minutes"), -n, "minutes")[!is.na(kronel_add(r$k, n, "minutes"))],
                   r$k[!is.na(kronel_add(r$k, n, "minutes"))])
  expect_identical(kronel_add(as_kronel("2999-12-31 23:59", format = "%F %R"), 1:2, "minute"),
                   as_kronel(c("3000-01-01", NA)))
})

test_that("calendar shifts keep the clock minute across leap and common years, both ways", {
  set.seed(304)
  b <- boundary_minutes(1e5)
  x <- b$k
  shown <- format(x, "%R")
  n <- sample(c(-60:-1, 1:60), length(x), replace = TRUE)
  for (unit in c("day", "week", "month", "quarter", "year")) {
    for (sign in c(1L, -1L)) {
      out <- kronel_add(x, sign * n, unit, invalid = "previous")
      expect_identical(format(out, "%R"), shown, info = paste(unit, sign))
      # Minute-aligned dates stay minute-aligned: the minute's own tick.
      expect_identical(out, as_kronel(format(out, "%F %R"), format = "%F %R"), info = paste(unit, sign))
      # Days of one length keep the tick of the day; back again is where it
      # started, wherever the day exists both ways.
      same <- is_leap_year(out) == is_leap_year(x)
      expect_identical(get_day_fraction(out)[same], get_day_fraction(x)[same], info = paste(unit, sign))
      back <- kronel_add(out, -sign * n, unit, invalid = "previous")
      whole <- unit %in% c("day", "week") | get_day(x) <= 28L
      expect_identical(back[whole], x[whole], info = paste(unit, sign))
    }
  }
  # seq() by calendar steps, across year ends, shows one minute throughout.
  from <- as_kronel(c("2023-12-29 01:32", "2024-12-30 23:59", "2023-11-30 10:17"), format = "%F %R")
  for (i in seq_along(from)) {
    for (by in c("day", "-1 day", "3 weeks", "month", "-1 quarter", "year")) {
      s <- seq(from[i], by = by, length.out = 60, invalid = "previous")
      expect_identical(unique(format(s, "%R")), format(from[i], "%R"), info = by)
    }
  }
})
