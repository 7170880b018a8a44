# The kronel class: calendar dates with a time of day, held as integers.
# Built on vctrs without inheriting from Date: a Date subclass with integer
# storage is silently turned into doubles by code that knows Date, so the
# conversions to and from Date and POSIXct are explicit instead.

new_kronel <- function(x = integer()) {
  vctrs::new_vctr(x, class = "kronel")
}

# The stored dates as integers for the routines, whatever stored them.
kronel_data <- function(x) {
  stored_integers(payload(x), min_kronel, max_kronel)
}

# The dates as tick counts in doubles, NA where missing.
tick_doubles <- function(x) {
  ticks_or_na(payload(x), min_kronel, max_kronel)
}

check_kronel <- function(x, arg) {
  if (!inherits(x, "kronel")) {
    stop_not_kronel(x, arg)
  }
  invisible(x)
}

#' Dates in equal-length years
#'
#' A `kronel` is a calendar date with a time of day, from 1000-01-01.0 to
#' 3000-01-01.0. Every year is divided into 534360 ticks; a day is 1460 ticks
#' in a leap year and 1464 in a common year, and the time of day is the
#' day fraction, a number in \[0, 1). A `kronel` vector holds one integer per
#' date, or `NA`.
#'
#' `kronel()` builds dates from calendar fields. `start_anniversary()` builds
#' the start anniversary of a calendar day: the mean start of that day over a
#' four-year cycle, so that every year has the same 366 anniversary instants
#' (29 February included, in every year).
#'
#' Invalid fields are an error when `strict` is `TRUE` and give `NA` when it is
#' `FALSE`; missing fields always give `NA`. The error names the first
#' invalid element and its fields. A day fraction of 1 is the start of the
#' next day.
#'
#' @section Mixing with base R's dates:
#' Dates compare with `Date` and `POSIXct` values and with date text as
#' instants: the other side is read as [as_kronel()] reads it, strictly, so
#' `x < "2020-01-01"` and `x > as.Date("2020-01-01")` compare with the
#' start of that day. Arithmetic with `Date`, `POSIXct`, `difftime` values
#' or plain numbers is an error that says what to write instead: dates move
#' by durations in years (`x + spanel(1)`), and the difference of two dates
#' is a duration (`x - as_kronel(y)`).
#'
#' On R before 4.3, R itself decides what an operator does when its two
#' sides are a kronel class and a `Date`, `POSIXct` or `difftime`, before
#' any package code runs: it warns "Incompatible methods" and computes on
#' the raw numbers, so `x > as.Date("2020-01-01")` and
#' `as.Date("2024-01-01") + spanel(1)` give wrong answers. The fix is one
#' call: convert the other side with `as_kronel()` first
#' (`x > as_kronel(as.Date("2020-01-01"))`). Text and plain numbers are not
#' affected. From R 4.3, kronel's own methods decide in every case.
#'
#' Like `Date` and `difftime` values, dates, durations and intervals are not
#' numbers: `is.numeric()` is `FALSE` for them.
#'
#' @section Values made behind kronel's back:
#' Tools that bypass S3 methods can hand back a `kronel` or `spanel` that
#' kronel never made: data.table's grouped `mean()` and `median()` keep the
#' class on doubles, and a grouped `sum()` of durations can leave the range.
#' Such values still work everywhere: a value stored as a double is read as
#' the nearest tick (so a grouped mean prints as the mean), and any stored
#' value outside the valid range is `NA` in every operation (`is.na()`,
#' comparison, sorting, formatting, arithmetic and statistics).
#'
#' @param year,month,day Calendar fields: integer vectors, or double vectors
#'   holding whole numbers.
#' @param day_fraction The time of day as a fraction of the day, from 0 to 1.
#' @param strict `TRUE` to stop with an error at the first invalid value,
#'   `FALSE` to return `NA` for it.
#' @param x An object to test.
#' @return A `kronel` vector as long as the longest argument; see
#'   [kronel-recycling] for the lengths that fit together.
#' @examples
#' kronel(2024, 2, 29, day_fraction = 0.5)
#' kronel(2023L, 1:3, 31L, strict = FALSE)
#' start_anniversary(2023, 2, 29)
#' @export
kronel <- function(year, month, day, day_fraction = 0, strict = TRUE) {
  check_flag(strict, "strict")
  year <- as_field(year, "year")
  month <- as_field(month, "month")
  day <- as_field(day, "day")
  day_fraction <- as_number(day_fraction, "day_fraction")
  n <- common_length(list(
    "`year`" = year, "`month`" = month, "`day`" = day,
    "`day_fraction`" = day_fraction
  ))
  if (n == 0L) {
    return(new_kronel())
  }
  given <- list(year, month, day)
  build <- function(strict) {
    from_integers <- function() {
      year <<- field_integers(year, "year")
      month <<- field_integers(month, "month")
      day <<- field_integers(day, "day")
      cpp_kronelFromYMDF(year, month, day, day_fraction, strict)
    }
    if (is.double(year) && is.double(month) && is.double(day) &&
        length(day_fraction) == 1L) {
      # Double fields go to the routine that converts them in the same pass,
      # which wants three vectors of one length.
      unless_inexact(function() {
        cpp_kronelFromYMDF_dblYMD(
          full_length(year, n), full_length(month, n), full_length(day, n),
          day_fraction, strict
        )
      }, from_integers)
    } else {
      from_integers()
    }
  }
  out <- strictly(strict, build, function(out) {
    stop_at_first_failure(
      out,
      expected_na = function(i) {
        f <- elements_at(day_fraction, i)
        is.na(elements_at(year, i)) | is.na(elements_at(month, i)) |
          is.na(elements_at(day, i)) | (is.na(f) & !is.nan(f))
      },
      reason_at = function(i) {
        f <- element(day_fraction, i)
        cpp_kronelFromYMDF(as.integer(element(year, i)),
                           as.integer(element(month, i)),
                           as.integer(element(day, i)), f, TRUE)
      },
      describe = function(i) {
        values <- vapply(given, function(v) format(element(v, i), digits = 15L),
                         character(1))
        fields <- sprintf("year %s, month %s, day %s", values[1], values[2],
                          values[3])
        if (length(day_fraction) > 1L || !day_fraction %in% 0) {
          fields <- paste0(fields, ", day_fraction ",
                           format(element(day_fraction, i), digits = 15L))
        }
        paste0("element ", i, " (", fields, ")")
      }
    )
  })
  new_kronel(out)
}

