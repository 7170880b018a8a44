# Dates as the times of series: base R's `ts`, whose times are decimal
# years as kronel's are, and the methods that make a kronel an index of
# tsibble and of slider (registered in .onLoad, as both are suggestions).

#' Dates as the times of time series
#'
#' @description
#' A `ts` keeps its times as decimal years, and a kronel is one: every year
#' has the same length, so the two convert without loss. `as_kronel()` of a
#' `ts` gives the dates of its observations (its values are not read, so
#' `as_kronel(AirPassengers)` and `as_kronel(time(AirPassengers))` are the
#' same dates). Monthly and quarterly series give the first day of each
#' month or quarter, as `Date` and tsibble's `yearmonth()` and
#' `yearquarter()` do; any other frequency gives the decimal years as they
#' are, to the nearest tick ([from_decimal_year()]). A `ts` of numbers is
#' taken by `kronel()` and `from_decimal_year()` as numbers:
#' `kronel(floor(time(Nile)), 1, 1)`.
#'
#' `kronel_as_ts()` goes back: the values `x`, observed at the dates
#' `dates`, as a `ts` with the `start` and `frequency` that give those
#' dates. Consecutive months give frequency 12, consecutive quarters 4 and
#' consecutive years 1, each starting at that month, quarter or year; any
#' other equal steps in ticks (a `spanel` step, `seq(from, by = spanel(1 /
#' 52), length.out = n)`) give the frequency that many steps make a year.
#' Days are equal steps only within a year (a day of a leap year is 1460
#' ticks, of a common year 1464), so a daily series over several years is
#' refused: a `zoo` series, `zoo::zoo(x, dates)`, keeps any dates.
#'
#' @section Other time-series packages:
#' * tsibble: a kronel column is an index, `tsibble::as_tsibble(df, index =
#'   when)`, and its interval is the calendar step the dates share: `[1M]`
#'   for month starts, `[1Q]`, `[1Y]`, `[7D]` for weekly dates, `[6h]`,
#'   `[30m]`, as for `Date` and tsibble's `yearmonth()`. Group by calendar
#'   periods with [kronel_floor()]: `index_by(month = ~ kronel_floor(.,
#'   "month"))`. tsibble's gap tools (`has_gaps()`, `fill_gaps()`,
#'   `count_gaps()`, `new_data()`, `as.ts()`) make the missing times with
#'   `seq(by = )` a bare number of the interval's unit, which a kronel
#'   refuses as it refuses every number without a unit, so they stop with
#'   tsibble's "Neither `+` nor `seq()` are defined for class kronel". Make
#'   the full set of times with kronel's own `seq(min(x), max(x), by =
#'   "month")` and join, or use an index of `as.Date(x)` for those steps;
#'   `kronel_as_ts()` makes a `ts`.
#' * slider: `slide_index()` and friends take a kronel `.i` with the default
#'   `.before` and `.after` (0), a `spanel` (`.before = spanel(1)`, a year of
#'   equal length) or a function (`.before = ~ kronel_add(.x, -7L,
#'   "day")`, calendar days). Plain numbers other than 0 are refused: they
#'   count days for a `Date` and seconds for a `POSIXct`, and a kronel has
#'   no unit to give them. `slide_period()` reads its index with the warp
#'   package, which knows only `Date`, `POSIXct` and `POSIXlt`: give it
#'   `as.Date(i)` for whole days, or `as.POSIXct(i)` for times of day (UTC,
#'   where kronel's calendar and clock are those of the `POSIXct`).
#' * xts takes only the time classes it lists itself, so the path is one
#'   conversion each way: `xts::xts(x, order.by = as.POSIXct(dates))`, and
#'   back `as_kronel(zoo::index(series))`. zoo takes a kronel index as it is.
#'
#' @param x For `as_kronel()`, a `ts`; for `kronel_as_ts()`, the values: a
#'   vector, matrix or data frame with one element or row per date.
#' @param dates A `kronel` vector, increasing, without `NA`.
#' @param ... Not used; must be empty.
#' @return `as_kronel()`: a `kronel` vector as long as the series.
#'   `kronel_as_ts()`: a `ts`.
#' @examples
#' head(as_kronel(AirPassengers))
#' as_kronel(time(presidents))[1:5]
#' kronel(floor(time(Nile)), 1, 1)[1:3]
#' when <- as_kronel(AirPassengers)
#' all.equal(kronel_as_ts(as.vector(AirPassengers), when), AirPassengers)
#' kronel_as_ts(1:4, kronel(2024, c(1, 4, 7, 10), 1))
#' @name kronel-time-series
NULL

#' @rdname kronel-time-series
#' @export
as_kronel.ts <- function(x, ...) {
  check_dots_empty(...)
  times <- as.vector(stats::time(x))
  frequency <- stats::frequency(x)
  if (any(times < 1000 | times > 3000, na.rm = TRUE)) {
    abort("The times of `x` must be years from 1000 to 3000, as in a ts ",
          "made with a `start`: `ts(x, start = c(2024, 1), frequency = 12)`.")
  }
  if (frequency %in% c(4, 12)) {
    # Monthly and quarterly times are the year plus the months gone by,
    # within ts's own tolerance.
    steps <- times * frequency
    whole <- round(steps)
    if (all(abs(steps - whole) < getOption("ts.eps", 1e-5) * frequency)) {
      month <- whole %% frequency * (12 / frequency) + 1
      return(kronel(whole %/% frequency, month, 1))
    }
  }
  from_decimal_year(times)
}

