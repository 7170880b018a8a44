# Dates for rounding: random instants plus many that sit on boundaries, where
# ceiling must stay put and round ties are most likely.
rounding_fixture <- function(n) {
  x <- random_kronels(n)
  c(x, with_day_fraction(x[seq_len(n / 4)], 0),
    kronel(get_year(x[3:52]), (seq_len(50) %% 12) + 1L, 1L),
    with_day_fraction(x[51:100], 0.5))
}

as_utc <- function(x) as.POSIXct(x, tz = "UTC")
from_utc <- function(t) as_kronel(t, tz = "UTC", strict = FALSE)

test_that("calendar units agree with lubridate on random instants", {
  skip_without_peer("lubridate")
  set.seed(101)
  x <- rounding_fixture(1200)
  t <- as_utc(x)
  cases <- list(
    list("day", 1L), list("week", 1L), list("month", 1L), list("quarter", 1L),
    list("year", 1L), list("month", 2L), list("month", 3L), list("month", 6L),
    list("quarter", 2L), list("year", 5L), list("year", 100L)
  )
  for (case in cases) {
    unit <- paste(case[[2]], case[[1]])
    for (ws in c(1L, 7L)) {
      info <- paste(unit, "week_start", ws)
      expect_identical(kronel_floor(x, case[[1]], case[[2]], ws),
                       from_utc(lubridate::floor_date(t, unit, week_start = ws)), info = info)
      expect_identical(kronel_ceiling(x, case[[1]], case[[2]], ws),
                       from_utc(lubridate::ceiling_date(t, unit, week_start = ws)), info = info)
      expect_identical(kronel_round(x, case[[1]], case[[2]], ws),
                       from_utc(lubridate::round_date(t, unit, week_start = ws)), info = info)
    }
  }
})

test_that("multiples that do not divide the month or year agree with lubridate's floor", {
  skip_without_peer("lubridate")
  set.seed(102)
  x <- rounding_fixture(1200)
  t <- as_utc(x)
  for (case in list(list("day", 2L), list("day", 3L), list("day", 10L), list("month", 5L))) {
    unit <- paste(case[[2]], case[[1]])
    floor <- kronel_floor(x, case[[1]], case[[2]])
    expect_identical(floor, from_utc(lubridate::floor_date(t, unit)), info = unit)
    # Where the next boundary lies within the same month or year, the
    # ceiling agrees too; past it lubridate jumps a boundary (see below).
    ceiling <- kronel_ceiling(x, case[[1]], case[[2]])
    step <- kronel_add(floor, case[[2]], case[[1]])
    inside <- !is.na(step) & if (case[[1]] == "day") get_month(step) == get_month(floor)
    else get_year(step) == get_year(floor)
    expect_identical(ceiling[inside], from_utc(lubridate::ceiling_date(t[inside], unit)),
                     info = unit)
  }
})

test_that("a ceiling is the next boundary, also where a multiple restarts", {
  x <- as_kronel(c("2024-01-31.25", "2023-12-31.9", "2024-01-29.0", "2024-03-01"))
  # Days count from the first of each month, months from January.
  expect_identical(format(kronel_ceiling(x, "day", n = 2L)),
                   c("2024-02-01", "2024-01-01", "2024-01-29", "2024-03-01"))
  expect_identical(format(kronel_round(x[1:2], "day", n = 2L)), c("2024-01-31", "2024-01-01"))
  expect_identical(format(kronel_ceiling(x[2], "month", n = 5L)), "2024-01-01")
  expect_identical(format(kronel_floor(x[2], "month", n = 5L)), "2023-11-01")
})

test_that("rounding is exact for spanel steps counted from 1000-01-01", {
  set.seed(103)
  x <- random_kronels(3000)
  quarter <- spanel(0.25)
  floor <- kronel_floor(x, quarter)
  ceiling <- kronel_ceiling(x, quarter)
  round <- kronel_round(x, quarter)
  # Four equal quarter-years at the same instants of every year.
  offset <- (floor - kronel(get_year(floor), 1, 1)) / quarter
  expect_true(all(offset %in% 0:3))
  on <- x == floor
  expect_identical(ceiling[on], x[on])
  expect_true(all(ceiling[!on] - floor[!on] == quarter, na.rm = TRUE))
  later <- (x - floor) * 2 >= quarter
  expect_true(all(round[later] == ceiling[later], na.rm = TRUE))
  expect_true(all(round[!later] == floor[!later], na.rm = TRUE))
  expect_identical(kronel_floor(x, spanel(0.125), n = 2L), floor)
  # Ties go to the later boundary.
  tie <- as_kronel("1000-01-01") + spanel(0.125)
  expect_identical(kronel_round(tie, quarter), as_kronel("1000-01-01") + quarter)
})

test_that("results outside the range are NA and missing dates stay missing", {
  x <- as_kronel(c(a = "2999-12-31.5", b = "1000-01-01", c = NA, d = "3000-01-01"))
  expect_identical(format(kronel_ceiling(x, "year")),
                   c(a = "3000-01-01", b = "1000-01-01", c = NA, d = "3000-01-01"))
  expect_identical(format(kronel_ceiling(x, "year", n = 7L)),
                   c(a = NA, b = "1001-01-01", c = NA, d = NA))
  # 1000-01-01 was a Wednesday: its week began in year 999.
  expect_identical(format(kronel_floor(x, "week")), c(a = "2999-12-30", b = NA, c = NA, d = "2999-12-30"))
  expect_identical(format(kronel_ceiling(x, spanel(7))), c(a = NA, b = "1000-01-01", c = NA, d = NA))
  expect_identical(kronel_floor(kronel:::new_kronel(), "month"), kronel:::new_kronel())
})

