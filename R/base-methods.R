# Base R's generics for dates, so that the habits of Date and POSIXct users
# (and of lubridate, whose getters read as.POSIXlt()) work on kronels. Each
# method goes through the day or the UTC wall-clock time of a date, where
# a kronel and base R agree exactly on calendar days.

#' Base R's date functions for kronels
#'
#' The generics that base R has for `Date` and `POSIXct` values take
#' kronels too:
#'
#' * `as.POSIXlt()` gives the date and its time of day as wall-clock time in
#'   `tz` (UTC by default), as [as.POSIXct()] does. lubridate's getters read
#'   it, so `lubridate::year()`, `month()`, `wday()`, `hour()`, `minute()`,
#'   `isoweek()`, `quarter(x, fiscal_start = )` and `days_in_month()` work on
#'   kronels, with the time of day.
#' * `weekdays()`, `months()`, `quarters()` and `julian()` as for `Date`;
#'   `julian()` counts the time of day too.
#' * `cut()` by calendar units ("day", "week", "month", "quarter", "year",
#'   with a multiple such as "2 months"), by a number of equal cells, or by
#'   kronel break points; as `cut.Date()` does, intervals are closed on the
#'   left and labelled by the date that starts them.
#' * `trunc(x, units =)` and `round(x, digits =)` with the units "mins",
#'   "hours", "days", "weeks", "months", "quarters" or "years" are
#'   [kronel_floor()] and [kronel_round()] (for other boundaries, multiples
#'   and week starts, call those). "secs" is refused: a kronel keeps clock
#'   time to the minute; convert with [as.POSIXct()] first.
#'
#' `get_fiscal_quarter()` gives the quarter (1 to 4) of a year that starts
#' in the month `fiscal_start`, as lubridate's `quarter(x, fiscal_start =)`
#' does. `get_days_in_month()` gives the number of days in the month of each
#' date, and `get_iso_week()` and `get_iso_year()` the ISO 8601 week (1 to
#' 53, weeks starting on Monday, week 1 holding the year's first Thursday)
#' and the year it belongs to. lubridate's `days_in_month()` and
#' `isoweek()` give the same for kronels; these names do not clash with it.
#'
#' @section Matching, assignment and combination:
#' `%in%`, `match()`, `x[i] <- value`, `x[[i]] <- value`, `c(x, ...)` and
#' `dplyr::between()` take date text, `Date` and `POSIXct` values beside
#' kronels and read them as comparisons do, strictly: `x %in% "2024-01-15"`
#' is `TRUE` exactly where `x == "2024-01-15"` is, and text that is no date
#' is an error naming the element (`table[2]`, `value[1]`). Numbers and
#' other classes are refused, as `==` refuses them.
#'
#' Base R's `match()` is not generic: kronel finds the other side in the
#' frame of `match()`, `%in%` or a function with arguments `x` and `table`.
#' A function of another package that calls `match()` on arguments of other
#' names, and `is.element()` (which strips classes first), compare kronels
#' with kronels only; convert the other side with [as_kronel()] there, or
#' use `vctrs::vec_in()`, which follows the rules above.
#'
#' @param x A `kronel` vector.
#' @param tz A time zone name (UTC by default).
#' @param abbreviate `TRUE` for abbreviated names (not used by
#'   `quarters()`, whose names are short already).
#' @param fiscal_start The month (1 to 12) in which the year of the quarters
#'   starts: with 4, April to June is "Q1".
#' @param origin A `kronel` of length 1: the day that `julian()` counts from
#'   (1970-01-01 by default).
#' @param breaks For `cut()`: a calendar unit such as "month" or "2 weeks",
#'   a single number of cells, or a `kronel` vector of break points.
#' @param labels,start.on.monday,right,... For `cut()`, as for `cut.Date()`;
#'   otherwise not used.
#' @param units,digits For `trunc()` and `round()`: the unit, one of
#'   "mins", "hours", "days", "weeks", "months", "quarters" and "years"
#'   (singulars accepted).
#'   `round()` takes it as its second argument, `digits`, as
#'   `round.POSIXt()` does, since base R's generic has no other.
#' @return `as.POSIXlt()` a `POSIXlt` vector; `weekdays()`, `months()` and
#'   `quarters()` character vectors; `julian()` days since `origin` with
#'   their day fractions, with an `"origin"` attribute; `cut()` a factor;
#'   `trunc()` and `round()` kronels; `get_fiscal_quarter()`,
#'   `get_days_in_month()`,
#'   `get_iso_week()` and `get_iso_year()` integer vectors.
#' @examples
#' x <- as_kronel(c("2024-02-29.75", "2024-12-30", "2025-04-15.5"))
#' as.POSIXlt(x)$hour
#' weekdays(x)
#' months(x, abbreviate = TRUE)
#' quarters(x)
#' get_fiscal_quarter(x, fiscal_start = 4)
#' julian(x)
#' cut(x, "month")
#' table(cut(x, "quarter"))
#' trunc(x, units = "months")
#' round(x, "days")
#' get_days_in_month(x)
#' get_iso_week(x)
#' get_iso_year(x)
#' @name kronel-base
NULL

#' @rdname kronel-base
#' @export
weekdays.kronel <- function(x, abbreviate = FALSE) {
  weekdays(as.Date(x), abbreviate = abbreviate)
}

