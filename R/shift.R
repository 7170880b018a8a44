# Calendar shifts and sequences. Months, quarters and years move the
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
#' The time of day is kept as a day fraction; when the day length in ticks
#' changes (a leap year to a common year), it is the nearest tick, ties to
#' even, as when dates are built from fields.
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
#' @param x A `kronel` vector.
#' @param n Whole numbers of units (negative to go back), recycled against
#'   `x` when of length 1.
#' @param unit One of `"year"`, `"quarter"`, `"month"`, `"week"`, `"day"`,
#'   `"hour"` and `"minute"` (a plural, and `"min"`, are accepted).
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
  unit <- check_shift_unit(unit)
  invalid <- check_invalid(invalid)
  len <- common_length(list("`x`" = x, "`n`" = n))
  if (len == 0L) {
    return(new_kronel())
  }
  out <- shift_calendar(x, n, unit, invalid, len)
  if (length(x) == len) with_names_of(out, x) else out
}

shift_units <- c("year", "quarter", "month", "week", "day", "hour",
                 "minute")
invalid_choices <- c("error", "previous", "next", "overflow", "NA")

# A unit name from `units`, plurals and "min" accepted; NULL if none.
unit_name <- function(unit, units) {
  if (is.character(unit) && length(unit) == 1L && !is.na(unit)) {
    name <- sub("s$", "", unit)
    if (name == "min") name <- "minute"
    if (name %in% units) {
      return(name)
    }
  }
  NULL
}

check_shift_unit <- function(unit) {
  unit_name(unit, shift_units) %||%
    abort("`unit` must be one of \"year\", \"quarter\", \"month\", ",
          "\"week\", \"day\", \"hour\" and \"minute\".")
}

check_invalid <- function(invalid) {
  if (!(is.character(invalid) && length(invalid) == 1L &&
        invalid %in% invalid_choices)) {
    abort("`invalid` must be one of \"error\", \"previous\", \"next\", ",
          "\"overflow\" and \"NA\".")
  }
  invalid
}

# Whole numbers of units as integers; NA allowed.
check_whole_numbers <- function(n, arg) {
  if (is_all_na_logical(n)) {
    return(rep(NA_integer_, length(n)))
  }
  if (is.object(n) || !(is.integer(n) || is.double(n))) {
    abort("`", arg, "` must be an integer or double vector.")
  }
  n <- as.vector(n)
  if (is.double(n)) {
    ok <- is.na(n) & !is.nan(n) | is.finite(n) & n == trunc(n)
    if (!all(ok)) {
      abort("`", arg, "` must hold whole numbers.")
    }
    # Beyond two billion minutes every shift leaves the range anyway.
    n <- as.integer(pmax(pmin(n, 2e9), -2e9))
  }
  n
}