test_that("rounding refuses arguments it cannot use", {
  x <- as_kronel("2024-01-01")
  expect_error(kronel_floor(x, "second"), "`unit` must be one of", fixed = TRUE)
  expect_error(kronel_floor(x, c("day", "month")), "`unit` must be one of", fixed = TRUE)
  expect_error(kronel_floor(x, "day", n = 0), "`n` must be a single whole number, at least 1.",
               fixed = TRUE)
  expect_error(kronel_floor(x, "day", n = 1.5), "`n` must be a single whole number", fixed = TRUE)
  expect_error(kronel_floor(x, "week", n = 2), "`n` must be 1 for weeks", fixed = TRUE)
  expect_error(kronel_floor(x, "week", week_start = 8), "`week_start` must be a whole number",
               fixed = TRUE)
  expect_error(kronel_floor(x, spanel(-1)), "A `unit` spanel must be a single positive duration.",
               fixed = TRUE)
  expect_error(kronel_floor("2024-01-01", "day"), "`x` must be a kronel vector.", fixed = TRUE)
  expect_identical(kronel_floor(x, "months"), x)
})

test_that("minutes and hours round clock time as lubridate does in UTC", {
  skip_without_peer("lubridate")
  set.seed(721)
  minutes <- round(runif(4000, -30e6, 30e6))
  t <- .POSIXct(c(minutes, 27e6 + c(0, 15, 30, 180, 360)) * 60, tz = "UTC")
  k <- as_kronel(t)
  for (case in list(list("minute", 1L), list("minutes", 15L), list("min", 7L), list("minute", 60L),
                    list("hour", 1L), list("hours", 6L), list("hour", 5L), list("hour", 24L))) {
    unit <- paste(case[[2]], sub("^min$", "minute", case[[1]]))
    expect_identical(kronel_floor(k, case[[1]], case[[2]]),
                     from_utc(lubridate::floor_date(t, unit)), info = unit)
    # (lubridate's ceiling of 7 minutes can pass the next hour.)
    if (case[[2]] %in% c(7L, 5L)) next
    expect_identical(kronel_ceiling(k, case[[1]], case[[2]]),
                     from_utc(lubridate::ceiling_date(t, unit, change_on_boundary = FALSE)), info = unit)
    expect_identical(kronel_round(k, case[[1]], case[[2]]),
                     from_utc(lubridate::round_date(t, unit)), info = unit)
  }
})

test_that("every tick lies between its minute and hour floor and ceiling", {
  set.seed(722)
  x <- c(random_kronels(5000), as_kronel(c("2024-12-31.9999", "2023-12-31.9999", NA)))
  for (unit in c("minute", "hour")) {
    for (n in c(1L, 15L)) {
      lo <- kronel_floor(x, unit, n)
      hi <- kronel_ceiling(x, unit, n)
      r <- kronel_round(x, unit, n)
      ok <- !is.na(x)
      expect_true(all(lo[ok] <= x[ok] & x[ok] <= hi[ok]), info = unit)
      expect_true(all(r[ok] == lo[ok] | r[ok] == hi[ok]), info = unit)
      # Boundaries are whole clock times.
      expect_identical(get_minute(lo[ok]) %% n, integer(sum(ok)) + (unit == "hour") * get_minute(lo[ok]))
      expect_identical(kronel_floor(lo, unit, n), lo)
    }
  }
  expect_identical(format(kronel_ceiling(x[5001:5002], "hour")), c("2025-01-01", "2024-01-01"))
  expect_error(kronel_floor(x, "minute", 90), "`n` must be at most 60 for minutes", fixed = TRUE)
  expect_error(kronel_floor(x, "hour", 25), "`n` must be at most 24 for hours", fixed = TRUE)
  # Steps longer than the range of dates are refused, never an overflow.
  for (case in list(list("quarter", 1e9, 8000), list("month", .Machine$integer.max, 24000),
                    list("year", 2001, 2000), list("day", 1e6, 730485))) {
    expect_error(kronel_ceiling(x, case[[1]], n = case[[2]]),
                 paste0("`n` must be at most ", case[[3]], " for ", case[[1]], "s"),
                 fixed = TRUE, class = "kronel_error")
    expect_no_warning(kronel_floor(x, case[[1]], n = case[[3]]))
  }
})

test_that("floors and rounds to hours and minutes give what base arithmetic gives on whole minutes", {
  set.seed(306)
  b <- boundary_minutes(1e5)
  s <- as.double(b$p)
  cases <- list(list("hour", 1L, 3600), list("hour", 6L, 6 * 3600), list("minute", 15L, 900),
                list("minute", 1L, 60))
  for (case in cases) {
    step <- case[[3]]
    info <- paste(case[[2]], case[[1]])
    floor_s <- .POSIXct(s - s %% step, tz = "UTC")
    round_s <- .POSIXct(floor((s + step / 2) / step) * step, tz = "UTC")
    expect_identical(as.POSIXct(kronel_floor(b$k, case[[1]], n = case[[2]])), floor_s, info = info)
    expect_identical(as.POSIXct(kronel_round(b$k, case[[1]], n = case[[2]])), round_s, info = info)
  }
})
