# The calendar fields of a date: year, month, day, day of the year and of
# the week, quarter, and whether its year is a leap year.

#' Take dates apart
#'
#' The calendar fields of each date: year, month, day and day fraction, or
#' all four at once as a data frame. `get_start_anniversary()` gives the
#' calendar day whose start anniversary (see [start_anniversary()]) each
#' date is, and `NA` for dates that are no start anniversary.
#' `with_day_fraction()` moves each date to another time of its day.
#'
#' `get_year()`, `get_month()` and `get_day()` are generics that clock also
#' exports. Whichever package is attached last, both work on both packages'
#' classes: kronel's methods are registered on clock's generics when clock
#' is loaded, and kronel's generics hand every class they have no method for
#' to clock's when clock is loaded and has a method for it.
#'
#' @param x A `kronel` vector.
#' @param day_fraction The new time of day, from 0 to 1 (1 is the start of
#'   the next day).
#' @param strict `TRUE` to stop with an error at the first invalid value,
#'   `FALSE` to return `NA` for it.
#' @return `get_year()`, `get_month()` and `get_day()` give integer vectors,
#'   `get_day_fraction()` a double vector, `get_ymdf()` a data frame with
#'   columns `year`, `month`, `day` and `day_fraction`,
#'   `get_start_anniversary()` a data frame with columns `year`, `month` and
#'   `day`, and `with_day_fraction()` a `kronel` vector.
#' @examples
#' x <- as_kronel(c("2024-03-01.25", "1999-12-31", NA))
#' get_year(x)
#' get_day_fraction(x)
#' get_ymdf(x)
#' with_day_fraction(x, 0.5)
#' get_start_anniversary(start_anniversary(2023, 2, 29))
#' @name kronel-fields
NULL

#' @rdname kronel-fields
#' @export
get_year <- function(x) {
  UseMethod("get_year")
}

#' @export
get_year.kronel <- function(x) {
  cpp_kronelToY(stored_ticks(x))
}

#' @export
get_year.default <- function(x) {
  hand_over("get_year", x)
}

#' @rdname kronel-fields
#' @export
get_month <- function(x) {
  UseMethod("get_month")
}

#' @export
get_month.kronel <- function(x) {
  cpp_kronelToM(stored_ticks(x))
}

#' @export
get_month.default <- function(x) {
  hand_over("get_month", x)
}

#' @rdname kronel-fields
#' @export
get_day <- function(x) {
  UseMethod("get_day")
}

#' @export
get_day.kronel <- function(x) {
  cpp_kronelToD(stored_ticks(x))
}

#' @export
get_day.default <- function(x) {
  hand_over("get_day", x)
}

#' @rdname kronel-fields
#' @export
get_day_fraction <- function(x) {
  check_kronel(x, "x")
  cpp_kronelToF(stored_ticks(x))
}

#' @rdname kronel-fields
#' @export
get_ymdf <- function(x) {
  check_kronel(x, "x")
  new_data_frame(cpp_kronelToYMDF(stored_ticks(x)))
}

#' @rdname kronel-fields
#' @export
get_start_anniversary <- function(x) {
  check_kronel(x, "x")
  new_data_frame(cpp_kronelToStartAnniversaryYMD(stored_ticks(x)))
}

#' @rdname kronel-fields
#' @export
with_day_fraction <- function(x, day_fraction, strict = TRUE) {
  check_kronel(x, "x")
  check_flag(strict, "strict")
  day_fraction <- as_number(day_fraction, "day_fraction")
  k <- stored_ticks(x)
  n <- common_length(list("`x`" = k, "`day_fraction`" = day_fraction))
  if (n == 0L) {
    return(new_kronel())
  }
  # The routine recycles either argument to the longer one. Its strict
  # mode refuses a fraction outside [0, 1] without saying which; the
  # lenient answer shows the first.
  new_kronel(strictly(
    strict,
    function(s) cpp_kronelWithNewDayFraction(k, day_fraction, s),
    function(out) {
      stop_at_first_failure(
        out,
        expected_na = function(i) {
          f <- recycled_elements(day_fraction, i)
          cpp_kronelIsNA(recycled_elements(k, i)) | (is.na(f) & !is.nan(f))
        },
        arg = "day_fraction",
        reason_at = function(i) {
          cpp_kronelWithNewDayFraction(element(k, i), element(day_fraction, i),
                                       TRUE)
        },
        describe = function(i) {
          j <- (i - 1L) %% length(day_fraction) + 1L
          paste0("`day_fraction[", j, "]` (",
                 format(element(day_fraction, i), digits = 15L), ")")
        }
      )
    }
  ))
}

