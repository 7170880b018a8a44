# Calendar arithmetic on the ticks of a kronel, vectorised in R. A date is
# taken apart with a few integer operations and small lookup tables indexed
# by year (1000 to 3000) and by day of the year, so every function here costs
# a handful of passes over integer vectors and no per-element R code.

# Tables indexed by year - 998, over 999 to 3001 so that the years next to
# every valid date can be looked up too (1000 is index 2, 3000 index 2002).
cal_year <- 999:3001
# Ticks per day: 1460 in a leap year, 1464 in a common year.
tpd_of <- function(leap) {
  1464L - 4L * leap
}
# Days from 1970-01-01 to January 1 of year y, by the Gregorian count; in
# doubles, for years beyond the tables too.
days_before_year <- function(y) {
  before <- y - 1
  before * 365 + before %/% 4 - before %/% 100 + before %/% 400 - 719162
}
cal_jan1 <- as.integer(days_before_year(cal_year))
# 3000-01-01, the day of the last instant, as days since 1970-01-01.
cal_last_day <- cal_jan1[3000L - 998L]

# Which years are leap years is the compiled routine's to say, and this file
# is sourced before the compiled code is loaded: the tables that follow from
# it are empty here and filled by fill_leap_tables() when the package loads.
#   cal_leap: leap year or not; cal_tpd: ticks per day;
#   cal_offset: offset into the day-of-year tables below (0 in a leap year,
#   366 otherwise).
cal_leap <- logical()
cal_tpd <- integer()
cal_offset <- integer()

fill_leap_tables <- function(ns) {
  # The routine answers for valid years only; the two years beyond them
  # are read 400 years inwards, where the calendar repeats.
  inward <- 400L * ((cal_year < 1000L) - (cal_year > 3000L))
  leap <- cpp_isLeapYear_integer(cal_year + inward)
  tpd <- tpd_of(leap)
  assign("cal_leap", leap, envir = ns)
  assign("cal_tpd", tpd, envir = ns)
  assign("cal_offset", 366L * !leap, envir = ns)
  fill_day_count_tables(ns, leap, tpd)
  invisible()
}

# Tables indexed by offset + day of the year (0-based) + 1: the month of
# that day and the day of the year on which that month starts.
cal_month_days <- list(
  leap = c(31L, 29L, 31L, 30L, 31L, 30L, 31L, 31L, 30L, 31L, 30L, 31L),
  common = c(31L, 28L, 31L, 30L, 31L, 30L, 31L, 31L, 30L, 31L, 30L, 31L)
)
cal_yday_month <- c(
  rep.int(1:12, cal_month_days$leap),
  rep.int(1:12, cal_month_days$common)
)
cal_month_start <- list(
  leap = c(0L, cumsum(cal_month_days$leap)),
  common = c(0L, cumsum(cal_month_days$common))
)
cal_yday_month_start <- c(
  rep.int(cal_month_start$leap[1:12], cal_month_days$leap),
  rep.int(cal_month_start$common[1:12], cal_month_days$common)
)

# The parts of each date (a kronel, or its integers) that the calendar
# functions share; every part is NA for a missing date (the year routine
# maps every invalid value to NA).
#   k: the integer data, y: year, i: index into the year tables,
#   tpd: ticks per day, yday: day of the year from 0,
#   tick: tick within the day.
cal_parts <- function(x) {
  k <- if (is.object(x)) as.vector(kronel_data(x)) else x
  y <- cpp_kronelToY(k)
  i <- y - 998L
  tpd <- cal_tpd[i]
  t <- k - y * year_ticks
  yday <- t %/% tpd
  list(k = k, y = y, i = i, tpd = tpd, yday = yday, tick = t - yday * tpd)
}

# Index of each day into the day-of-year tables.
cal_yday_index <- function(p) {
  cal_offset[p$i] + p$yday + 1L
}

# Days since 1970-01-01 of each date.
cal_days <- function(p) {
  cal_jan1[p$i] + p$yday
}