#' @rdname kronel-time-series
#' @export
kronel_as_ts <- function(x, dates) {
  check_kronel(dates, "dates")
  n <- length(dates)
  if (NROW(x) != n) {
    stop_arg_must("x", "have one element or row for each of the ", n,
                  " `dates`")
  }
  k <- tick_doubles_or_na(dates)
  if (n == 0L || anyNA(k) || any(diff(k) <= 0)) {
    stop_arg_must("dates", "be increasing dates, at least one, without NA")
  }
  tsp <- regular_tsp(dates, k)
  if (is.null(tsp)) {
    stop_arg_must("dates", "be regular for a ts: consecutive months, ",
                  "quarters or years, or equal steps in ticks (such as ",
                  "steps of a spanel). Days are unequal steps where a leap ",
                  "year meets a common one; a zoo series, ",
                  "`zoo::zoo(x, dates)`, keeps any dates")
  }
  stats::ts(x, start = tsp$start, frequency = tsp$frequency)
}

# The start and frequency of a ts whose times are `dates` (ticks `k`), or
# NULL.
regular_tsp <- function(dates, k) {
  f <- cpp_kronelToYMDF(as.vector(stored_ticks(dates)))
  months <- f$year * 12 + f$month - 1
  step <- unique(diff(months))
  if (length(k) > 1L && all(f$day == 1L & f$day_fraction == 0) &&
      length(step) == 1L && step %in% c(1, 3, 12) &&
      months[1L] %% step == 0) {
    frequency <- 12 / step
    return(list(start = c(f$year[1L], (f$month[1L] - 1) / step + 1),
                frequency = frequency))
  }
  step <- unique(diff(k))
  if (length(step) > 1L) {
    return(NULL)
  }
  list(start = k[1L] / ticks_per_year,
       frequency = if (length(step) == 0L) 1 else ticks_per_year / step)
}

# ---- slider
#
# slider moves each index value by `.before` and `.after` with `i - before`
# and `i + after`, asking slider_plus() and slider_minus() first. Their
# default of 0 leaves a date where it is; any other number has no unit for
# a date, so it is refused with what to write.
slider_plus_number <- function(x, y) {
  slide_by_number(x, y, "after")
}

slider_minus_number <- function(x, y) {
  slide_by_number(x, y, "before")
}

slide_by_number <- function(x, y, side) {
  if (isTRUE(all(y == 0))) {
    return(x)
  }
  sign <- if (side == "before") "-" else ""
  abort("A number as `.", side, "` has no unit for a kronel index. Give a ",
        "spanel, as in `.", side, " = spanel(1)` (a year of equal length), ",
        "or a function, as in `.", side, " = ~ kronel_add(.x, ", sign,
        "7L, \"day\")`.")
}

register_slider_methods <- function() {
  for (type in c("integer", "double")) {
    vctrs::s3_register("slider::slider_plus", paste0("kronel.", type),
                       slider_plus_number)
    vctrs::s3_register("slider::slider_minus", paste0("kronel.", type),
                       slider_minus_number)
  }
}

# ---- tsibble
#
# A kronel is an index; its interval is the calendar step its dates share,
# as tsibble gives a Date index days and a yearmonth index months: whole
# years, quarters or months where every date starts a month, days where
# every date starts a day, hours and minutes where every date is on a
# minute, and else a step in ticks.
index_valid.kronel <- function(x) {
  TRUE
}

interval_pull.kronel <- function(x) {
  k <- sort(unique(tick_doubles_or_na(x)))
  if (length(k) < 2L) {
    return(tsibble::new_interval())
  }
  k <- as.integer(k)
  f <- cpp_kronelToYMDF(k)
  if (all(f$day_fraction == 0)) {
    if (all(f$day == 1L)) {
      months <- f$year * 12 + f$month - 1
      step <- gcd_of_steps(months)
      if (step %% 12 == 0) {
        return(tsibble::new_interval(year = step / 12))
      }
      if (step %% 3 == 0 && all(months %% 3 == 0)) {
        return(tsibble::new_interval(quarter = step / 3))
      }
      return(tsibble::new_interval(month = step))
    }
    return(tsibble::new_interval(day = gcd_of_steps(cal_days(cal_parts(k)))))
  }
  minutes <- clock_minutes(k)
  if (identical(kronel_from_clock_minutes(minutes), k)) {
    step <- gcd_of_steps(minutes)
    if (step %% 1440 == 0) {
      return(tsibble::new_interval(day = step / 1440))
    }
    return(tsibble::new_interval(hour = step %/% 60, minute = step %% 60))
  }
  tsibble::new_interval(.others = list(tick = gcd_of_steps(k)))
}

# The greatest common divisor of the steps between sorted whole numbers.
gcd_of_steps <- function(v) {
  Reduce(function(a, b) {
    while (b != 0) {
      r <- a %% b
      a <- b
      b <- r
    }
    a
  }, unique(diff(as.double(v))))
}