#' @rdname kronel
#' @export
start_anniversary <- function(year, month, day, strict = TRUE) {
  check_flag(strict, "strict")
  year <- field_integers(as_field(year, "year"), "year")
  month <- field_integers(as_field(month, "month"), "month")
  day <- field_integers(as_field(day, "day"), "day")
  n <- common_length(list("`year`" = year, "`month`" = month, "`day`" = day))
  if (n == 0L) {
    return(new_kronel())
  }
  out <- strictly(
    strict,
    function(strict) cpp_startAnniversaryDayFromYMD(year, month, day, strict),
    function(out) {
      stop_at_first_failure(
        out,
        expected_na = function(i) {
          is.na(elements_at(year, i)) | is.na(elements_at(month, i)) |
            is.na(elements_at(day, i))
        },
        reason_at = function(i) {
          cpp_startAnniversaryDayFromYMD(element(year, i), element(month, i),
                                         element(day, i), TRUE)
        },
        describe = function(i) {
          sprintf("element %d (year %d, month %d, day %d)", i,
                  element(year, i), element(month, i), element(day, i))
        }
      )
    }
  )
  new_kronel(out)
}

#' @rdname kronel
#' @export
is_kronel <- function(x) {
  inherits(x, "kronel")
}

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
  abort("`x` of class <", class(x)[1], "> cannot be converted to a kronel.")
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
    abort("`x` of class <logical> cannot be converted to a kronel ",
          "unless it holds only NA.")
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
  out <- if (n == 0L) integer() else kronel_from_days(days, day_fraction, strict)
  with_names_of(new_kronel(out), x)
}

# R's Date value of 3000-01-01: the day of the last valid instant.
last_date_day <- as.double(as.Date("3000-01-01"))

