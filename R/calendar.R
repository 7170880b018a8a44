# Calendar arithmetic on the ticks of a kronel, vectorised in R. A date is
# taken apart with a few integer operations and small lookup tables indexed
# by year (1000 to 3000) and by day of the year, so every function here costs
# a handful of passes over integer vectors and no per-element R code.

# The parts of each date (a kronel, or its integers) that the calendar
# functions share; every part is NA for a missing date (the year routine
# maps every invalid value to NA).
#   k: the integer data, y: year (the index into the year tables),
#   tpd: ticks per day, yday: day of the year from 0,
#   tick: tick within the day.
cal_parts <- function(x) {
  k <- if (is.object(x)) as.vector(stored_ticks(x)) else x
  y <- cpp_kronelToY(k)
  tpd <- cal_tpd[y]
  t <- k - y * year_ticks
  yday <- t %/% tpd
  list(k = k, y = y, tpd = tpd, yday = yday, tick = t - yday * tpd)
}

# Index of each day into the day-of-year tables.
cal_yday_index <- function(p) {
  cal_offset[p$y] + p$yday + 1L
}

# Days since 1970-01-01 of each date.
cal_days <- function(p) {
  cal_jan1[p$y] + p$yday
}

month_length <- function(year, month) {
  month_days[month + 12L * cpp_isLeapYear_integer(year)]
}

check_week_start <- function(week_start) {
  if (!(is.numeric(week_start) && length(week_start) == 1L &&
        week_start %in% 1:7)) {
    stop_arg_must("week_start",
                  "be a whole number from 1 (Monday) to 7 (Sunday)")
  }
  as.integer(week_start)
}

# Day of the week from a day count since 1970-01-01 (a Thursday): 1 for the
# day `week_start`, 7 for the day before it.
wday_of_days <- function(days, week_start) {
  (days + 4L - week_start) %% 7L + 1L
}

# The day key of each stored tick (see weekday_by_day_key()), or NULL when
# some value is outside the range of dates: their keys could fall on a
# valid day, or index nothing.
day_key <- function(k) {
  if (is.null(extremes_in_range(k, min_kronel, max_kronel))) {
    return(NULL)
  }
  key <- k %/% 1460L
  poll_interrupt(key)
  key <- key + k %/% 1464L
  poll_interrupt(key)
  key
}

# k %/% tpd for each date plus `shift` for its year; NA for missing dates.
day_count <- function(k, shift) {
  y <- cpp_kronelToY(k)
  poll_interrupt(y)
  days <- k %/% cal_tpd[y]
  poll_interrupt(y)
  days + shift[y]
}
