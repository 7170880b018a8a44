# Whole calendar units between two dates. Months (and with them quarters
# and years) and days are counted on the calendar fields and then taken back
# by one where the end has not reached the start's place in its month or
# day; hours and minutes are elapsed clock minutes.

#' Whole calendar units between dates
#'
#' `kronel_count_between()` counts the whole years, quarters, months, weeks,
#' days, hours or minutes from `start` to `end`: the number of units that
#' [kronel_add()] can add to `start` without passing `end`. Ages and tenures
#' are one call: from 2024-03-01 to 2025-03-01 is 1 year, although that
#' leap year is 0.9977 of kronel's equal-length years (`end - start`).
#'
#' Years, quarters and months count the months between the two calendar
#' months, less one when the end's day and time of day are before the
#' start's; so from 31 January to 29 February is 0 months, and from
#' 29 February 2024 to 28 February 2025 is 0 years. Weeks and days count
#' whole days the same way, with the time of day deciding. The start's time
#' of day is compared as [kronel_add()] carries it to the end's day: the
#' same tick of the day, or the same clock minute where one day is in a
#' leap year and the other is not (see [kronel-clock-time]). Hours and
#' minutes count the minutes between the two clock times. When `end` is
#' before `start` the count is negative, and counts towards zero.
#'
#' An interval (a [kronel_interval()]) as `start`, with no `end`, gives the
#' count between its two ends.
#'
#' For years, months, weeks, days, hours and minutes these are the answers
#' of clock's `date_count_between()` for `Date`s and for date-times in UTC
#' that fall on whole minutes. Quarters are whole months divided by three
#' towards zero, as above: going back, clock counts a part of a quarter as
#' a whole one (from 15 January back to 16 October is 0 quarters here and
#' -1 in clock). lubridate's `interval %/% years(1)` gives the same
#' for years and months except on the last days of months, where it adds
#' months with `%m+%` semantics instead of comparing the days.
#'
#' @param start A `kronel` vector, or a `kronel_interval` vector.
#' @param end A `kronel` vector, recycled against `start` when of length 1;
#'   `NULL` when `start` is an interval.
#' @param unit One of `"year"`, `"quarter"`, `"month"`, `"week"`, `"day"`,
#'   `"hour"` and `"minute"` (a plural, and `"min"`, are accepted). A whole
#'   count may come first: `"15 minutes"` counts whole steps of 15 minutes.
#' @return An integer vector; `NA` where either date is missing.
#' @examples
#' born <- as_kronel(c("2024-02-29", "2000-03-01", "2024-03-01"))
#' on <- as_kronel(c("2025-02-28", "2025-03-01", "2025-03-01"))
#' kronel_count_between(born, on, "year")
#' kronel_count_between(born, on, "month")
#' on - born  # durations in equal-length years
#' kronel_count_between(kronel_interval(born, on), unit = "week")
#' kronel_count_between(as_kronel("2024-12-31.5"), as_kronel("2025-01-01.25"), "hours")
#' @export
kronel_count_between <- function(start, end = NULL, unit) {
  if (is_kronel_interval(start)) {
    if (!is.null(end)) {
      stop_arg_must("end", "be NULL when `start` is an interval: its ends ",
                    "are counted between")
    }
    end <- interval_end(start)
    start <- interval_start(start)
  }
  check_kronel(start, "start")
  check_kronel(end, "end")
  u <- check_shift_unit(unit)
  unit <- u$unit
  n <- common_length(list("`start`" = start, "`end`" = end))
  if (n == 0L) {
    return(integer())
  }
  if (unit %in% c("hour", "minute")) {
    minutes <- clock_minutes_between(as.vector(stored_ticks(start)),
                                     as.vector(stored_ticks(end)))
    return(whole_steps(if (unit == "hour") as.integer(minutes / 60) else minutes,
                       u$count))
  }
  a <- cal_parts(rep_len(as.vector(stored_ticks(start)), n))
  b <- cal_parts(rep_len(as.vector(stored_ticks(end)), n))
  out <- switch(
    unit,
    day = , week = {
      days <- towards_zero(cal_days(b) - cal_days(a), compare_day_ticks(a, b))
      if (unit == "week") trunc(days / 7) else days
    },
    {
      da <- day_of_month(a)
      db <- day_of_month(b)
      months <- (b$y - a$y) * 12L + cal_yday_month[cal_yday_index(b)] -
        cal_yday_month[cal_yday_index(a)]
      later <- sign(db - da)
      same_day <- which(later == 0L)
      later[same_day] <- compare_day_ticks(a, b)[same_day]
      months <- towards_zero(months, later)
      switch(unit, year = trunc(months / 12), quarter = trunc(months / 3),
             month = months)
    }
  )
  whole_steps(out, u$count)
}

# Whole steps of a counted unit ("15 minutes") in whole units, towards
# zero; a count of one leaves the units as they are, with no pass more.
whole_steps <- function(units, count) {
  if (count == 1L) as.integer(units) else as.integer(trunc(units / count))
}

# The clock minutes from the dates `a` to the dates `b` (integers of
# lengths that recycle), as integers: the range of dates is some 1.05e9
# minutes.
clock_minutes_between <- function(a, b) {
  days <- day_count(b, cal_days_shift) - day_count(a, cal_days_shift)
  poll_interrupt(a)
  minutes <- keyed_minute_of_day[day_tick_key(b)] -
    keyed_minute_of_day[day_tick_key(a)]
  poll_interrupt(a)
  days * 1440L + minutes
}

day_of_month <- function(p) {
  p$yday - cal_yday_month_start[cal_yday_index(p)] + 1L
}

# -1, 0 or 1 as the end's time of day is before, at or after the start's,
# with the start's clock time carried to the end's day as the calendar
# shifts carry it (carry_tick_of_day()).
compare_day_ticks <- function(a, b) {
  sign(b$tick - carry_tick_of_day(a$tick, a$tpd, b$tpd))
}

# A count of calendar steps less one where the end falls short of the
# start's place (`later` is -1 going forward, 1 going back).
towards_zero <- function(count, later) {
  count - (count > 0L & later < 0L) + (count < 0L & later > 0L)
}