# Clock time is written and counted in whole minutes: the minute nearest
# to the start of each tick. A day has more ticks (1460 or 1464) than
# minutes (1440), so every minute has a tick of its own, the tick nearest to
# it, whose nearest minute is that minute again. There are no ties:
# 1440/1460 = 72/73 and 1440/1464 = 60/61 never give a half.
cal_minute_of_day <- function(p) {
  minute_of_tick(p$tick, p$tpd)
}

# The minute nearest to each tick of a day of `tpd` ticks, tick * 1440 /
# tpd rounded, as (2 * 1440 * tick + tpd) %/% (2 * tpd); dividing by tpd and
# then by 2 gives the same and spares a vector as long as the ticks.
minute_of_tick <- function(tick, tpd) {
  (tick * 2880L + tpd) %/% tpd %/% 2L
}

# The tick of a day of `tpd` ticks nearest to each minute of the day, ties
# to even. Computed from the day fraction in doubles exactly as the
# routines compute it, so that a minute read from text or from a POSIXct
# and a minute reached by arithmetic are the same tick.
minute_tick <- function(minute, tpd) {
  as.integer(round(minute * 60 / 86400 * tpd))
}

# kronel integers from day counts since 1970-01-01 and minutes of the day
# (0 to 1439); NA outside the range of dates.
kronel_from_day_minutes <- function(days, minutes) {
  i <- findInterval(days, cal_jan1)
  i[i == 0L] <- NA
  k <- cal_year[i] * ticks_per_year + (days - cal_jan1[i]) * cal_tpd[i] +
    minute_tick(minutes, cal_tpd[i])
  ticks_in_range(k, min_kronel, max_kronel)
}

# Day counts and minutes of the day of each date, as clock time shows them.
# Counted from k %/% tpd with the per-year tables below, as get_yday() is:
# six vectors as long as `x` instead of nine, for the time-zone conversions
# and the shifts by hours and minutes.
clock_minutes <- function(x) {
  k <- if (is.object(x)) as.vector(kronel_data(x)) else x
  y <- cpp_kronelToY(k)
  tpd <- cal_tpd_by_year[y]
  day <- k %/% tpd
  (day + cal_days_shift[y]) * 1440 + minute_of_tick(k - day * tpd, tpd)
}

# And back: whole minutes since 1970-01-01 00:00 to kronel integers.
kronel_from_clock_minutes <- function(minutes) {
  days <- floor(minutes / 1440)
  kronel_from_day_minutes(days, minutes - days * 1440)
}

# Days in each month and days of the year before each month (13 entries:
# the last is the length of the year), common years first, then leap years.
month_days <- c(cal_month_days$common, cal_month_days$leap)
month_starts <- c(cal_month_start$common, cal_month_start$leap)

month_length <- function(year, month) {
  month_days[month + 12L * cpp_isLeapYear_integer(year)]
}

check_week_start <- function(week_start) {
  if (!(is.numeric(week_start) && length(week_start) == 1L &&
        week_start %in% 1:7)) {
    abort("`week_start` must be a whole number from 1 (Monday) to 7 (Sunday).")
  }
  as.integer(week_start)
}

# Day of the week from a day count since 1970-01-01 (a Thursday): 1 for the
# day `week_start`, 7 for the day before it.
wday_of_days <- function(days, week_start) {
  (days + 4L - week_start) %% 7L + 1L
}

# The day of the year and of the week straight from the stored integers,
# for fields that need nothing else: every year is a whole number of days,
# so k %/% tpd is y * (days in the year) + the day of the year, and one
# per-year constant turns it into either field. The year routine gives the
# index (NA for every invalid value), so a field costs two table lookups,
# one division and one to three more passes, and allocates three vectors as
# long as `x`: arithmetic on a temporary vector reuses its memory.

# A per-year table indexed by the year itself, NA outside cal_year.
by_year <- function(v) {
  out <- rep(NA_integer_, max(cal_year))
  out[cal_year] <- v
  out
}
# Filled with the leap-year tables when the package loads:
#   cal_tpd_by_year: ticks per day; added to k %/% tpd, cal_yday_shift gives
#   the day of the year from 1 and cal_days_shift the days since 1970-01-01.
cal_tpd_by_year <- integer()
cal_yday_shift <- integer()
cal_days_shift <- integer()