#' Leap years
#'
#' Whether each year is a Gregorian leap year, in which a day is 1460 ticks
#' long instead of 1464. Years are given as numbers (a double is truncated to
#' its whole year) or as the years of `kronel` dates. Years outside 1000 to
#' 3000, and missing values, give `NA`.
#'
#' @param x An integer or double vector of years, or a `kronel` vector.
#' @return A logical vector as long as `x`.
#' @examples
#' is_leap_year(c(1900L, 2000L, 2023L, 2024L))
#' is_leap_year(2024.75)
#' is_leap_year(kronel(2100, 1, 1))
#' @export
is_leap_year <- function(x) {
  UseMethod("is_leap_year")
}

#' @export
is_leap_year.default <- function(x) {
  if (is_all_na_logical(x)) {
    return(rep(NA, length(x)))
  }
  stop_arg_must("x", "be an integer or double vector of years, or a ",
                "kronel vector")
}

#' @export
is_leap_year.integer <- function(x) {
  cpp_isLeapYear_integer(as.vector(x))
}

#' @export
is_leap_year.double <- function(x) {
  cpp_isLeapYear_double(as.vector(x))
}

#' @export
is_leap_year.kronel <- function(x) {
  cpp_isLeapYear_kronel(stored_ticks(x))
}

#' Day of the year, day of the week, quarter
#'
#' `get_yday()` gives the day of the year (1 to 366), `get_wday()` the day of
#' the week (1 to 7, where 1 is the day `week_start`), and `get_quarter()`
#' the quarter of the year (1 to 4) of each date. Missing dates give `NA`.
#' `get_quarter()` is a generic that clock also exports; both work in
#' either load order, as [get_year()] does.
#'
#' These agree with lubridate's `yday()`, `wday(week_start = )` and
#' `quarter()`. The default week start differs: kronel counts from Monday
#' (ISO 8601, `week_start = 1`), as clock does, while lubridate's `wday()`
#' counts from Sunday unless told otherwise.
#'
#' @param x A `kronel` vector.
#' @param week_start The first day of the week, from 1 (Monday) to 7
#'   (Sunday).
#' @param label For `get_wday()`: `TRUE` gives the names of the days as an
#'   ordered factor whose levels start at `week_start`, as lubridate's
#'   `wday(label = TRUE)` does, in the session's language (as
#'   [weekdays()]).
#' @param abbr With `label = TRUE`: abbreviated names ("Mon") or full ones
#'   ("Monday").
#' @return An integer vector as long as `x` (a factor for `get_wday(label =
#'   TRUE)`). A quarter of a fiscal year that starts in another month than
#'   January is [get_fiscal_quarter()]; `get_quarter()` keeps the one
#'   argument of the generic it shares with clock.
#' @examples
#' x <- as_kronel(c("2024-01-01", "2024-12-31.5", NA))
#' get_yday(x)
#' get_wday(x)
#' get_wday(x, week_start = 7)
#' get_wday(x, label = TRUE)
#' get_quarter(x)
#' @export
get_yday <- function(x) {
  check_kronel(x, "x")
  day_count(as.vector(stored_ticks(x)), cal_yday_shift)
}

#' @rdname get_yday
#' @export
get_wday <- function(x, week_start = 1L, label = FALSE, abbr = TRUE) {
  check_kronel(x, "x")
  week_start <- check_week_start(week_start)
  check_flag(label, "label")
  check_flag(abbr, "abbr")
  k <- as.vector(stored_ticks(x))
  key <- day_key(k)
  if (!is.null(key)) {
    # One lookup by the day key (Monday first), then one to turn the week.
    wday <- weekday_by_day_key()[key]
    poll_interrupt(wday)
    if (week_start != 1L) {
      wday <- ((1:7 - week_start) %% 7L + 1L)[wday]
      poll_interrupt(wday)
    }
  } else {
    # The weekday of day 0 of each year's count folded into the table, so
    # that what is left per date is a remainder and an addition.
    shift <- (cal_days_shift + 4L - week_start) %% 7L
    wday <- day_count(k, shift) %% 7L
    poll_interrupt(wday)
    wday <- wday + 1L
  }
  if (!label) {
    return(wday)
  }
  # The names in the session's language, from the week of Monday
  # 2024-01-01, in the order that week_start gives.
  monday <- as.Date("2024-01-01")
  names <- format(monday + (week_start - 1L + 0:6) %% 7L,
                  if (abbr) "%a" else "%A")
  factor(names[wday], levels = names, ordered = TRUE)
}

#' @rdname get_yday
#' @export
get_quarter <- function(x) {
  UseMethod("get_quarter")
}

#' @export
get_quarter.kronel <- function(x) {
  (cpp_kronelToM(stored_ticks(x)) + 2L) %/% 3L
}

# Shared with clock: see R/compat.R.
#' @export
get_quarter.default <- function(x) {
  hand_over("get_quarter", x)
}
