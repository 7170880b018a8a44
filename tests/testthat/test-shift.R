# Whole days over the range, with month ends and 29 February well represented.
shift_fixture <- function(n) {
  x <- with_day_fraction(random_kronels(n)[-2], 0)
  ends <- kronel(sample(1000:2999, n / 4, replace = TRUE), sample(1:12, n / 4, replace = TRUE), 1)
  leap_days <- kronel(sample(seq(1004, 2996, by = 4), n / 8, replace = TRUE), 2, 29, strict = FALSE)
  c(x, ends - spanel(0), kronel_add(ends, -1L, "day"), leap_days[!is.na(leap_days)])
}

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
    # The same fraction, to the nearest tick of the new day's length.
    tpd <- ifelse(is_leap_year(out), 1460, 1464)
    expect_identical(get_day_fraction(out), round(get_day_fraction(x) * tpd) / tpd)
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

test_that("seq() steps through dates by a duration", {
  from <- as_kronel("2024-01-01")
  expect_identical(format(seq(from, by = spanel(0.25), length.out = 5)),
                   format(from + spanel(c(0, 0.25, 0.5, 0.75, 1))))
  expect_identical(seq(from, to = as_kronel("2025-01-01"), by = spanel(0.375)),
                   from + spanel(c(0, 0.375, 0.75)))
  expect_identical(seq(from, to = as_kronel("2023-01-01"), by = spanel(-0.5)),
                   from + spanel(c(0, -0.5, -1)))
  expect_identical(seq(from, by = spanel(1), length.out = 0), kronel:::new_kronel())
  expect_identical(raw_data(seq(kronel(2998, 1, 1), by = spanel(1), length.out = 3)),
                   c(2998L, 2999L, 3000L) * 534360L)
  expect_identical(seq(from, to = as_kronel("2024-01-02"), length.out = 3),
                   as_kronel(c("2024-01-01", "2024-01-01.5", "2024-01-02")))
})

test_that("seq() takes calendar steps counted from `from`", {
  from <- as_kronel("2024-01-31.25")
  expect_identical(format(seq(from, by = "month", length.out = 4, invalid = "previous")),
                   c("2024-01-31.25", "2024-02-29.25", "2024-03-31.25", "2024-04-30.25"))
  expect_identical(seq(from, by = "-1 year", length.out = 3),
                   kronel_add(from, c(0L, -1L, -2L), "year"))
  # Never past `to`, also when the last day overflows beyond it.
  expect_identical(format(seq(from, to = as_kronel("2024-03-01"), by = "month", invalid = "overflow")),
                   "2024-01-31.25")
  expect_identical(format(seq(from, to = as_kronel("2024-03-02.5"), by = "month", invalid = "overflow")),
                   c("2024-01-31.25", "2024-03-02.25"))
  expect_identical(format(seq(as_kronel("2024-05-31"), to = as_kronel("2023-10-01"), by = "-1 quarter",
                              invalid = "NA")),
                   c("2024-05-31", NA, NA))
  expect_error(seq(from, by = "month", length.out = 2),
               "Can't add 1 month to `from[1]` (2024-01-31.25)", fixed = TRUE)
})

test_that("calendar sequences agree with seq.Date and clock's date_seq()", {
  skip_without_peer("clock")
  set.seed(304)
  starts <- shift_fixture(40)
  for (i in seq_along(starts)) {
    from <- starts[i]
    d <- as.Date(from)
    for (by in c("day", "3 days", "2 weeks", "-1 week")) {
      expected <- seq(d, by = by, length.out = 30)
      inside <- expected >= as.Date("1000-01-01") & expected <= as.Date("3000-01-01")
      if (all(inside)) {
        expect_identical(as.Date(seq(from, by = by, length.out = 30)), expected, info = by)
      }
    }
    if (get_year(from) < 2995) {
      expected <- clock::date_seq(d, by = clock::duration_months(2), total_size = 18,
                                  invalid = "previous")
      expect_identical(as.Date(seq(from, by = "2 months", length.out = 18, invalid = "previous")),
                       expected)
    }
  }
})