fill_day_count_tables <- function(ns, leap, tpd) {
  days_in_year <- 365L + leap
  assign("cal_tpd_by_year", by_year(tpd), envir = ns)
  assign("cal_yday_shift", by_year(1L - cal_year * days_in_year), envir = ns)
  assign("cal_days_shift", by_year(cal_jan1 - cal_year * days_in_year),
         envir = ns)
}

# The stored integers of a date vector without its names, which arithmetic
# would otherwise carry into the field.
bare_ticks <- function(x) {
  k <- kronel_data(x)
  if (is.null(attributes(k))) k else as.vector(k)
}

# k %/% tpd for each date plus `shift` for its year; NA for missing dates.
day_count <- function(k, shift) {
  y <- cpp_kronelToY(k)
  poll_interrupt(y)
  days <- k %/% cal_tpd_by_year[y]
  poll_interrupt(y)
  days + shift[y]
}

#' Day of the year, day of the week, quarter
#'
#' `get_yday()` gives the day of the year (1 to 366), `get_wday()` the day of
#' the week (1 to 7, where 1 is the day `week_start`), and `get_quarter()`
#' the quarter of the year (1 to 4) of each date. Missing dates give `NA`.
#' `get_quarter()` is a generic that clock also exports; both work in
#' either load order, as [get_year()] does.
#'
#' These agree with lubridate's `yday()`, `wday(week_start = )` and
#' `quarter()`. The default week start differs: kronel counts from Monday
#' (ISO 8601, `week_start = 1`), as clock does, while lubridate's `wday()`
#' counts from Sunday unless told otherwise.
#'
#' @param x A `kronel` vector.
#' @param week_start The first day of the week, from 1 (Monday) to 7
#'   (Sunday).
#' @param label For `get_wday()`: `TRUE` gives the names of the days as an
#'   ordered factor whose levels start at `week_start`, as lubridate's
#'   `wday(label = TRUE)` does, in the session's language (as
#'   [weekdays()]).
#' @param abbr With `label = TRUE`: abbreviated names ("Mon") or full ones
#'   ("Monday").
#' @return An integer vector as long as `x` (a factor for `get_wday(label =
#'   TRUE)`). A quarter of a fiscal year that starts in another month than
#'   January is [get_fiscal_quarter()]; `get_quarter()` keeps the one
#'   argument of the generic it shares with clock.
#' @examples
#' x <- as_kronel(c("2024-01-01", "2024-12-31.5", NA))
#' get_yday(x)
#' get_wday(x)
#' get_wday(x, week_start = 7)
#' get_wday(x, label = TRUE)
#' get_quarter(x)
#' @export
get_yday <- function(x) {
  check_kronel(x, "x")
  day_count(bare_ticks(x), cal_yday_shift)
}

#' @rdname get_yday
#' @export
get_wday <- function(x, week_start = 1L, label = FALSE, abbr = TRUE) {
  check_kronel(x, "x")
  week_start <- check_week_start(week_start)
  check_flag(label, "label")
  check_flag(abbr, "abbr")
  # The weekday of day 0 of each year's count folded into the table, so
  # that what is left per date is a remainder and an addition.
  shift <- (cal_days_shift + 4L - week_start) %% 7L
  wday <- day_count(bare_ticks(x), shift) %% 7L
  poll_interrupt(wday)
  wday <- wday + 1L
  if (!label) {
    return(wday)
  }
  # The names in the session's language, from the week of Monday
  # 2024-01-01, in the order that week_start gives.
  monday <- as.Date("2024-01-01")
  names <- format(monday + (week_start - 1L + 0:6) %% 7L,
                  if (abbr) "%a" else "%A")
  factor(names[wday], levels = names, ordered = TRUE)
}

#' @rdname get_yday
#' @export
get_quarter <- function(x) {
  UseMethod("get_quarter")
}

#' @export
get_quarter.kronel <- function(x) {
  (cpp_kronelToM(kronel_data(x)) + 2L) %/% 3L
}

# Shared with clock: see R/compat.R.
#' @export
get_quarter.default <- function(x) {
  hand_over("get_quarter", x)
}
