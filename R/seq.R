# Regular sequences of dates: by a duration, or by calendar steps.

#' Sequences of dates
#'
#' `seq()` gives dates from `from` in equal steps of a duration, or in
#' calendar steps of minutes, hours, days, weeks, months, quarters or years,
#' up to `to` or
#' for `length.out` dates. Given `to` and `length.out` without `by`, it gives
#' `length.out` dates evenly spaced from `from` to `to`, to the nearest tick.
#'
#' A calendar step is text as `seq.Date()` takes it: a unit, optionally after
#' a whole number and a space (`"15 min"`, `"2 hours"`, `"day"`, `"2 weeks"`,
#' `"month"`, `"-1 year"`, `"quarter"`). Steps of hours and minutes move the
#' clock time, so an hourly sequence shows whole hours in every year, where
#' a `spanel` step of 1/8784 year would drift (an hour is 61 ticks in a
#' common year and 60 5/6 in a leap year). Element i is `kronel_add(from, (i - 1) * n, unit, invalid)`,
#' always counted from `from`, so a monthly sequence from 31 January keeps to
#' month ends with `invalid = "previous"`, as clock's `date_seq()` does.
#' `seq.Date()` lets such days overflow into the next month instead (that is
#' `invalid = "overflow"` here); kronel stops by default, as clock does, so
#' that the choice is made on purpose.
#'
#' A sequence never passes `to`, and never leaves the range of dates: a
#' `length.out` that would pass 1000-01-01.0 or 3000-01-01.0 is an error,
#' found before anything is allocated.
#'
#' @param from A `kronel` of length 1, not `NA`.
#' @param to A `kronel` of length 1, or `NULL`.
#' @param by A `spanel` of length 1, not zero, or a calendar step as text.
#' @param length.out The number of dates, or `NULL`.
#' @param ... Not used; must be empty.
#' @param invalid For calendar steps of months, quarters and years: what to
#'   do with a day that does not exist in the target month, as in
#'   [kronel_add()].
#' @return A `kronel` vector.
#' @examples
#' from <- as_kronel("2024-01-31")
#' seq(from, by = "month", length.out = 4, invalid = "previous")
#' seq(from, to = as_kronel("2024-03-01"), by = "2 weeks")
#' seq(from, by = spanel(0.25), length.out = 5)
#' seq(as_kronel("2024-12-31.75"), by = "2 hours", length.out = 5)
#' seq(from, to = as_kronel("2024-02-01"), length.out = 3)
#' @export
seq.kronel <- function(from, to = NULL, by, length.out = NULL, ...,
                       invalid = "error") {
  check_dots_empty(...)
  if (!is_kronel(from) || length(from) != 1L || is.na(from)) {
    stop_arg_must("from", "be a single kronel that is not NA")
  }
  if (!is.null(to) && (!is_kronel(to) || length(to) != 1L || is.na(to))) {
    stop_arg_must("to", "be a single kronel that is not NA")
  }
  if (!is.null(length.out)) {
    length.out <- as_number(length.out, "length.out")
    if (length(length.out) != 1L || is.na(length.out) || length.out < 0 ||
        length.out != trunc(length.out)) {
      stop_arg_must("length.out", "be a single whole number, at least 0")
    }
  }
  invalid <- check_invalid(invalid)
  if (missing(by)) {
    if (is.null(to) || is.null(length.out)) {
      abort("Without `by`, both `to` and `length.out` must be given.")
    }
    return(seq_spaced(from, to, length.out))
  }
  if (is.null(to) == is.null(length.out)) {
    abort("Exactly one of `to` and `length.out` must be given.")
  }
  if (is_spanel(by)) {
    return(seq_by_duration(from, to, by, length.out))
  }
  step <- parse_step(by)
  if (is.null(to)) {
    seq_calendar_length(from, step, length.out, invalid)
  } else {
    seq_calendar_to(from, to, step, invalid)
  }
}

seq_spaced <- function(from, to, length.out) {
  a <- tick_doubles_or_na(from)
  if (length.out == 1) {
    return(from)
  }
  if (length.out > max_kronel - min_kronel + 1) {
    abort("`length.out` is longer than the number of ticks from `from` to ",
          "`to`.")
  }
  span <- tick_doubles_or_na(to) - a
  new_kronel(as.integer(a + round(span * (seq_len(length.out) - 1) /
                                    (length.out - 1))))
}

