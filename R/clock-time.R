# The clock time of a date: its hour and minute, to the nearest minute of
# its tick, and the ticks of given minutes. clock exports generics of the
# same names as get_hour() and get_minute() (see R/compat.R).

# Clock time is written and counted in whole minutes: the minute nearest
# to the start of each tick. A day has more ticks (1460 or 1464) than
# minutes (1440), so every minute has a tick of its own, the tick nearest to
# it, whose nearest minute is that minute again. There are no ties:
# 1440/1460 = 72/73 and 1440/1464 = 60/61 never give a half.
cal_minute_of_day <- function(p) {
  tick_to_minute(p$tick, p$tpd)
}

# The minute nearest to each tick of a day of `tpd` ticks, tick * 1440 /
# tpd rounded, as (2 * 1440 * tick + tpd) %/% (2 * tpd); dividing by tpd and
# then by 2 gives the same and spares a vector as long as the ticks.
tick_to_minute <- function(tick, tpd) {
  (tick * 2880L + tpd) %/% tpd %/% 2L
}

# The tick of a day of `tpd` ticks nearest to each minute of the day, ties
# to even. Computed from the day fraction in doubles exactly as the
# routines compute it, so that a minute read from text or from a POSIXct
# and a minute reached by arithmetic are the same tick.
minute_to_tick <- function(minute, tpd) {
  as.integer(round(minute * 60 / 86400 * tpd))
}

# kronel integers from day counts since 1970-01-01 and minutes of the day
# (0 to 1439); NA outside the range of dates.
kronel_from_day_minutes <- function(days, minutes) {
  y <- year_of_day(days)
  tpd <- cal_tpd[y]
  k <- y * ticks_per_year + (days - cal_jan1[y]) * tpd +
    minute_to_tick(minutes, tpd)
  ticks_from_doubles(k, min_kronel, max_kronel)
}

# Day counts and minutes of the day of each date, as clock time shows them.
# Counted from k %/% tpd with the per-year tables below, as get_yday() is:
# six vectors as long as `x` instead of nine, for the time-zone conversions
# and the shifts by hours and minutes.
clock_minutes <- function(x) {
  k <- if (is.object(x)) as.vector(stored_ticks(x)) else x
  y <- cpp_kronelToY(k)
  tpd <- cal_tpd[y]
  day <- k %/% tpd
  (day + cal_days_shift[y]) * 1440 + tick_to_minute(k - day * tpd, tpd)
}

# And back: whole minutes since 1970-01-01 00:00 to kronel integers.
kronel_from_clock_minutes <- function(minutes) {
  days <- floor(minutes / 1440)
  kronel_from_day_minutes(days, minutes - days * 1440)
}

#' Hour and minute of the clock time
#'
#' `get_hour()` gives the hour (0 to 23) and `get_minute()` the minute (0 to
#' 59) of the clock time of each date: the whole minute nearest to the start
#' of its tick, as [format()][format.kronel()] writes it with `%H:%M`.
#' Missing dates give `NA`.
#'
#' These agree with lubridate's `hour()` and `minute()` and clock's
#' `get_hour()` and `get_minute()` of the instant that `as.POSIXct()` gives
#' in UTC. kronel has no seconds: a tick is about 59 seconds long, so clock
#' time is kept to the minute.
#'
#' @param x A `kronel` vector.
#' @return An integer vector as long as `x`.
#' @examples
#' x <- as_kronel(c("2024-03-01 06:30", "2023-12-31 23:59", NA), format = "%F %R")
#' get_hour(x)
#' get_minute(x)
#' @export
get_hour <- function(x) {
  UseMethod("get_hour")
}

#' @export
get_hour.kronel <- function(x) {
  cal_minute_of_day(cal_parts(x)) %/% 60L
}

#' @export
get_hour.default <- function(x) {
  hand_over("get_hour", x)
}

#' @rdname get_hour
#' @export
get_minute <- function(x) {
  UseMethod("get_minute")
}

#' @export
get_minute.kronel <- function(x) {
  cal_minute_of_day(cal_parts(x)) %% 60L
}

#' @export
get_minute.default <- function(x) {
  hand_over("get_minute", x)
}
