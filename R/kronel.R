# The kronel class: calendar dates with a time of day, held as integers.
# Built on vctrs without inheriting from Date: a Date subclass with integer
# storage is silently turned into doubles by code that knows Date, so the
# conversions to and from Date and POSIXct are explicit instead.

new_kronel <- function(x = integer()) {
  vctrs::new_vctr(x, class = "kronel")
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
        f <- recycled_elements(day_fraction, i)
        is.na(recycled_elements(year, i)) |
          is.na(recycled_elements(month, i)) |
          is.na(recycled_elements(day, i)) | (is.na(f) & !is.nan(f))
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
          is.na(recycled_elements(year, i)) |
            is.na(recycled_elements(month, i)) |
            is.na(recycled_elements(day, i))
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

# vctrs calls the proxy and restore methods of a class built on new_vctr()
# for every piece it slices, checks or combines: some twenty times per group
# in a grouped summary, where those calls are most of the cost. These give
# what vctrs' general methods give with fewer calls into R: the restore puts
# the class of `to` on a proxy of the same type that has at most names, when
# `to` carries nothing but its class and names, and leaves anything else to
# vctrs. They are written out rather than calling helpers because each call
# is what they save. Durations share them (R/spanel.R).
kronel_ptype <- new_kronel()
