# Rounding to calendar boundaries. Each unit gives, for every date, the
# boundary at or before it (lo) and the next boundary after that one (hi),
# as ticks and as day counts; floor, ceiling and round then choose between
# the two with arithmetic on whole vectors.

#' Round dates to calendar boundaries
#'
#' `kronel_floor()` gives the last boundary at or before each date,
#' `kronel_ceiling()` the first boundary at or after it (a date on a boundary
#' stays where it is), and `kronel_round()` the nearer of the two in time,
#' the later one on a tie. Boundaries are the starts of days, weeks, months,
#' quarters or years, or equal steps of a duration.
#'
#' `n` counts multiples of the unit as lubridate does: days from the first
#' of the month (`n = 10` gives the 1st, 11th, 21st and 31st), months and
#' quarters from the start of the year, years from year 0. Weeks start on the
#' day `week_start` and come one at a time (`n` must be 1).
#'
#' A `spanel` unit gives equal steps of that duration (times `n`) counted
#' from 1000-01-01.0: `kronel_floor(x, spanel(0.25))` gives the four equal
#' quarter-years, which are not the calendar quarters. Since every year has
#' the same length, these steps fall at the same instants of every year.
#'
#' Results before 1000-01-01.0 or after 3000-01-01.0 are `NA`, as are
#' missing dates.
#'
#' @section Compared with lubridate and clock:
#' For the calendar units the results are lubridate's `floor_date()`,
#' `ceiling_date()` and `round_date()` of the same instant as a `POSIXct` in
#' UTC. Two differences are deliberate. When a multiple of days or months
#' does not fit evenly into its month or year, lubridate's ceiling can jump
#' past the next boundary (the "2 days" ceiling of 31 January 12:00 is
#' 5 February there); kronel gives the next boundary (1 February), and its
#' round follows from that. Nearness is measured in time, so across the
#' start of a year, where days change length in ticks, a week is still split
#' at its midpoint in hours. clock rounds `Date` and `POSIXct` values with
#' `date_floor()` and friends counted from an origin instead of from the
#' start of the month or year.
#'
#' @param x A `kronel` vector.
#' @param unit One of `"day"`, `"week"`, `"month"`, `"quarter"` and
#'   `"year"` (a plural is accepted), or a positive `spanel` of length 1.
#' @param n The number of units in one step: a whole number, at least 1.
#' @param week_start The first day of the week, from 1 (Monday, ISO 8601)
#'   to 7 (Sunday).
#' @return A `kronel` vector as long as `x`.
#' @examples
#' x <- as_kronel(c("2024-02-29.6", "2024-11-15.25", NA))
#' kronel_floor(x, "month")
#' kronel_ceiling(x, "month")
#' kronel_round(x, "day")
#' kronel_floor(x, "week", week_start = 7)
#' kronel_floor(x, "day", n = 10)
#' kronel_floor(x, spanel(0.25))
#' @export
kronel_floor <- function(x, unit, n = 1L, week_start = 1L) {
  round_to_boundary(x, unit, n, week_start, "floor")
}

#' @rdname kronel_floor
#' @export
kronel_ceiling <- function(x, unit, n = 1L, week_start = 1L) {
  round_to_boundary(x, unit, n, week_start, "ceiling")
}

#' @rdname kronel_floor
#' @export
kronel_round <- function(x, unit, n = 1L, week_start = 1L) {
  round_to_boundary(x, unit, n, week_start, "round")
}

calendar_units <- c("day", "week", "month", "quarter", "year")

# A calendar unit name, plurals accepted; NULL for a spanel.
check_unit <- function(unit) {
  if (is_spanel(unit)) {
    return(NULL)
  }
  if (is.character(unit) && length(unit) == 1L && !is.na(unit)) {
    name <- sub("s$", "", unit)
    if (name %in% calendar_units) {
      return(name)
    }
  }
  abort("`unit` must be one of \"day\", \"week\", \"month\", \"quarter\", ",
        "\"year\", or a spanel.")
}

check_count <- function(n, arg) {
  if (!(is.numeric(n) && !is.object(n) && length(n) == 1L && !is.na(n) &&
        n >= 1 && n == trunc(n) && n <= .Machine$integer.max)) {
    abort("`", arg, "` must be a single whole number, at least 1.")
  }
  as.integer(n)
}