seq_by_duration <- function(from, to, by, length.out) {
  if (length(by) != 1L || is.na(by) || tick_doubles_or_na(by) == 0) {
    stop_arg_must("by", "be a single spanel that is neither NA nor zero")
  }
  step <- tick_doubles_or_na(by)
  a <- tick_doubles_or_na(from)
  if (!is.null(to)) {
    n <- floor((tick_doubles_or_na(to) - a) / step) + 1
    if (n < 1) {
      stop_arg_must("by", "go from `from` towards `to`")
    }
  } else {
    n <- length.out
    last <- a + step * (n - 1)
    if (n > 0 && (last < min_kronel || last > max_kronel)) {
      stop_past_range()
    }
  }
  new_kronel(as.integer(a + step * (seq_len(n) - 1)))
}

# Any step count beyond this leaves the range of dates: 2000 years of the
# unit, and a little more.
max_steps_of <- function(unit) {
  switch(unit, minute = 1.1e9, hour = 1.8e7, 1e6)
}

seq_calendar_length <- function(from, step, length.out, invalid) {
  if (length.out == 0) {
    return(new_kronel())
  }
  last <- (length.out - 1) * step$count
  if (abs(last) > max_steps_of(step$unit) ||
      is.na(kronel_add(from, last, step$unit, "previous"))) {
    stop_past_range()
  }
  daily <- day_steps(from, step, length.out) %||%
    clock_steps(from, step, length.out)
  if (!is.null(daily)) {
    return(new_kronel(daily))
  }
  counts <- (seq_len(length.out) - 1L) * as.integer(step$count)
  shift_calendar(from, counts, step$unit, invalid, length(counts), "from")
}

# The ticks of `from` moved by i * count hours (or minutes), i from 0 to
# n - 1, as kronel_add() gives them, without moving each date on its own.
# The minute of the day comes round again after at most 1440 steps, and
# within a year (where days keep their length) so does the change in ticks
# from one step to the next: each year's run is a running sum of that
# pattern, taken from the first steps of the run. NULL where the general
# path must decide: other units, sequences that leave the range, and
# sequences with few steps in each year.
clock_steps <- function(from, step, n) {
  minutes <- step$count * switch(step$unit, hour = 60, minute = 1, NA)
  if (is.na(minutes) || n < 2) {
    return(NULL)
  }
  m0 <- clock_minutes(as.vector(stored_ticks(from)))
  years <- year_of_day(floor((m0 + c(0, n - 1) * minutes) / 1440))
  crossed <- abs(years[2L] - years[1L])
  if (anyNA(years) || min(years) < 1000L || max(years) > 2999L ||
      crossed > n / 64) {
    return(NULL)
  }
  # The index (from 0) of the first step in each year the sequence enters
  # after the year of `from`.
  starts <- if (crossed == 0L) {
    numeric()
  } else if (minutes > 0) {
    ceiling((cal_jan1[years[1L] + seq_len(crossed)] * 1440 - m0) / minutes)
  } else {
    floor((cal_jan1[years[1L] - seq_len(crossed) + 1L] * 1440 - m0) /
            minutes) + 1
  }
  starts <- unique(c(0, starts))
  lengths <- diff(c(starts, n))
  period <- 1440 / gcd_of(abs(minutes) %% 1440, 1440)
  # The first steps of each run, up to a whole period and one more, and
  # the step before each run but the first.
  first <- pmin(period, lengths - 1) + 1
  at <- c(sequence(first, from = starts), starts[-1L] - 1)
  ticks <- kronel_from_clock_minutes(m0 + at * minutes)
  heads <- ticks[cumsum(c(1, first[-length(first)]))]
  before <- ticks[sum(first) + seq_along(starts[-1L])]
  runs <- split(ticks[seq_len(sum(first))], rep.int(seq_along(first), first))
  steps <- unlist(lapply(seq_along(runs), function(j) {
    d <- diff(runs[[j]])
    # The pattern from the second step on; the first is set below.
    rep_len(c(d[length(d)], d[-length(d)]), lengths[j])
  }), use.names = FALSE)
  steps[starts + 1] <- heads - c(0L, before)
  cumsum(steps)
}

# The greatest common divisor of two whole numbers, 0 and n giving n.
gcd_of <- function(a, b) {
  while (b != 0) {
    r <- a %% b
    a <- b
    b <- r
  }
  a
}

