# Dates from and to other types: Date, numbers and decimal years. Text is
# read in R/text-read.R, and date-times with zones in R/timezone.R.

#' Convert to a kronel
#'
#' `as_kronel()` reads date text, converts `Date` and `POSIXct` values, and
#' passes `kronel` vectors through. A logical vector of `NA` gives `NA` dates.
#'
#' Date text is "YYYY-MM-DD", optionally followed by a point and the digits of
#' the day fraction ("2024-01-01.5" is noon). Nothing is trimmed. A `POSIXct`
#' value gives its calendar date and wall-clock time of day in UTC or in the
#' zone named by `tz` (see "Time zones"); a `Date` gives its day, at
#' `day_fraction`.
#'
#' @param x A character, `Date`, `POSIXct` or `kronel` vector.
#' @param day_fraction For character input: `NULL` to read the fraction from
#'   the text, or the day fraction to apply to texts that have none. For
#'   `Date` input: the day fraction, 0 by default.
#' @param strict `TRUE` to stop with an error at the first invalid value,
#'   `FALSE` to return `NA` for it.
#' @param blank_is_NA `TRUE` to read the empty text `""` as `NA`; `FALSE` to
#'   refuse it (whatever `strict` says).
#' @param ... Not used; must be empty.
#' @return A `kronel` vector as long as `x`.
#' @examples
#' as_kronel(c("2024-01-01", "2024-03-01.25", NA))
#' as_kronel("2024-01-01", day_fraction = 0.75)
#' as_kronel(as.Date("1969-07-20"), day_fraction = 0.5)
#' as_kronel(as.POSIXct("2024-06-01 18:00", tz = "UTC"))
#' @export
as_kronel <- function(x, ...) {
  UseMethod("as_kronel")
}

#' @export
as_kronel.default <- function(x, ...) {
  stop_cannot_convert(class(x)[1L], "a kronel")
}

#' @export
as_kronel.kronel <- function(x, ...) {
  check_dots_empty(...)
  x
}

#' @export
as_kronel.logical <- function(x, ...) {
  check_dots_empty(...)
  if (!is_all_na_logical(x)) {
    stop_cannot_convert("logical", "a kronel", "unless it holds only NA")
  }
  new_kronel(rep(NA_integer_, length(x)))
}

#' @rdname as_kronel
#' @export
as_kronel.Date <- function(x, day_fraction = 0, strict = TRUE, ...) {
  check_dots_empty(...)
  check_flag(strict, "strict")
  day_fraction <- as_number(day_fraction, "day_fraction")
  days <- as.double(unclass(x))
  n <- common_length(list("`x`" = days, "`day_fraction`" = day_fraction))
  out <- if (n == 0L) integer() else days_to_ticks(days, day_fraction, strict)
  with_names_of(new_kronel(out), x)
}

# Days since 1970-01-01 (R's Date values) and day fractions, of length 1 or
# a common length, to kronel integers. A fraction outside [0, 1] is refused
# (or NA) as the field constructor refuses it. The Date routine refuses the
# day 3000-01-01 although its start is the last valid date; that instant is
# also the end of 2999-12-31, so those elements are taken in that form. Both
# repairs look only at elements the routine left NA or at fractions that
# are out of range, so valid input pays nothing for them.
days_to_ticks <- function(days, day_fraction, strict) {
  # The routine's own strict mode lets NaN and out-of-range fractions
  # through, so it can do the whole job only when they are all in [0, 1].
  fractions_plain <- !anyNA(day_fraction) &&
    !outside_unit_interval(day_fraction)
  fast_or_explain(
    strict && fractions_plain,
    function() cpp_kronelFromRDateAndFraction(days, day_fraction, TRUE),
    function() explain_from_days(days, day_fraction, strict)
  )
}

explain_from_days <- function(days, day_fraction, strict) {
  out <- cpp_kronelFromRDateAndFraction(days, day_fraction, FALSE)
  if (outside_unit_interval(day_fraction)) {
    out[!(day_fraction >= 0 & day_fraction <= 1)] <- NA_integer_
  }
  latest <- suppressWarnings(max(days, na.rm = TRUE))
  if (latest >= cal_last_day && anyNA(out)) {
    missing_at <- which(is.na(out))
    last <- missing_at[
      floor(recycled_elements(days, missing_at)) %in% cal_last_day &
        recycled_elements(day_fraction, missing_at) %in% 0
    ]
    if (length(last) > 0L) {
      out[last] <- cpp_kronelFromRDateAndFraction(cal_last_day - 1, 1, FALSE)
    }
  }
  if (strict) {
    fraction_refused <- function(f) {
      is.nan(f) || (!is.na(f) && (f < 0 || f > 1))
    }
    stop_at_first_failure(
      out,
      expected_na = function(i) {
        d <- recycled_elements(days, i)
        f <- recycled_elements(day_fraction, i)
        (is.na(d) & !is.nan(d)) | (is.na(f) & !is.nan(f))
      },
      reason_at = function(i) {
        if (fraction_refused(element(day_fraction, i))) {
          stop_arg_must("day_fraction", "be in the interval [0,1]")
        }
        cpp_kronelFromRDateAndFraction(element(days, i), 0, TRUE)
      },
      describe = function(i) {
        f <- element(day_fraction, i)
        if (fraction_refused(f)) {
          j <- (i - 1L) %% length(day_fraction) + 1L
          paste0("`day_fraction[", j, "]` (", format(f, digits = 15L), ")")
        } else {
          j <- (i - 1L) %% length(days) + 1L
          date <- format(structure(element(days, i), class = "Date"))
          paste0("`x[", j, "]` (", encodeString(date, quote = "\""), ")")
        }
      }
    )
  }
  out
}

