# Calendar shifts. Months, quarters and years move the
# calendar fields and keep the time of day; days and weeks move whole days;
# hours and minutes move the clock.
# Everything is vectorised over the ticks: the fields come apart with a few
# integer operations and go back together with the constructor routine.

#' Shift dates by calendar units
#'
#' `kronel_add()` moves each date by `n` years, quarters, months, weeks or
#' days on the calendar and keeps its time of day, or moves its clock by `n`
#' hours or minutes.
#'
#' Years, quarters and months change the year and the month and keep the
#' day of the month. When that day does not exist in the target month (31
#' April, 29 February of a common year), `invalid` decides:
#'
#' * `"error"` (the default) stops and names the first such element;
#' * `"previous"` takes the last day of the target month;
#' * `"next"` takes the first day of the month after it;
#' * `"overflow"` lets the extra days run into the next month
#'   (31 April is 1 May, 30 February is 1 or 2 March);
#' * `"NA"` gives `NA`.
#'
#' Weeks and days move by whole days. Hours and minutes move the clock time
#' that [format()][format.kronel()] writes (the whole minute nearest to the
#' date's tick) by that many minutes, across midnight and the end of the
#' year, and give the tick of the new minute: adding 90 minutes to 23:00
#' gives 00:30 the next day, exactly, since every minute has a tick of its
#' own. A kronel has no time zone, so there are no clock changes: this is
#' lubridate's `x + minutes(n)` and clock's `add_minutes()` on a date-time
#' in UTC. A date moved before 1000-01-01.0 or past 3000-01-01.0 is `NA`,
#' as in arithmetic with durations.
#'
#' @section Calendar shifts and durations:
#' `x + spanel(1)` and `kronel_add(x, 1L, "year")` answer different
#' questions. A `spanel` is a length of time: every year has the same length
#' in kronel, so `x + spanel(1)` lands on the same instant of the next year,
#' which is not always the same calendar date and time:
#' 2024-02-29.0 + `spanel(1)` is 2025-02-28.8388, the instant as far into
#' 2025 as 29 February 00:00 was into 2024 (59 of 366 days equal 58.8388 of
#' 365). `kronel_add(x, 1L, "year")` moves the calendar date instead: it
#' gives 2025-02-28 under `invalid = "previous"`, 2025-03-01 under `"next"`.
#' Use a `spanel` for elapsed time and equal steps, `kronel_add()` for
#' "the same date next month or next year".
#'
#' Calendar shifts keep the clock time (see [kronel-clock-time]): the same
#' tick of the day where the two days have the same number of ticks, the
#' same minute where one is in a leap year and the other is not.
#'
#' @section Compared with clock and lubridate:
#' For whole-day values the dates equal clock's `add_years()`,
#' `add_quarters()` and `add_months()` of the same `Date`s with the same
#' `invalid`. For dates with a time of day, kronel's `"previous"` and
#' `"next"` keep the time of day, like clock's `"previous-day"` and
#' `"next-day"`, where clock's `"previous"` and `"next"` would move to the
#' last or first instant. lubridate's `%m+%` is `invalid = "previous"`; its
#' `+ months()` gives `NA` like `invalid = "NA"`.
#'
#' A lubridate period or duration on either side of `+` or `-` is an error
#' whose message writes the `kronel_add()` call that does the same job
#' (`x + days(1)` is `kronel_add(x, 1L, "day")`): kronel moves dates by
#' calendar units only through `kronel_add()`, which asks what to do with a
#' day the target month lacks, and by durations in years with a `spanel`.
#' A duration's seconds are calendar days, hours and minutes here, since a
#' kronel has no time zone; seconds themselves are not kept.
#'
#' @param x A `kronel` vector.
#' @param n Whole numbers of units (negative to go back), recycled against
#'   `x` when of length 1.
#' @param unit One of `"year"`, `"quarter"`, `"month"`, `"week"`, `"day"`,
#'   `"hour"` and `"minute"` (a plural, and `"min"`, are accepted). A whole
#'   count may come first, as lubridate and `seq()` write it: `"6 hours"` is
#'   6 hours, and `n` counts such steps (`kronel_add(x, 2L, "6 hours")` adds
#'   12 hours).
#' @param invalid What to do with a day that does not exist in the target
#'   month: `"error"`, `"previous"`, `"next"`, `"overflow"` or `"NA"`.
#' @return A `kronel` vector as long as the longer of `x` and `n`.
#' @examples
#' x <- as_kronel(c("2024-01-31.5", "2024-02-29", "2024-03-15"))
#' kronel_add(x, 1L, "month", invalid = "previous")
#' kronel_add(x, 1L, "month", invalid = "overflow")
#' kronel_add(x[2], 1L, "year", invalid = "next")
#' x[2] + spanel(1)
#' kronel_add(x, -2L, "week")
#' kronel_add(as_kronel("2024-12-31 23:00", format = "%F %R"), 90L, "minutes")
#' try(kronel_add(x, 1L, "month"))
#' @export
kronel_add <- function(x, n, unit, invalid = "error") {
  check_kronel(x, "x")
  n <- check_whole_numbers(n, "n")
  u <- check_shift_unit(unit)
  unit <- u$unit
  n <- times_unit_count(n, u$count)
  invalid <- check_invalid(invalid)
  len <- common_length(list("`x`" = x, "`n`" = n))
  if (len == 0L) {
    return(new_kronel())
  }
  out <- shift_calendar(x, n, unit, invalid, len)
  if (length(x) == len) with_names_of(out, x) else out
}
invalid_choices <- c("error", "previous", "next", "overflow", "NA")