# The ticks of `from` + i * count days (or weeks), i from 0 to n - 1, as
# kronel_add() gives them, without shifting each date on its own. Within a
# year a day is a fixed number of ticks, so the dates of each year are
# equal steps from the first; only the first date of each year is shifted
# as kronel_add() shifts it, which keeps the time of day. NULL where the
# general path must decide: other units, and sequences that reach past the
# years 1000 to 2999 or have steps of more than a thousand years.
day_steps <- function(from, step, n) {
  days <- step$count * switch(step$unit, day = 1, week = 7, NA)
  if (is.na(days) || abs(days) > 365000 || n < 1) {
    return(NULL)
  }
  k <- as.vector(stored_ticks(from))
  p <- cal_parts(k)
  first <- cal_days(p)
  last <- first + (n - 1) * days
  if (min(first, last) < cal_jan1[1000L] || max(first, last) >= cal_last_day) {
    return(NULL)
  }
  # The index of the first date in each year that the sequence enters after
  # the year of `from`, forwards or backwards. A year it steps over has no
  # date, and its index is that of the next year's first date.
  crossed <- abs(year_of_day(last) - p$y)
  starts <- if (crossed == 0L) {
    numeric()
  } else if (days > 0) {
    ceiling((cal_jan1[p$y + seq_len(crossed)] - first) / days)
  } else {
    ceiling((first - cal_jan1[p$y - seq_len(crossed) + 1L] + 1) / -days)
  }
  starts <- unique(c(0, starts))
  lengths <- diff(c(starts, n))
  heads <- c(k, shift_days(rep_len(k, length(starts) - 1L), starts[-1L] * days))
  strides <- as.integer(days) * tpd_of(cpp_isLeapYear_kronel(heads))
  # Each year's run as steps of its stride, and at the start of each run
  # the jump from the last date of the run before: a running sum of
  # integers, exact.
  ends <- heads + strides * (as.integer(lengths) - 1L)
  steps <- rep.int(strides, lengths)
  steps[starts + 1] <- heads - c(0L, ends[-length(ends)])
  cumsum(steps)
}

seq_calendar_to <- function(from, to, step, invalid) {
  a <- tick_doubles_or_na(from)
  b <- tick_doubles_or_na(to)
  if ((b - a) * step$count < 0) {
    stop_arg_must("by", "go from `from` towards `to`")
  }
  # An upper bound on the number of steps: the distance in units, plus one
  # for the rounding of month lengths.
  per_unit <- switch(step$unit, minute = 1 / 1440, hour = 1 / 24, day = 1,
                     week = 7, month = 28, quarter = 89, year = 365)
  days <- abs(as.double(as.Date(to)) - as.double(as.Date(from))) + 1
  n <- min(floor(days / (per_unit * abs(step$count))) + 2,
           max_steps_of(step$unit))
  daily <- day_steps(from, step, n)
  if (is.null(daily) && step$unit %in% c("hour", "minute")) {
    # Every step to the clock minute of `to` (the last may pass its tick).
    minutes <- step$count * (if (step$unit == "hour") 60 else 1)
    steps <- floor((clock_minutes(as.vector(stored_ticks(to))) -
                      clock_minutes(as.vector(stored_ticks(from)))) /
                     minutes) + 1
    daily <- clock_steps(from, step, steps)
  }
  if (!is.null(daily)) {
    # The ticks rise (or fall) with the steps: those within `to` lead.
    within <- if (step$count > 0) daily <= b else daily >= b
    return(new_kronel(daily[seq_len(sum(within))]))
  }
  counts <- (seq_len(n) - 1L) * as.integer(step$count)
  # Which steps stay within `to`: decided on dates that always exist, so
  # that `invalid` is applied only to the elements kept.
  reach <- tick_doubles_or_na(shift_calendar(from, counts, step$unit,
                                             "previous", n, "from"))
  keep <- !is.na(reach) & (if (step$count > 0) reach <= b else reach >= b)
  counts <- counts[keep]
  out <- shift_calendar(from, counts, step$unit, invalid, length(counts),
                        "from")
  # An overflowing last day can pass `to`: it goes.
  ticks <- tick_doubles_or_na(out)
  beyond <- !is.na(ticks) & (if (step$count > 0) ticks > b else ticks < b)
  out[!beyond]
}
