# Rounding to calendar boundaries. Each unit gives, for every date, the
# boundary at or before it (lo) and the next boundary after that one (hi),
# as ticks and as day counts; floor, ceiling and round then choose between
# the two with arithmetic on whole vectors.

#' Round dates to calendar boundaries
#'
#' `kronel_floor()` gives the last boundary at or before each date,
#' `kronel_ceiling()` the first boundary at or after it (a date on a boundary
#' stays where it is), and `kronel_round()` the nearer of the two in time,
#' the later one on a tie. Boundaries are the starts of minutes, hours,
#' days, weeks, months, quarters or years, or equal steps of a duration.
#'
#' `n` counts multiples of the unit as lubridate does: minutes from the
#' start of the hour (`n = 15` gives :00, :15, :30 and :45; at most 60),
#' hours from midnight (`n = 6` gives 00:00, 06:00, 12:00 and 18:00; at
#' most 24), days from the first of the month (`n = 10` gives the 1st, 11th, 21st and 31st), months and
#' quarters from the start of the year, years from year 0. Weeks start on the
#' day `week_start` and come one at a time (`n` must be 1).
#'
#' A `spanel` unit gives equal steps of that duration (times `n`) counted
#' from 1000-01-01.0: `kronel_floor(x, spanel(0.25))` gives the four equal
#' quarter-years, which are not the calendar quarters. Since every year has
#' the same length, these steps fall at the same instants of every year.
#'
#' A minute's boundary is the own tick of that minute, the tick that clock
#' time writes as that minute (see [kronel-clock-time]): the floor is the last such tick at or before the
#' date, so a date whose tick starts a few seconds before 10:00 but is
#' written as 10:00 has the floor 10:00 only if it is the tick of 10:00.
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
#' @param unit One of `"minute"`, `"hour"`, `"day"`, `"week"`, `"month"`,
#'   `"quarter"` and `"year"` (a plural, and `"min"`, are accepted), or a
#'   positive `spanel` of length 1. A whole count may come first, as
#'   lubridate and `seq()` write it: `"15 minutes"` (or `"15min"`) is
#'   `unit = "minute", n = 15L`.
#' @param n The number of units in one step: a whole number, at least 1.
#'   With a count in `unit` as well, the two multiply: `unit = "15 minutes",
#'   n = 2L` is steps of 30 minutes.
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
#' kronel_round(as_kronel("2024-03-01 10:38", format = "%F %R"), "minutes", n = 15)
#' kronel_floor(x, "hours", n = 6)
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

round_to_boundary <- function(x, unit, n, week_start, how) {
  check_kronel(x, "x")
  u <- check_unit(unit)
  name <- u$unit
  n <- as_count(n, "n", lo = 1, must = "be a single whole number, at least 1")
  if (!is.null(u)) {
    n <- times_unit_count(n, u$count)
  }
  week_start <- check_week_start(week_start)
  if (is.null(name)) {
    return(round_to_step(x, unit, n, how))
  }
  most <- c(minute = 60L, hour = 24L)[name]
  if (!is.na(most) && n > most) {
    stop_arg_must("n", "be at most ", most, " for ", name, "s: they are ",
                  "counted from the start of the ",
                  if (name == "minute") "hour" else "day",
                  ". Use a longer unit or a spanel for longer steps")
  }
  # A step longer than the whole range of dates gives nothing new, and
  # steps in months beyond it would overflow the month arithmetic.
  widest <- c(day = 730485L, month = 24000L, quarter = 8000L, year = 2000L)[name]
  if (!is.na(widest) && n > widest) {
    stop_arg_must("n", "be at most ", widest, " for ", name, "s: a longer ",
                  "step spans more than the range of dates, 1000-01-01.0 ",
                  "to 3000-01-01.0")
  }
  if (name == "week" && n != 1L) {
    stop_arg_must("n", "be 1 for weeks: weeks have no calendar start to ",
                  "count multiples from. Use days or a spanel for longer ",
                  "steps")
  }
  k <- as.vector(stored_ticks(x))
  if (length(k) == 0L) {
    return(new_kronel())
  }
  b <- switch(
    name,
    minute = clock_bounds(k, n, 60L, how),
    hour = clock_bounds(k, 60L * n, 1440L, how),
    day = day_bounds(k, n, how),
    week = week_bounds(k, week_start, how),
    month = month_bounds(k, n, how),
    quarter = month_bounds(k, 3L * n, how),
    year = year_bounds(k, n, how)
  )
  poll_interrupt(k)
  out <- b$out %||% switch(
    how,
    floor = b$lo,
    ceiling = b$lo + (b$hi - b$lo) * (k != b$lo),
    round = {
      # Within a year, time is proportional to ticks; units that cross the
      # start of a year say which half a date is in themselves.
      later <- b$later
      if (is.null(later)) later <- 2 * (k - b$lo) >= b$hi - b$lo
      b$lo + (b$hi - b$lo) * later
    }
  )
  poll_interrupt(k)
  if (isTRUE(b$check_range)) {
    out <- ticks_from_doubles(out, min_kronel, max_kronel)
  }
  with_names_of(new_kronel(out), x)
}