check_invalid <- function(invalid) {
  if (!(is.character(invalid) && length(invalid) == 1L &&
        invalid %in% invalid_choices)) {
    stop_arg_must("invalid", "be one of \"error\", \"previous\", \"next\", ",
                  "\"overflow\" and \"NA\"")
  }
  invalid
}

# The shift itself, for checked arguments of common length `len`.
shift_calendar <- function(x, n, unit, invalid, len, arg = "x") {
  k <- as.vector(stored_ticks(x))
  if (length(k) != len) {
    k <- rep_len(k, len)
  }
  if (unit %in% c("hour", "minute")) {
    step <- as.double(n) * (if (unit == "hour") 60 else 1)
    if (length(n) == 1L && !is.na(n)) {
      return(new_kronel(shift_clock(k, step)))
    }
    return(new_kronel(kronel_from_clock_minutes(clock_minutes(k) + step)))
  }
  # A million days, months or years leave the range; fewer keep the
  # integer arithmetic below from overflowing.
  n <- pmax(pmin(n, 1000000L), -1000000L)
  if (unit %in% c("day", "week")) {
    return(new_kronel(shift_days(k, if (unit == "week") 7L * n else n)))
  }
  f <- cpp_kronelToYMDF(k)
  months <- f$month - 1L + n * switch(unit, year = 12L, quarter = 3L, month = 1L)
  year <- f$year + months %/% 12L
  poll_interrupt(k)
  month <- months %% 12L + 1L
  day <- f$day
  length_to <- month_length(year, month)
  poll_interrupt(k)
  beyond <- which(day > length_to)
  if (length(beyond) > 0L && invalid %in% c("previous", "next", "overflow")) {
    switch(
      invalid,
      previous = day[beyond] <- length_to[beyond],
      "next" = {
        month[beyond] <- month[beyond] + 1L
        day[beyond] <- 1L
      },
      overflow = {
        month[beyond] <- month[beyond] + 1L
        day[beyond] <- day[beyond] - length_to[beyond]
      }
    )
  }
  # A day beyond the month (under "error" and "NA") comes back as NA. The
  # start of the target day, and then the clock time carried over.
  out <- on_new_day(cpp_kronelFromYMDF(year, month, day, 0, FALSE), k)
  if (invalid == "error" && length(beyond) > 0L) {
    i <- beyond[1L]
    reason <- tryCatch(
      cpp_kronelFromYMDF(year[i], month[i], day[i], f$day_fraction[i], TRUE),
      error = conditionMessage
    )
    stop_at_invalid_day(x, n, unit, i, sprintf(
      "%04d-%02d-%02d does not exist: %s", year[i], month[i], day[i], reason
    ), arg)
  }
  new_kronel(out)
}

# Whole days on. Days in a year all have the same number of ticks, and a
# year's ticks are a whole number of days of either length, so k %/% tpd
# counts days and k %% tpd is the tick of the day. Within a year the shift
# is a multiple of that length and keeps the time of day exactly; dates
# that reach another year (every one, for a shift of a year or more) go
# through the Date routine with their days since 1970-01-01 to the start of
# the new day, and keep their clock time there (on_new_day()). Shifts up to
# a million days keep every number exact.
shift_days <- function(k, days) {
  y <- cpp_kronelToY(k)
  tpd <- cal_tpd[y]
  poll_interrupt(k)
  if (length(days) != 1L || is.na(days) || abs(days) > 365L) {
    return(days_through_dates(k, days, y, tpd))
  }
  out <- k + as.integer(days) * tpd
  poll_interrupt(k)
  other <- which(out %/% year_ticks != y)
  if (length(other) > 0L) {
    out[other] <- days_through_dates(k[other], days, y[other], tpd[other])
  }
  # The last instant is the only date of its year: any day on from it is
  # past the range, though still in the same year by ticks.
  if (max(out, min_kronel, na.rm = TRUE) > max_kronel) {
    out[which(out > max_kronel)] <- NA
  }
  out
}

days_through_dates <- function(k, days, y, tpd) {
  # One shift of the day count for the year and the days together, where
  # the days are one number: a table of 3001 instead of another long vector.
  shift <- if (length(days) == 1L) {
    (cal_days_shift + as.double(days))[y]
  } else {
    cal_days_shift[y] + as.double(days)
  }
  target <- k %/% tpd + shift
  poll_interrupt(k)
  out <- cpp_kronelFromRDateAndFraction(target, 0, FALSE)
  # The routine refuses the day of the last instant, as for Date input:
  # only its start is a date.
  last <- which(target == cal_last_day)
  out[last[k[last] %% tpd[last] == 0L]] <- as.integer(max_kronel)
  on_new_day(out, k)
}

# The starts of the target days `day` of calendar shifts from the dates
# `k`, with the clock time of each date carried over (see
# carry_tick_of_day()); NA where the day is missing or the time would pass
# the last instant.
on_new_day <- function(day, k) {
  from <- cal_tpd[cpp_kronelToY(k)]
  to <- cal_tpd[cpp_kronelToY(day)]
  poll_interrupt(k)
  out <- day + carry_tick_of_day(k %% from, from, to)
  poll_interrupt(k)
  if (max(out, min_kronel, na.rm = TRUE) > max_kronel) {
    out[which(out > max_kronel)] <- NA
  }
  out
}