# The shift itself, for checked arguments of common length `len`.
shift_calendar <- function(x, n, unit, invalid, len, arg = "x") {
  k <- as.vector(kronel_data(x))
  if (length(k) != len) {
    k <- rep_len(k, len)
  }
  if (unit %in% c("hour", "minute")) {
    minutes <- clock_minutes(k) + as.double(n) * (if (unit == "hour") 60 else 1)
    return(new_kronel(kronel_from_clock_minutes(minutes)))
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
  # A day beyond the month (under "error" and "NA") comes back as NA.
  out <- cpp_kronelFromYMDF(year, month, day, f$day_fraction, FALSE)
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
# through the Date routine with their days since 1970-01-01 and their time
# of day as a fraction, which it turns into the nearest tick of the new day
# (the same tick where the day has the same length). Shifts up to a million
# days keep every number exact.
shift_days <- function(k, days) {
  y <- cpp_kronelToY(k)
  tpd <- cal_tpd_by_year[y]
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
  fraction <- k %% tpd / tpd
  poll_interrupt(k)
  # One shift of the day count for the year and the days together, where
  # the days are one number: a table of 3001 instead of another long vector.
  shift <- if (length(days) == 1L) {
    (cal_days_shift + as.double(days))[y]
  } else {
    cal_days_shift[y] + as.double(days)
  }
  target <- k %/% tpd + shift
  poll_interrupt(k)
  out <- cpp_kronelFromRDateAndFraction(target, fraction, FALSE)
  # The routine refuses the day of the last instant, as for Date input.
  last <- which(target == cal_last_day)
  out[last[fraction[last] == 0]] <- as.integer(max_kronel)
  out
}

stop_at_invalid_day <- function(x, n, unit, i, reason, arg) {
  xi <- if (length(x) == 1L) 1L else i
  ni <- if (length(n) == 1L) n else n[i]
  stop_kronel(
    "kronel_error_invalid_shift",
    "Can't add ", ni, " ", unit, if (abs(ni) != 1L) "s", " to ",
    element_at(arg, xi, format(x[xi])), ": ", reason,
    " Choose another `invalid`: ",
    "\"previous\", \"next\", \"overflow\" or \"NA\".",
    .fields = list(position = i, input = x[xi])
  )
}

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
    abort("`from` must be a single kronel that is not NA.")
  }
  if (!is.null(to) && (!is_kronel(to) || length(to) != 1L || is.na(to))) {
    abort("`to` must be a single kronel that is not NA.")
  }
  if (!is.null(length.out)) {
    length.out <- as_number(length.out, "length.out")
    if (length(length.out) != 1L || is.na(length.out) || length.out < 0 ||
        length.out != trunc(length.out)) {
      abort("`length.out` must be a single whole number, at least 0.")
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

# No single element is allowed to leave the range; the last one is the
# farthest, so it is checked, in doubles, before the result is allocated.
stop_past_range <- function() {
  abort("`length.out` is too long: the sequence would leave the range of ",
        "dates, 1000-01-01.0 to 3000-01-01.0.")
}

seq_spaced <- function(from, to, length.out) {
  a <- tick_doubles(from)
  if (length.out == 1) {
    return(from)
  }
  if (length.out > max_kronel - min_kronel + 1) {
    abort("`length.out` is longer than the number of ticks from `from` to ",
          "`to`.")
  }
  span <- tick_doubles(to) - a
  new_kronel(as.integer(a + round(span * (seq_len(length.out) - 1) /
                                    (length.out - 1))))
}

seq_by_duration <- function(from, to, by, length.out) {
  if (length(by) != 1L || is.na(by) || spanel_ticks(by) == 0) {
    abort("`by` must be a single spanel that is neither NA nor zero.")
  }
  step <- spanel_ticks(by)
  a <- tick_doubles(from)
  if (!is.null(to)) {
    n <- floor((tick_doubles(to) - a) / step) + 1
    if (n < 1) {
      abort("`by` must go from `from` towards `to`.")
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

# A calendar step from text such as "2 weeks" or "-1 year".
parse_step <- function(by) {
  bad <- function() {
    abort("`by` must be a spanel or a calendar step such as \"15 min\", ",
          "\"hour\", \"day\", \"2 weeks\", \"month\", \"-1 year\" or ",
          "\"quarter\".")
  }
  if (!is.character(by) || length(by) != 1L || is.na(by)) {
    bad()
  }
  parts <- regmatches(by, regexec(
    "^(?:([+-]?[0-9]+) )?(min|minute|hour|day|week|month|quarter|year)s?$",
    by, perl = TRUE
  ))[[1L]]
  if (length(parts) == 0L) {
    bad()
  }
  count <- if (nzchar(parts[2L])) as.double(parts[2L]) else 1
  # Beyond two billion units every step leaves the range anyway, as in
  # kronel_add(); the count then stays an integer.
  count <- max(min(count, 2e9), -2e9)
  if (count == 0) {
    abort("`by` must not be a step of zero.")
  }
  list(count = count, unit = unit_name(parts[3L], shift_units))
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
  daily <- day_steps(from, step, length.out)
  if (!is.null(daily)) {
    return(new_kronel(daily))
  }
  counts <- (seq_len(length.out) - 1L) * as.integer(step$count)
  shift_calendar(from, counts, step$unit, invalid, length(counts), "from")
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
  k <- as.vector(kronel_data(from))
  p <- cal_parts(k)
  first <- cal_days(p)
  last <- first + (n - 1) * days
  if (min(first, last) < cal_jan1[2L] || max(first, last) >= cal_last_day) {
    return(NULL)
  }
  # The index of the first date in each year that the sequence enters after
  # the year of `from`, forwards or backwards. A year it steps over has no
  # date, and its index is that of the next year's first date.
  crossed <- abs(year_of_day(last) - p$y)
  starts <- if (crossed == 0L) {
    numeric()
  } else if (days > 0) {
    ceiling((cal_jan1[p$i + seq_len(crossed)] - first) / days)
  } else {
    ceiling((first - cal_jan1[p$i - seq_len(crossed) + 1L] + 1) / -days)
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

# The year of each day counted from 1970-01-01, within the tables.
year_of_day <- function(day) {
  findInterval(day, cal_jan1) + 998L
}

seq_calendar_to <- function(from, to, step, invalid) {
  a <- tick_doubles(from)
  b <- tick_doubles(to)
  if ((b - a) * step$count < 0) {
    abort("`by` must go from `from` towards `to`.")
  }
  # An upper bound on the number of steps: the distance in units, plus one
  # for the rounding of month lengths.
  per_unit <- switch(step$unit, minute = 1 / 1440, hour = 1 / 24, day = 1,
                     week = 7, month = 28, quarter = 89, year = 365)
  days <- abs(as.double(as.Date(to)) - as.double(as.Date(from))) + 1
  n <- min(floor(days / (per_unit * abs(step$count))) + 2,
           max_steps_of(step$unit))
  daily <- day_steps(from, step, n)
  if (!is.null(daily)) {
    # The ticks rise (or fall) with the steps: those within `to` lead.
    within <- if (step$count > 0) daily <= b else daily >= b
    return(new_kronel(daily[seq_len(sum(within))]))
  }
  counts <- (seq_len(n) - 1L) * as.integer(step$count)
  # Which steps stay within `to`: decided on dates that always exist, so
  # that `invalid` is applied only to the elements kept.
  reach <- tick_doubles(shift_calendar(from, counts, step$unit, "previous",
                                       n, "from"))
  keep <- !is.na(reach) & (if (step$count > 0) reach <= b else reach >= b)
  counts <- counts[keep]
  out <- shift_calendar(from, counts, step$unit, invalid, length(counts),
                        "from")
  # An overflowing last day can pass `to`: it goes.
  ticks <- tick_doubles(out)
  beyond <- !is.na(ticks) & (if (step$count > 0) ticks > b else ticks < b)
  out[!beyond]
}