round_to_boundary <- function(x, unit, n, week_start, how) {
  check_kronel(x, "x")
  name <- check_unit(unit)
  n <- check_count(n, "n")
  week_start <- check_week_start(week_start)
  if (is.null(name)) {
    return(round_to_step(x, unit, n, how))
  }
  if (name == "week" && n != 1L) {
    abort("`n` must be 1 for weeks: weeks have no calendar start to count ",
          "multiples from. Use days or a spanel for longer steps.")
  }
  p <- cal_parts(x)
  b <- switch(
    name,
    day = day_boundaries(p, n),
    week = week_boundaries(p, week_start),
    month = month_boundaries(p, n),
    quarter = month_boundaries(p, 3L * n),
    year = year_boundaries(p, n)
  )
  k <- p$k
  out <- switch(
    how,
    floor = b$lo,
    ceiling = b$hi + (b$lo - b$hi) * (k == b$lo),
    round = {
      # Nearer in time: compare day counts, with x's day in its own ticks.
      x_twice <- 2 * (cal_days(p) * as.double(p$tpd) + p$tick)
      later <- x_twice >= (b$lo_days + b$hi_days) * as.double(p$tpd)
      b$lo + (b$hi - b$lo) * later
    }
  )
  with_names_of(new_kronel(ticks_in_range(out, min_kronel, max_kronel)), x)
}

# Ticks of the start of day `yday` (from 0) of a year; a yday equal to the
# length of the year gives the start of the next year.
year_day_ticks <- function(y, i, yday) {
  y * 534360 + yday * as.double(cal_tpd[i])
}

day_boundaries <- function(p, n) {
  idx <- cal_yday_index(p)
  month_start <- cal_yday_month_start[idx]
  month <- cal_yday_month[idx]
  lo <- p$yday - (p$yday - month_start) %% n
  # The next boundary is n days on, or the start of the next month.
  next_month <- month_start + month_length(p$y, month)
  hi <- pmin(lo + n, next_month)
  boundaries(p$y, p$i, lo, p$y, p$i, hi)
}

week_boundaries <- function(p, week_start) {
  days <- cal_days(p)
  lo_days <- days - (wday_of_days(days, week_start) - 1L)
  hi_days <- lo_days + 7L
  # Either boundary may lie in the year before or after.
  lo_i <- p$i - (lo_days < cal_jan1[p$i])
  hi_i <- p$i + (hi_days >= cal_jan1[p$i + 1L])
  list(
    lo = year_day_ticks(cal_year[lo_i], lo_i, lo_days - cal_jan1[lo_i]),
    hi = year_day_ticks(cal_year[hi_i], hi_i, hi_days - cal_jan1[hi_i]),
    lo_days = lo_days, hi_days = hi_days
  )
}

month_boundaries <- function(p, n) {
  leap <- cal_leap[p$i]
  month0 <- cal_yday_month[cal_yday_index(p)] - 1L
  lo <- month0 - month0 %% n
  hi <- pmin(lo + n, 12L)
  # Month starts as days of the year; entry 13 is the length of the year.
  starts <- c(cal_month_start$common, cal_month_start$leap)
  lo_yday <- starts[lo + 1L + 13L * leap]
  hi_yday <- starts[hi + 1L + 13L * leap]
  boundaries(p$y, p$i, lo_yday, p$y, p$i, hi_yday)
}

year_boundaries <- function(p, n) {
  # Years counted from year 0 may leave the tables: use the Gregorian day
  # count directly, in doubles.
  lo <- as.double(p$y) - p$y %% n
  hi <- lo + n
  list(lo = lo * 534360, hi = hi * 534360,
       lo_days = days_before_year(lo), hi_days = days_before_year(hi))
}

days_before_year <- function(y) {
  before <- y - 1
  before * 365 + before %/% 4 - before %/% 100 + before %/% 400 - 719162
}

boundaries <- function(lo_y, lo_i, lo_yday, hi_y, hi_i, hi_yday) {
  list(
    lo = year_day_ticks(lo_y, lo_i, lo_yday),
    hi = year_day_ticks(hi_y, hi_i, hi_yday),
    lo_days = cal_jan1[lo_i] + lo_yday, hi_days = cal_jan1[hi_i] + hi_yday
  )
}

# Equal steps of a duration from the first valid date; nearness in ticks.
round_to_step <- function(x, unit, n, how) {
  if (length(unit) != 1L || is.na(unit) || spanel_ticks(unit) <= 0) {
    abort("A `unit` spanel must be a single positive duration.")
  }
  step <- spanel_ticks(unit) * n
  k <- kronel_ticks(x)
  from_start <- k - min_kronel
  lo <- k - from_start %% step
  out <- switch(
    how,
    floor = lo,
    ceiling = lo + step * (k != lo),
    round = lo + step * (2 * (k - lo) >= step)
  )
  with_names_of(new_kronel(ticks_in_range(out, min_kronel, max_kronel)), x)
}