# Each unit gives `lo`, the boundary at or before each date, and, unless
# only the floor is asked for, `hi`, the next boundary after `lo`; both in
# ticks. Within one year they are integers that stay in range; units that
# can leave the range say so with `check_range`.

# Steps of `step` minutes counted from the start of each period of
# `period` minutes (an hour or a day); the last step of a period ends at
# the next period. Boundaries are the ticks of their minutes, all within
# the date's own day or at the start of the next, so ticks measure time,
# and each tick of the day has its answer in a table (day_tick_moves()).
clock_bounds <- function(k, step, period, how) {
  moves <- cached_day_table(paste(how, step, period),
                            function() clock_bound_moves(step, period, how))
  out <- k + moves[day_tick_key(k)]
  poll_interrupt(k)
  list(out = out)
}

clock_bound_moves <- function(step, period, how) {
  keyed_by_sign(day_tick_moves(function(tick, tpd) {
    shown <- tick_to_minute(tick, tpd)
    # The minute whose tick is the last at or before the date.
    minute <- shown - (minute_to_tick(shown, tpd) > tick)
    start <- minute - minute %% period
    first <- start + (minute - start) %/% step * step
    lo <- minute_to_tick(first, tpd)
    if (how == "floor") {
      return(lo)
    }
    # The next day's start ends the last step of a day.
    following <- pmin(first + step, start + period)
    hi <- minute_to_tick(following, tpd)
    switch(how,
           ceiling = ifelse(tick == lo, lo, hi),
           # Nearness in clock minutes: ticks are not all the same number of
           # seconds from their minutes.
           round = ifelse(2L * (shown - first) >= following - first, hi, lo))
  }))
}

day_bounds <- function(k, n, how) {
  if (n == 1L) {
    lo <- cpp_kronelWithNewDayFraction(k, 0, FALSE)
    if (how == "floor") {
      return(list(lo = lo))
    }
    # The last day of a year ends exactly at the next year's start.
    return(list(lo = lo, hi = lo + tpd_of(cpp_isLeapYear_kronel(k))))
  }
  f <- cpp_kronelToYMDF(k)
  first <- f$day - (f$day - 1L) %% n
  lo <- cpp_kronelFromYMDF(f$year, f$month, first, 0, FALSE)
  if (how == "floor") {
    return(list(lo = lo))
  }
  # The next boundary is n days on, or the start of the next month.
  leap <- cpp_isLeapYear_integer(f$year)
  left <- month_days[f$month + 12L * leap] - first + 1L
  list(lo = lo, hi = lo + pmin(left, n) * tpd_of(leap))
}

month_bounds <- function(k, n, how) {
  # Year and month alone: the day and the day fraction would be vectors
  # as long as `k` that nothing reads.
  year <- cpp_kronelToY(k)
  month <- cpp_kronelToM(k)
  first <- if (n == 1L) month else month - (month - 1L) %% n
  lo <- cpp_kronelFromYMDF(year, first, 1L, 0, FALSE)
  if (how == "floor") {
    return(list(lo = lo))
  }
  # Days from the start of month `first` to the next boundary, which is n
  # months on or the start of the next year.
  leap <- cpp_isLeapYear_integer(year)
  at <- 13L * leap + first
  days <- month_starts[pmin(at + n, 13L * leap + 13L)] - month_starts[at]
  list(lo = lo, hi = lo + days * tpd_of(leap))
}