outside_unit_interval <- function(x) {
  if (length(x) == 0L) {
    return(FALSE)
  }
  # min() and max() read in place; range() would copy the vector.
  suppressWarnings(min(x, na.rm = TRUE) < 0 || max(x, na.rm = TRUE) > 1)
}

#' @rdname as_kronel
#' @export
as_kronel.numeric <- function(x, format = NULL, ...) {
  if (is.null(format)) {
    abort("`x` is a number, and numbers are no dates by themselves. For ",
          "numbers such as 20081028 give their layout, ",
          "`as_kronel(x, format = \"%Y%m%d\")`; for decimal years use ",
          "`from_decimal_year(x)`.")
  }
  if (is.object(x)) {
    stop_cannot_convert(class(x)[1L], "a kronel")
  }
  text <- formatC(x, format = "f", digits = 0L, width = 1L)
  text[is.na(x)] <- NA_character_
  with_names_of(as_kronel.character(text, format = format, ...), x)
}

#' Convert a kronel to other types
#'
#' `as.Date()` gives the calendar day of each date, without its time of day.
#' `as.POSIXct()` gives the date and its time of day as wall-clock time in
#' the time zone `tz`. `as.double()` gives the decimal year (see
#' [decimal_year()]), which is where plots put a date. `as.character()` and `format()` write date text;
#' `format()` writes the day fraction when `with_fraction` is `TRUE`, and by
#' default when any element has a non-zero fraction, so that a printed
#' vector lines up. `as.character()` writes each element on its own: the
#' fraction only where that date has one, so text made from a part of a
#' vector is the text of the same dates in the whole vector (as
#' `as.character()` of `POSIXct` does from R 4.3).
#'
#' @section Clock time:
#' With `options(kronel.clock_time = TRUE)`, dates with a time of day print
#' and are written by `format()` and `as.character()` as clock time,
#' `"2024-03-01 01:00"`, instead of the day fraction, `"2024-03-01.0418"`;
#' dates without one stay `"2024-03-01"`. The default is `FALSE`. Clock
#' time is written to the minute (see [kronel-layouts]), which is one tick
#' for every minute but not for every tick: the day fraction is the text
#' that reads back exactly, and `format(x, with_fraction = TRUE)` writes it
#' whatever the option says. `as_kronel()` reads both.
#'
#' @param x A `kronel` vector.
#' @param tz A time zone name (UTC by default); `""` is the session's time
#'   zone. An unknown name is an error. One name per element of `x` gives
#'   each element's instant in its own zone, as lubridate's `force_tzs()`
#'   does; the result shows them in UTC, since a `POSIXct` shows one zone.
#' @param with_fraction `TRUE` or `FALSE`, or `NULL` to write fractions only
#'   when some element has one.
#' @param ... `format()` and `as.character()` take and ignore the arguments
#'   that printers pass to every column (those of [format.default()] and
#'   [print.default()], and data.table's `timezone`), as [format.Date()]
#'   does; any other is an error. Not used otherwise.
#' @return A `Date`, `POSIXct`, character or double vector as long as `x`.
#' @examples
#' x <- kronel(2024, 1, 1:2, day_fraction = c(0, 0.5))
#' format(x)
#' format(x, with_fraction = FALSE)
#' as.Date(x)
#' as.POSIXct(x)
#' format(x, "%d %B %Y, %H:%M")
#' as.character(x)
#' old <- options(kronel.clock_time = TRUE)
#' x
#' options(old)
#' @name kronel-conversion
NULL

#' @rdname kronel-conversion
#' @export
as.Date.kronel <- function(x, ...) {
  # In doubles, as R stores its dates: a double shift makes the sum one.
  days <- day_count(stored_ticks(x), as.double(cal_days_shift))
  structure(days, class = "Date")
}

# A kronel as a number is its decimal year, which is where plots put it.
#' @rdname kronel-conversion
#' @export
as.double.kronel <- function(x, ...) {
  decimal_year(x)
}

#' @rdname kronel-base
#' @export
as.POSIXlt.kronel <- function(x, tz = "UTC", ...) {
  as.POSIXlt(as.POSIXct(x, tz = tz), tz = tz)
}

#' Decimal years
#'
#' `decimal_year()` gives each date as a year with a fraction: the year plus
#' the tick within the year divided by 534360. Since every year has the same
#' length, equal differences of decimal years are equal spans of time.
#' `from_decimal_year()` gives the date of the nearest tick, so that
#' `from_decimal_year(decimal_year(x))` is exactly `x`.
#'
#' @param x For `decimal_year()`, a `kronel` vector; for
#'   `from_decimal_year()`, a numeric vector of decimal years from 1000 to
#'   3000.
#' @param strict `TRUE` to stop with an error at the first value outside the
#'   range of dates, `FALSE` to return `NA` for it.
#' @return A double vector, or a `kronel` vector, as long as `x`.
#' @examples
#' decimal_year(as_kronel("2024-07-02.0"))
#' from_decimal_year(2024.5)
#' @export
decimal_year <- function(x) {
  check_kronel(x, "x")
  # One division: the double nearest to the exact quotient, so that the
  # nearest tick of its product with the ticks of a year is the tick itself.
  tick_doubles_or_na(x) / ticks_per_year
}

#' @rdname decimal_year
#' @export
from_decimal_year <- function(x, strict = TRUE) {
  check_flag(strict, "strict")
  x <- as_number(x, "x")
  ticks <- round(x * ticks_per_year)
  outside <- is.na(ticks) | ticks < min_kronel | ticks > max_kronel
  outside[is.na(x) & !is.nan(x)] <- FALSE
  if (strict && any(outside)) {
    stop_arg_must("x", "be decimal years from 1000 to 3000")
  }
  new_kronel(ticks_from_doubles(ticks, min_kronel, max_kronel))
}
