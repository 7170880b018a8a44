# The clock time of a date: its hour and minute, to the nearest minute of
# its tick, and the ticks of given minutes. clock exports generics of the
# same names as get_hour() and get_minute() (see R/compat.R). Every verb
# that reads or moves the time of day goes through the rules here; the
# user's view of them is the kronel-clock-time help topic below.

# Clock time is written and counted in whole minutes: the minute nearest to
# the start of each tick. A day has more ticks (1460 or 1464) than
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

# ---- Tables of the day

# Year ticks are a whole number of days of either length (534360 = 366 *
# 1460 = 365 * 1464), so k %% tpd is the tick of the day and k %/% tpd the
# day, without the year. The tables below are indexed by the tick (or
# minute) of the day + 1, plus day_table_offset(tpd): leap-year days come
# first, then common-year days.
day_table_offset <- function(tpd) {
  (tpd - 1460L) * 365L
}

# The minute each tick of the day shows.
day_tick_minute <- c(tick_to_minute(0:1459, 1460L), tick_to_minute(0:1463, 1464L))
# The own tick of each minute of the day (the 1441st is the next midnight).
day_minute_tick <- c(minute_to_tick(0:1440, 1460L), minute_to_tick(0:1440, 1464L))
day_minute_offset <- function(tpd) {
  (tpd - 1460L) %/% 4L * 1441L
}
# Each tick of the day carried to a day of the other length: the own tick
# there of the minute it shows.
day_tick_carried <- c(minute_to_tick(tick_to_minute(0:1459, 1460L), 1464L),
                      minute_to_tick(tick_to_minute(0:1463, 1464L), 1460L))

# The tick of the day `tick` (of a day of `from` ticks) keeps in a day of
# `to` ticks: itself where the two days are alike, so that day fractions
# survive; otherwise the own tick of the minute it shows. A tick that is no
# minute's own tick (20 of a leap-year day, 24 of a common-year day) thus
# becomes the own tick of its minute when the day length changes.
carry_tick_of_day <- function(tick, from, to) {
  carried <- day_tick_carried[tick + day_table_offset(from) + 1L]
  tick + (carried - tick) * (from != to)
}

# ---- Clock work through the tick of the day

# The index of each date's tick of the day into the day tables (NA for
# missing dates), and its year: two table look-ups, one remainder and one
# sum, with no vector of days or fractions.
day_tick_index <- function(k) {
  y <- cpp_kronelToY(k)
  poll_interrupt(k)
  list(y = y, at = k %% cal_tpd[y] + (day_table_offset(cal_tpd) + 1L)[y])
}

# A table over the ticks of both kinds of day (as indexed by
# day_tick_index()) from `f(tick, tpd)`, which gives each tick's new place
# counted from the start of its day (negative or past the day for other
# days), as the change in ticks: a verb on clock time is then
# k + table[index], whatever the length of `k`.
day_tick_moves <- function(f) {
  leap <- 0:1459
  common <- 0:1463
  as.integer(c(f(leap, 1460L) - leap, f(common, 1464L) - common))
}

# Verbs whose answer for the first tick of a day is the same in both kinds
# of day (hours, minutes, floors and rounds to them) need no year table
# beyond the sign: k %% tpd is the tick of the day in a leap year, and
# k %% -tpd is that tick less tpd (0 for the first tick) in a common year,
# so one remainder by a signed length tells both the tick and the kind of
# day. The key of each date into tables of 1465 + that remainder; NA for
# missing dates.
day_tick_key <- function(k) {
  y <- cpp_kronelToY(k)
  poll_interrupt(k)
  k %% (cal_tpd * (2L * (cal_tpd == 1460L) - 1L))[y] + 1465L
}

# A table over those keys from a table over day_tick_index(): common-year
# ticks 1 to 1463 have the keys 2 to 1464 (key 1 is never used), leap-year
# ticks the keys from 1465 on, and the first tick of a day, in both kinds,
# the key 1465, so it must have one answer.
keyed_by_sign <- function(table) {
  leap <- table[1:1460]
  common <- table[1460L + 1:1464]
  stopifnot(identical(leap[1L], common[1L]))
  c(common, leap)
}

# The minute of the day, the hour and the minute of the hour of each tick
# of the day, by key.
keyed_minute_of_day <- keyed_by_sign(day_tick_minute)
keyed_hour <- keyed_minute_of_day %/% 60L
keyed_minute <- keyed_minute_of_day %% 60L

# Tables of moves are made once for each verb and step: `make()` the first
# time `key` is asked for, and kept while there are few of them (a table
# is some 12 kB; shifts by many different steps are not all kept).
day_table_cache <- new.env(parent = emptyenv())
cached_day_table <- function(key, make) {
  table <- day_table_cache[[key]]
  if (is.null(table)) {
    table <- make()
    if (length(day_table_cache) < 64L) {
      assign(key, table, envir = day_table_cache)
    }
  }
  table
}

# Shifts of the clock by `minutes` (one number, less than a year's worth):
# each tick's minute moved, as the new minute's own tick, counted from the
# start of the tick's day.
clock_shift_moves <- function(minutes) {
  cached_day_table(paste("shift", minutes), function() {
    day_tick_moves(function(tick, tpd) {
      m <- tick_to_minute(tick, tpd) + minutes
      days <- m %/% 1440
      days * tpd +
        day_minute_tick[m - days * 1440 + day_minute_offset(tpd) + 1]
    })
  })
}