# Within a year every day has the same number of ticks, so the week starts
# of a year are equally spaced in ticks: a date's distance from the last
# start is one remainder, and only weeks that cross the start of a year
# need the neighbouring year's grid.
week_bounds <- function(k, week_start, how) {
  g <- week_grid(week_start)
  y <- cpp_kronelToY(k)
  first <- g$first[y]
  step <- g$step[y]
  poll_interrupt(k)
  if (how == "ceiling") {
    # The next start, or the date itself where a week starts; the first
    # start of the next year where the year ends first.
    out <- k + (first - k) %% step
    poll_interrupt(k)
    late <- which(out >= g$end[y])
    out[late] <- g$first[y[late] + 1L]
    out[which(out > max_kronel)] <- NA
    return(list(out = out))
  }
  since <- (k - first) %% step
  poll_interrupt(k)
  out <- if (how == "floor") {
    k - since
  } else {
    # The nearer start in time: 3.5 days after a start, in the date's own
    # day lengths, since the days before it count whole.
    k - since + step * (2L * since >= step)
  }
  poll_interrupt(k)
  # Dates before their year's first start (and not rounded up to it) fall
  # in a week that began in the year before.
  early <- which(out < first)
  out[early] <- g$last[y[early] - 1L]
  out[early[out[early] < min_kronel]] <- NA
  if (how == "round") {
    late <- which(out >= g$end[y])
    out[late] <- g$first[y[late] + 1L]
    out[which(out > max_kronel)] <- NA
  }
  list(out = out)
}

# The week starts of each year for weeks that start on `week_start`: the
# first and last in ticks, seven days in ticks, and the year's end, by year.
week_grid <- function(week_start) {
  key <- as.character(week_start)
  grid <- week_grid_cache[[key]]
  if (is.null(grid)) {
    y <- cal_year
    tpd <- cal_tpd[y]
    days <- 365L + cal_leap[y]
    # Days from January 1 to the first start: none where it is one.
    first <- (8L - wday_of_days(cal_jan1[y], week_start)) %% 7L
    last <- first + 7L * ((days - 1L - first) %/% 7L)
    start <- y * year_ticks
    grid <- list(first = by_year(start + first * tpd),
                 last = by_year(start + last * tpd),
                 step = by_year(7L * tpd),
                 end = by_year(start + year_ticks))
    assign(key, grid, envir = week_grid_cache)
  }
  grid
}
week_grid_cache <- new.env(parent = emptyenv())

year_bounds <- function(k, n, how) {
  y <- cpp_kronelToY(k)
  if (n == 1L) {
    lo <- y * year_ticks
    return(list(lo = lo, hi = lo + year_ticks))
  }
  # Years counted from year 0 may leave the range: doubles, then checked.
  first <- as.double(y) - y %% n
  later <- NULL
  if (how == "round") {
    # Nearness in days: years differ in length.
    lo_days <- days_before_year(first)
    x_days <- days_before_year(y) + (k - y * year_ticks) / cal_tpd[y]
    later <- 2 * x_days >= lo_days + days_before_year(first + n)
  }
  list(lo = first * ticks_per_year, hi = (first + n) * ticks_per_year,
       later = later, check_range = TRUE)
}

# Equal steps of a duration from the first valid date; nearness in ticks.
round_to_step <- function(x, unit, n, how) {
  if (length(unit) != 1L || is.na(unit) || tick_doubles_or_na(unit) <= 0) {
    abort("A `unit` spanel must be a single positive duration.")
  }
  step <- tick_doubles_or_na(unit) * n
  k <- tick_doubles_or_na(x)
  lo <- k - (k - min_kronel) %% step
  out <- switch(
    how,
    floor = lo,
    ceiling = lo + step * (k != lo),
    round = lo + step * (2 * (k - lo) >= step)
  )
  with_names_of(new_kronel(ticks_from_doubles(out, min_kronel, max_kronel)), x)
}