test_that("daily and weekly sequences are kronel_add() of each step, to the tick", {
  # Across years of both lengths, with a time of day, forwards and back,
  # steps that skip whole years, up to `to` and near the ends of the range.
  set.seed(305)
  froms <- c(as_kronel(c("2000-02-28.37", "1999-12-31.9", "1000-01-01", "2999-12-30.5")),
             as_kronel(as.Date("1000-01-01") + sample(0:730000, 20)) +
               spanel(runif(20, 0, 1 / 366)))
  for (i in seq_along(froms)) {
    from <- froms[i]
    for (by in c("day", "-1 day", "3 days", "2 weeks", "-1 week", "400 days", "-1000 days")) {
      parts <- strsplit(by, " ")[[1]]
      count <- if (length(parts) == 2) as.integer(parts[1]) else 1L
      unit <- sub("s$", "", parts[length(parts)])
      n <- sample(1:2000, 1)
      steps <- (seq_len(n) - 1L) * count
      expected <- kronel_add(rep(from, n), steps, unit)
      if (anyNA(expected)) {
        expect_error(seq(from, by = by, length.out = n), "too long", info = by)
        expected <- expected[!is.na(expected)]
      } else {
        expect_identical(seq(from, by = by, length.out = n), expected, info = by)
      }
      if (length(expected) > 1) {
        to <- expected[length(expected)] + spanel(if (count > 0) 1e-6 else -1e-6)
        expect_identical(seq(from, to = to, by = by), expected, info = by)
      }
    }
  }
})

test_that("seq() with steps longer than the range starts at `from`, without warnings", {
  from <- as_kronel("2024-01-01")
  expect_no_warning(out <- seq(from, by = "99999999999 days", length.out = 1))
  expect_identical(out, from)
  expect_no_warning(out <- seq(from, to = from + spanel(1), by = "3000000000 days"))
  expect_identical(out, from)
  expect_error(seq(from, by = "-99999999999 months", length.out = 2), "`length.out` is too long")
})

test_that("seq() refuses sequences it cannot make, before allocating them", {
  from <- as_kronel("2024-01-01")
  expect_error(seq(from, by = spanel(1), length.out = 3000),
               "`length.out` is too long: the sequence would leave the range of dates", fixed = TRUE)
  for (by in list(spanel(1), spanel(-0.001), "day", "-3 months")) {
    expect_error(seq(from, by = by, length.out = .Machine$integer.max), "`length.out` is too long")
  }
  expect_error(seq(from, by = spanel(0), length.out = 2),
               "`by` must be a single spanel that is neither NA nor zero.", fixed = TRUE)
  expect_error(seq(from, to = as_kronel("2023-01-01"), by = spanel(1)),
               "`by` must go from `from` towards `to`.", fixed = TRUE)
  expect_error(seq(from, to = as_kronel("2023-01-01"), by = "month"),
               "`by` must go from `from` towards `to`.", fixed = TRUE)
  expect_error(seq(from, by = spanel(1)),
               "Exactly one of `to` and `length.out` must be given.", fixed = TRUE)
  expect_error(seq(from, by = spanel(1), length.out = 1.5),
               "`length.out` must be a single whole number, at least 0.", fixed = TRUE)
  for (by in list("fortnight", "1.5 days", "2  days", 1, c("day", "week"))) {
    expect_error(seq(from, by = by, length.out = 2), "`by` must be a spanel or a calendar step")
  }
  expect_error(seq(from, by = "0 days", length.out = 2), "`by` must not be a step of zero.", fixed = TRUE)
  expect_error(seq(from, length.out = 2), "Without `by`, both `to` and `length.out` must be given.",
               fixed = TRUE)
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

test_that("hourly and quarter-hourly sequences keep to whole clock times", {
  from <- as_kronel("2024-12-31 22:00", format = "%F %R")
  expect_identical(format(seq(from, by = "hour", length.out = 4), "%F %R"),
                   c("2024-12-31 22:00", "2024-12-31 23:00", "2025-01-01 00:00", "2025-01-01 01:00"))
  expect_identical(format(seq(from, to = kronel_add(from, 1L, "hour"), by = "15 min"), "%R"),
                   c("22:00", "22:15", "22:30", "22:45", "23:00"))
  expect_identical(format(seq(from, by = "-2 hours", length.out = 2), "%R"), c("22:00", "20:00"))
  # A year of hours is every hour of the clock, in both kinds of year.
  year <- seq(as_kronel("2023-01-01"), to = as_kronel("2025-01-01"), by = "hour")
  expect_length(year, (365 + 366) * 24 + 1)
  expect_identical(get_minute(year), rep(0L, length(year)))
  expect_identical(get_hour(year), rep_len(0:23, length(year)))
})