# kronel integers `k` with their clock moved by `minutes` (one number),
# as kronel_from_clock_minutes(clock_minutes(k) + minutes) gives them.
# Within a year the days keep their length, so the table of moves serves
# every date; dates moved into another year go the long way.
shift_clock <- function(k, minutes) {
  if (abs(minutes) >= 1440 * 365) {
    return(kronel_from_clock_minutes(clock_minutes(k) + minutes))
  }
  d <- day_tick_index(k)
  out <- k + clock_shift_moves(minutes)[d$at]
  poll_interrupt(k)
  d$at <- NULL
  other <- true_positions(out %/% year_ticks != d$y)
  if (length(other) > 0L) {
    out[other] <- kronel_from_clock_minutes(clock_minutes(k[other]) + minutes)
  }
  # The last instant is the only date of its year.
  if (max(out, min_kronel, na.rm = TRUE) > max_kronel) {
    out[which(out > max_kronel)] <- NA
  }
  out
}

# Reading clock time with seconds: the day fraction of the minute that a
# clock shows `seconds` into the day (0 to 86399.99...). The seconds are
# dropped, not rounded: 00:13:59 shows 00:13, as format() of a POSIXct
# writes it. The fraction is the minute's as minute_to_tick() takes it, so
# the routines that take a day fraction give the minute's own tick. Every
# reader of seconds (text and POSIXct) goes through here.
shown_minute_fraction <- function(seconds) {
  seconds %/% 60 * 60 / 86400
}

# kronel integers of the minute that a wall clock shows at each of `wall`
# seconds since 1970-01-01 00:00; NA outside the range of dates.
kronel_from_wall_seconds <- function(wall) {
  days <- wall %/% 86400
  days_to_ticks(days, shown_minute_fraction(wall - days * 86400), FALSE)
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

#' Clock time: the minute a kronel shows
#'
#' A kronel's clock time is the whole minute that `format(x, "%R")` writes:
#' the minute nearest to the start of its tick. A tick is 86400/1460 (about
#' 59.2) seconds in a leap year and 86400/1464 (about 59.0) seconds in a
#' common year, so a day has more ticks than minutes and every minute has a
#' tick of its own, the tick nearest to it. Every verb that reads or moves
#' the time of day works with that minute:
#'
#' * Reading: text and `POSIXct` values give the own tick of the minute they
#'   show. Seconds are dropped, not rounded (00:13:19 and 00:13:59 are both
#'   00:13), so `format(as_kronel(p, tz = z), "%F %R")` is
#'   `format(p, "%F %R")`.
#' * Writing: `%H`, `%M`, `%R`, `%T`, [get_hour()], [get_minute()] and
#'   `as.POSIXct()` give the minute nearest to the tick.
#' * Calendar shifts ([kronel_add()] and [seq()][seq.kronel()] by days,
#'   weeks, months, quarters and years) keep the clock time. Where the two
#'   days have the same number of ticks (both in leap years, or both not)
#'   the tick of the day is kept exactly, so day fractions go there and back
#'   unchanged. Where they differ the minute is kept: the new date is that
#'   minute's own tick in the new day, so 10:17 stays 10:17 from 2023 to
#'   2024 and back. A tick that is no minute's own tick (20 ticks of a leap
#'   day, 24 of a common one, each sharing its minute with that minute's
#'   own tick) keeps its minute and becomes that minute's own tick, so a
#'   shift there and back across a leap year can move it by one tick, never
#'   by a minute.
#' * Hours and minutes ([kronel_add()], `seq(by = "hour")`) move the clock
#'   minute and give the new minute's own tick.
#' * Counts ([kronel_count_between()]) compare dates and clock times as the
#'   shifts carry them, so a date a year on at the same clock time is one
#'   year on.
#' * Boundaries of hours and minutes ([kronel_floor()], [kronel_round()],
#'   `trunc()`, `cut()`, `hist()`, axis breaks in base graphics and ggplot2)
#'   are the own ticks of those minutes, so an event at 04:00 is in the
#'   04:00 bin. A tick that is no minute's own tick lies between two
#'   boundaries and is binned and floored by where it lies.
#'
#' The day fraction (`"2024-03-15.2705"`, `format(x, with_fraction = TRUE)`)
#' is the text that keeps every tick exactly, and [spanel()] durations move
#' dates by equal lengths of time, not by clock time.
#'
#' @name kronel-clock-time
#' @examples
#' x <- as_kronel("2023-03-15 10:17", format = "%F %R")
#' format(kronel_add(x, 1L, "year"), "%F %R")
#' format(as_kronel(as.POSIXct("2024-05-05 00:13:19", tz = "UTC")), "%F %R")
#' kronel_count_between(x, kronel_add(x, 1L, "year"), "year")
NULL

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
#' time is kept to the minute (see [kronel-clock-time]).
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
  keyed_hour[day_tick_key(as.vector(stored_ticks(x)))]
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
  keyed_minute[day_tick_key(as.vector(stored_ticks(x)))]
}

#' @export
get_minute.default <- function(x) {
  hand_over("get_minute", x)
}