#' @rdname kronel-base
#' @export
months.kronel <- function(x, abbreviate = FALSE) {
  months(as.Date(x), abbreviate = abbreviate)
}

#' @rdname kronel-base
#' @export
quarters.kronel <- function(x, abbreviate = FALSE) {
  out <- quarters(as.Date(x))
  out[is.na(x)] <- NA_character_
  out
}

#' @rdname kronel-base
#' @export
get_fiscal_quarter <- function(x, fiscal_start = 1L) {
  check_kronel(x, "x")
  if (!(is.numeric(fiscal_start) && length(fiscal_start) == 1L &&
        fiscal_start %in% 1:12)) {
    stop_arg_must("fiscal_start", "be a month, from 1 to 12")
  }
  (get_month(x) - as.integer(fiscal_start)) %% 12L %/% 3L + 1L
}

#' @rdname kronel-base
#' @export
julian.kronel <- function(x, origin = as_kronel("1970-01-01"), ...) {
  check_kronel(origin, "origin")
  if (length(origin) != 1L) {
    stop_arg_must("origin", "be a single date")
  }
  days <- function(k) as.double(as.Date(k)) + get_day_fraction(k)
  out <- days(x) - days(origin)
  attr(out, "origin") <- origin
  out
}

#' @rdname kronel-base
#' @export
cut.kronel <- function(x, breaks, labels = NULL, start.on.monday = TRUE,
                       right = FALSE, ...) {
  if (is_kronel(breaks)) {
    breaks <- sort(unique(breaks[!is.na(breaks)]))
    if (length(breaks) < 2L) {
      stop_arg_must("breaks", "hold at least two dates")
    }
    if (is.null(labels)) {
      labels <- format(breaks[-length(breaks)])
    }
    return(cut(tick_doubles_or_na(x), tick_doubles_or_na(breaks),
               labels = labels, right = right, ...))
  }
  if (!(is.character(breaks) || is.numeric(breaks)) ||
      length(breaks) != 1L || is.na(breaks)) {
    stop_cut_breaks()
  }
  # Units and cells are placed from the earliest date.
  if (all(is.na(x))) {
    stop_bad_argument("x", "hold at least one date that is not NA to place ",
                      "the breaks; give `breaks` as kronel dates to cut ",
                      "dates that are all missing")
  }
  if (is.numeric(breaks)) {
    return(cut_in_cells(x, breaks, labels, right, ...))
  }
  # Calendar days start at the same instant in both classes, so cutting the
  # UTC wall-clock times cuts the dates, in units as base R names them.
  step <- parse_unit(breaks, cut_units, "breaks", counted = "posix",
                     message = NULL)
  if (is.null(step)) {
    stop_cut_breaks()
  }
  breaks <- paste(c(step$count, unit_posix(step$unit)), collapse = " ")
  cut(as.POSIXct(x, tz = "UTC"), breaks, labels = labels,
      start.on.monday = start.on.monday, right = right, ...)
}

# `cells` cells of equal length from the first date to one tick past the
# last, each labelled by the date that starts it.
cut_in_cells <- function(x, cells, labels, right, ...) {
  ticks <- tick_doubles_or_na(x)
  lo <- min(ticks, na.rm = TRUE)
  span <- max(ticks, na.rm = TRUE) + 1 - lo
  # A cell narrower than a tick could hold no date.
  if (!(cells >= 1 && cells <= span && cells == trunc(cells))) {
    abort("A number of `breaks` must be a whole number from 1 to ",
          format(span, scientific = FALSE), ", the number of ticks that ",
          "`x` spans.")
  }
  width <- span / cells
  edges <- lo + width * (0:cells)
  if (is.null(labels)) {
    labels <- format(new_kronel(as.integer(floor(edges[-length(edges)]))))
  }
  cut(ticks, edges, labels = labels, right = right, ...)
}

#' @rdname kronel-base
#' @export
trunc.kronel <- function(x, units = "days", ...) {
  kronel_floor(x, base_unit(units, "trunc", "kronel_floor"))
}

#' @rdname kronel-base
#' @export
round.kronel <- function(x, digits = "days") {
  kronel_round(x, base_unit(digits, "round", "kronel_round"))
}

#' @rdname kronel-base
#' @export
get_days_in_month <- function(x) {
  check_kronel(x, "x")
  month_length(get_year(x), get_month(x))
}

#' @rdname kronel-base
#' @export
get_iso_week <- function(x) {
  iso_week_parts(x)$week
}

#' @rdname kronel-base
#' @export
get_iso_year <- function(x) {
  iso_week_parts(x)$year
}

# The ISO week of a day is the week of its Thursday: the year of that
# Thursday is the ISO year, and its day of the year gives the week.
iso_week_parts <- function(x) {
  check_kronel(x, "x")
  days <- as.double(as.Date(x))
  # 1970-01-01 was a Thursday; Monday is day 0 of the week here.
  monday_based <- (days + 3) %% 7
  thursday <- .Date(days - monday_based + 3)
  yday <- as.integer(format(thursday, "%j"))
  list(year = as.integer(format(thursday, "%Y")), week = (yday - 1L) %/% 7L + 1L)
}