# Days since 1970-01-01 (R's Date values) and day fractions, of length 1 or
# a common length, to kronel integers. A fraction outside [0, 1] is refused
# (or NA) as the field constructor refuses it. The Date routine refuses the
# day 3000-01-01 although its start is the last valid date; that instant is
# also the end of 2999-12-31, so those elements are taken in that form. Both
# repairs look only at elements the routine left NA or at fractions that
# are out of range, so valid input pays nothing for them.
kronel_from_days <- function(days, day_fraction, strict) {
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
  if (latest >= last_date_day && anyNA(out)) {
    missing_at <- which(is.na(out))
    last <- missing_at[floor(elements_at(days, missing_at)) %in% last_date_day &
                         elements_at(day_fraction, missing_at) %in% 0]
    if (length(last) > 0L) {
      out[last] <- cpp_kronelFromRDateAndFraction(last_date_day - 1, 1, FALSE)
    }
  }
  if (strict) {
    fraction_refused <- function(f) {
      is.nan(f) || (!is.na(f) && (f < 0 || f > 1))
    }
    stop_at_first_failure(
      out,
      expected_na = function(i) {
        d <- elements_at(days, i)
        f <- elements_at(day_fraction, i)
        (is.na(d) & !is.nan(d)) | (is.na(f) & !is.nan(f))
      },
      reason_at = function(i) {
        if (fraction_refused(element(day_fraction, i))) {
          abort("`day_fraction` must be in the interval [0,1].")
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

#' Convert a kronel to other types
#'
#' `as.Date()` gives the calendar day of each date, without its time of day.
#' `as.POSIXct()` gives the date and its time of day as wall-clock time in
#' the time zone `tz`. `as.character()` and `format()` write date text;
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
#'   zone. An unknown name is an error.
#' @param with_fraction `TRUE` or `FALSE`, or `NULL` to write fractions only
#'   when some element has one.
#' @param ... Not used.
#' @return A `Date`, `POSIXct` or character vector as long as `x`.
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
  k <- kronel_data(x)
  leap <- cpp_isLeapYear_kronel(k)
  k[is.na(leap)] <- NA_integer_
  year <- k %/% as.integer(ticks_per_year)
  ticks_per_day <- as.integer(ticks_per_year) %/% (365L + leap)
  day_of_year <- (k - year * as.integer(ticks_per_year)) %/% ticks_per_day
  structure(first_date_day[year - 999L] + day_of_year, class = "Date")
}

# R's Date value of January 1 of each year from 1000 to 3000, by base R's
# calendar.
first_date_day <- as.double(seq(as.Date("1000-01-01"), by = "year",
                                length.out = 2001L))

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
  cpp_kronelToY(kronel_data(x))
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
  cpp_kronelToM(kronel_data(x))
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
  cpp_kronelToD(kronel_data(x))
}

#' @export
get_day.default <- function(x) {
  hand_over("get_day", x)
}

#' @rdname kronel-fields
#' @export
get_day_fraction <- function(x) {
  check_kronel(x, "x")
  cpp_kronelToF(kronel_data(x))
}

#' @rdname kronel-fields
#' @export
get_ymdf <- function(x) {
  check_kronel(x, "x")
  new_data_frame(cpp_kronelToYMDF(kronel_data(x)))
}

#' @rdname kronel-fields
#' @export
get_start_anniversary <- function(x) {
  check_kronel(x, "x")
  new_data_frame(cpp_kronelToStartAnniversaryYMD(kronel_data(x)))
}

#' @rdname kronel-fields
#' @export
with_day_fraction <- function(x, day_fraction, strict = TRUE) {
  check_kronel(x, "x")
  check_flag(strict, "strict")
  day_fraction <- as_number(day_fraction, "day_fraction")
  k <- kronel_data(x)
  n <- common_length(list("`x`" = k, "`day_fraction`" = day_fraction))
  if (n == 0L) {
    return(new_kronel())
  }
  # The routine recycles either argument to the longer one.
  new_kronel(cpp_kronelWithNewDayFraction(k, day_fraction, strict))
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
  abort("`x` must be an integer or double vector of years, or a kronel ",
        "vector.")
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
  cpp_isLeapYear_kronel(kronel_data(x))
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
  tick_doubles(x) / ticks_per_year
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
    abort("`x` must be decimal years from 1000 to 3000.")
  }
  new_kronel(ticks_in_range(ticks, min_kronel, max_kronel))
}

#' @export
is.na.kronel <- function(x) {
  cpp_kronelIsNA(kronel_data(x))
}

#' @export
anyNA.kronel <- function(x, recursive = FALSE) {
  cpp_kronelAnyNA(kronel_data(x))
}

# Equality, order and sorting see every missing value as NA, however it
# was stored.
#' @export
#' @method vec_proxy_equal kronel
vec_proxy_equal.kronel <- function(x, ...) {
  integers_or_na(payload(x), min_kronel, max_kronel)
}

#' @export
#' @method vec_proxy_compare kronel
vec_proxy_compare.kronel <- function(x, ...) {
  vec_proxy_equal.kronel(x)
}

#' @export
#' @method vec_proxy_order kronel
vec_proxy_order.kronel <- function(x, ...) {
  vec_proxy_equal.kronel(x)
}

#' @export
#' @method vec_ptype_abbr kronel
vec_ptype_abbr.kronel <- function(x, ...) {
  "krnl"
}

#' @export
#' @method vec_ptype_full kronel
vec_ptype_full.kronel <- function(x, ...) {
  "kronel"
}

#' @export
#' @method vec_ptype2 kronel.kronel
vec_ptype2.kronel.kronel <- function(x, y, ...) {
  kronel_ptype
}

#' @export
#' @method vec_cast kronel.kronel
vec_cast.kronel.kronel <- function(x, to, ...) {
  x
}

# vctrs calls the proxy and restore methods of a class built on new_vctr()
# for every piece it slices, checks or combines: some twenty times per group
# in a grouped summary, where those calls are most of the cost. These give
# what vctrs' general methods give with fewer calls into R: the restore puts
# the class of `to` on a proxy of the same type that has at most names, when
# `to` carries nothing but its class and names, and leaves anything else to
# vctrs. They are written out rather than calling helpers because each call
# is what they save. Durations share them (R/spanel.R).
kronel_ptype <- new_kronel()

#' @exportS3Method vctrs::vec_proxy
vec_proxy.kronel <- function(x, ...) {
  if (typeof(x) == "list") unclass(x) else x
}

#' @export
#' @method vec_restore kronel
vec_restore.kronel <- function(x, to, ...) {
  a <- attributes(x)
  if (typeof(x) == typeof(to) &&
      (is.null(a) || (length(a) == 1L && !is.null(a$names))) &&
      length(attributes(to)) == 1L + !is.null(attr(to, "names", exact = TRUE))) {
    attr(x, "class") <- attr(to, "class")
    return(x)
  }
  NextMethod()
}

#' @export
#' @method vec_cast kronel.integer
vec_cast.kronel.integer <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast kronel.double
vec_cast.kronel.double <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast kronel.logical
vec_cast.kronel.logical <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

# Date text, Date and POSIXct values join kronels as comparisons take them:
# read strictly, as as_kronel() reads them, so that `x[2] <- "2024-05-01"`,
# `c(x, as.Date("2024-05-01"))` and dplyr::between(x, "2024-01-01",
# "2024-06-30") mean what `x == "2024-05-01"` means, and text that is no date
# is an error rather than a missing value.

#' @export
#' @method vec_cast kronel.character
vec_cast.kronel.character <- function(x, to, ...) {
  cast_to_kronel(x, ...)
}

#' @export
#' @method vec_cast kronel.Date
vec_cast.kronel.Date <- function(x, to, ...) {
  cast_to_kronel(x, ...)
}

#' @export
#' @method vec_cast kronel.POSIXct
vec_cast.kronel.POSIXct <- function(x, to, ...) {
  cast_to_kronel(x, ...)
}

# The argument is named as vctrs names it (`value` is what `[<-` assigns,
# `..2` the second argument of c()); `x` when vctrs gives no name.
cast_to_kronel <- function(x, ..., x_arg = "") {
  names(x) <- NULL
  read_dates_as(x, if (nzchar(x_arg)) x_arg else "x")
}

# as_kronel(x), strictly, with an error that names `x` as `arg`.
read_dates_as <- function(x, arg) {
  tryCatch(as_kronel(x), kronel_error_invalid_date = function(e) {
    i <- e$position
    shown <- if (is.character(x)) quote_text(x[[i]]) else format(x[i])
    # c() hands vctrs its arguments as `..1`, `..2`: named by position.
    where <- if (grepl("^\\.\\.[0-9]+$", arg)) {
      paste0("element ", i, " of argument ", substring(arg, 3L), " (",
             shown, ")")
    } else {
      element_at(arg, i, shown)
    }
    stop_kronel("kronel_error_invalid_date", "Can't convert ", where, ": ",
                e$reason,
                .fields = list(position = i, input = x[i], reason = e$reason))
  })
}

#' @export
#' @method vec_ptype2 kronel.character
vec_ptype2.kronel.character <- function(x, y, ...) new_kronel()

#' @export
#' @method vec_ptype2 character.kronel
vec_ptype2.character.kronel <- function(x, y, ...) new_kronel()

#' @export
#' @method vec_ptype2 kronel.Date
vec_ptype2.kronel.Date <- function(x, y, ...) new_kronel()

#' @export
#' @method vec_ptype2 Date.kronel
vec_ptype2.Date.kronel <- function(x, y, ...) new_kronel()

#' @export
#' @method vec_ptype2 kronel.POSIXct
vec_ptype2.kronel.POSIXct <- function(x, y, ...) new_kronel()

#' @export
#' @method vec_ptype2 POSIXct.kronel
vec_ptype2.POSIXct.kronel <- function(x, y, ...) new_kronel()
