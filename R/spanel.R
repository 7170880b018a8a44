# The spanel class: signed durations counted in the ticks of a kronel
# (534360 to the year), at most 2000 years either way, held as integers.

new_spanel <- function(x = integer()) {
  vctrs::new_vctr(x, class = "spanel")
}

check_spanel <- function(x, arg) {
  if (!inherits(x, "spanel")) {
    stop_arg_must(arg, "be a spanel vector")
  }
  invisible(x)
}

#' Durations in years
#'
#' A `spanel` is a signed duration counted in the ticks of a [kronel]: 534360
#' ticks make a year, in every year, so a duration is measured in years and
#' fractions of a year, never in days. It spans at most 2000 years either way.
#'
#' `spanel()` makes durations from numbers of years, to the nearest tick
#' (ties to the even tick), the rule by which [as_spanel()] reads text and
#' by which durations are multiplied: `spanel(v)` is `spanel(1) * v`. Whole
#' years are exact. Magnitudes that round to more than 2000 years, `NaN` and
#' infinities are an error when `strict` is `TRUE` and `NA` when it is
#' `FALSE`; `NA` gives `NA`.
#'
#' @param years An integer or double vector of years.
#' @param strict `TRUE` to stop with an error at the first invalid value,
#'   `FALSE` to return `NA` for it.
#' @param x An object to test.
#' @return A `spanel` vector as long as `years`.
#' @examples
#' spanel(c(1, 0.5, -2.25))
#' spanel(3000, strict = FALSE)
#' as.double(spanel(1.5))
#' @export
spanel <- function(years, strict = TRUE) {
  if (missing(years)) {
    stop_missing_argument("years", "spanel(1.5)")
  }
  check_flag(strict, "strict")
  new_spanel(spanel_from_years(years, strict, "years"))
}

spanel_from_years <- function(years, strict, arg) {
  if (is_all_na_logical(years)) {
    return(rep(NA_integer_, length(years)))
  }
  if (is.object(years) || !(is.integer(years) || is.double(years))) {
    stop_arg_must(arg, "be an integer or double vector")
  }
  years <- as.vector(years)
  # round() takes halves to the even whole number.
  out <- ticks_from_doubles(round(years * ticks_per_year), -max_spanel,
                            max_spanel)
  if (strict) {
    stop_at_first_failure(
      out,
      expected_na = is.na(years) & !is.nan(years),
      reason_at = function(i) {
        abort(if (is.nan(years[i])) {
          "NaN is not a number of years."
        } else {
          "Years cannot be more than 2000."
        })
      },
      describe = function(i) {
        describe_element(arg, i, format(years[i], digits = 15L))
      },
      class = "kronel_error_invalid_duration"
    )
  }
  out
}

#' @rdname spanel
#' @export
is_spanel <- function(x) {
  inherits(x, "spanel")
}

#' Read and write durations as text
#'
#' Duration text is an amount of years with an optional sign ("+", "-" or the
#' Unicode minus sign), at most four whole-year digits and an optional
#' decimal fraction, followed, when `year_unit` is not empty, by one space
#' and the unit: "1.5", "-0.25", "3 years" with `year_unit = "years"`.
#' Nothing else is accepted: no blanks around the amount and no exponent.
#' `format()` writes at most six decimals of a year.
#'
#' @param x A character vector (for `as_spanel()`), a number of years, or a
#'   `spanel` vector.
#' @param strict `TRUE` to stop with an error at the first invalid value,
#'   `FALSE` to return `NA` for it.
#' @param blank_is_NA `TRUE` to read the empty text `""` as `NA`; `FALSE` to
#'   refuse it (whatever `strict` says).
#' @param year_unit The text that follows the amount after one space, such
#'   as `"years"`; at most 20 printable ASCII characters; `""` for none.
#' @param plus_sign `TRUE` to write "+" before positive durations.
#' @param unicode_minus `TRUE` to write the Unicode minus sign instead of
#'   "-".
#' @param ... For `as_spanel()`, not used and must be empty. `format()`
#'   takes and ignores the arguments that printers pass to every column
#'   (those of [format.default()] and [print.default()], and data.table's
#'   `timezone`), as [format.Date()] does; any other is an error.
#' @return `as_spanel()` gives a `spanel` vector and `format()` a character
#'   vector, as long as `x`.
#' @examples
#' as_spanel(c("1", "-0.5", "+2000", NA))
#' as_spanel("3 years", year_unit = "years")
#' format(spanel(c(1, -0.5)), plus_sign = TRUE, year_unit = "years")
#' @export
as_spanel <- function(x, ...) {
  UseMethod("as_spanel")
}

#' @export
as_spanel.default <- function(x, ...) {
  stop_cannot_convert(class(x)[1L], "a spanel")
}

#' @export
as_spanel.spanel <- function(x, ...) {
  check_dots_empty(...)
  x
}

#' @rdname as_spanel
#' @export
as_spanel.character <- function(x, strict = TRUE, blank_is_NA = FALSE,
                                year_unit = "", ...) {
  check_dots_empty(...)
  check_flag(strict, "strict")
  check_flag(blank_is_NA, "blank_is_NA")
  check_year_unit(year_unit)
  # The routine reads the strings whatever attributes they carry.
  text <- x
  # The routine refuses blank text even when not strict, so a failure is
  # explained from a lenient read that takes blanks as NA.
  out <- fast_or_explain(
    strict || !blank_is_NA,
    function() cpp_spanelFromRString(text, strict, blank_is_NA, year_unit),
    function() {
      out <- cpp_spanelFromRString(text, FALSE, TRUE, year_unit)
      if (!strict && !blank_is_NA && anyNA(out)) {
        blank <- which(is.na(out))
        blank <- blank[!nzchar(text[blank])]
        if (length(blank) > 0L) {
          stop_blank_text(blank[1L], "kronel_error_invalid_duration")
        }
      }
      if (strict) {
        stop_at_first_failure(
          out,
          function(i) is.na(text[i]) | (blank_is_NA & !nzchar(text[i])),
          "x",
          reason_at = function(i) {
            cpp_spanelFromRString(text[i], TRUE, blank_is_NA, year_unit)
          },
          text = text, class = "kronel_error_invalid_duration"
        )
      }
      out
    }
  )
  with_names_of(new_spanel(out), x)
}

#' @rdname as_spanel
#' @export
as_spanel.numeric <- function(x, strict = TRUE, ...) {
  check_dots_empty(...)
  check_flag(strict, "strict")
  with_names_of(new_spanel(spanel_from_years(x, strict, "x")), x)
}

#' @export
as_spanel.logical <- function(x, ...) {
  check_dots_empty(...)
  spanel(x)
}

#' @rdname as_spanel
#' @export
format.spanel <- function(x, plus_sign = FALSE, unicode_minus = FALSE,
                          year_unit = "", ...) {
  check_format_dots(...)
  # format(x, "%H:%M") as for dates puts the layout here.
  if (is.character(plus_sign)) {
    stop_kronel("kronel_error_argument",
                "format(<spanel>) takes no layout: a duration is written ",
                "in years, as `format(x, year_unit = \"years\")` does. ",
                "Layouts such as ", encodeString(plus_sign[1L], quote = "\""),
                " write dates: format a kronel, as in ",
                "`format(start + x, \"%H:%M\")`.")
  }
  check_flag(plus_sign, "plus_sign")
  check_flag(unicode_minus, "unicode_minus")
  check_year_unit(year_unit)
  out <- cpp_spanelToRString(stored_ticks(x), plus_sign, unicode_minus,
                             year_unit)
  with_names_of(out, x)
}

#' @export
as.character.spanel <- function(x, ...) {
  format(x, ...)
}

#' @export
as.double.spanel <- function(x, ...) {
  tick_doubles_or_na(x) / ticks_per_year
}

#' @export
is.na.spanel <- function(x) {
  cpp_spanelIsNA(stored_ticks(x))
}

#' @export
anyNA.spanel <- function(x, recursive = FALSE) {
  cpp_spanelAnyNA(stored_ticks(x))
}

# Equality, order and sorting see every missing value as NA, however it
# was stored: a sum of 3000 years is missing, not greater than 1999 years.
#' @export
#' @method vec_proxy_equal spanel
vec_proxy_equal.spanel <- function(x, ...) {
  ticks_or_na(x)
}

# base's match() and %in% compare what mtfrm() gives (registered in
# .onLoad, as R before 4.1 has no such generic); its default would hand
# them the stored integers.
mtfrm.spanel <- function(x) {
  vec_proxy_equal.spanel(x)
}

#' @export
#' @method vec_proxy_compare spanel
vec_proxy_compare.spanel <- function(x, ...) {
  vec_proxy_equal.spanel(x)
}

#' @export
#' @method vec_proxy_order spanel
vec_proxy_order.spanel <- function(x, ...) {
  vec_proxy_equal.spanel(x)
}

#' @export
#' @method vec_ptype_abbr spanel
vec_ptype_abbr.spanel <- function(x, ...) {
  "spnl"
}

#' @export
#' @method vec_ptype_full spanel
vec_ptype_full.spanel <- function(x, ...) {
  "spanel"
}

#' @export
#' @method vec_ptype2 spanel.spanel
vec_ptype2.spanel.spanel <- function(x, y, ...) {
  spanel_ptype
}

#' @export
#' @method vec_cast spanel.spanel
vec_cast.spanel.spanel <- function(x, to, ...) {
  x
}

# Cheap proxy and restore, as for dates (see R/kronel.R).
spanel_ptype <- new_spanel()

#' @exportS3Method vctrs::vec_proxy
vec_proxy.spanel <- vec_proxy.kronel

#' @export
#' @method vec_restore spanel
vec_restore.spanel <- vec_restore.kronel

#' @export
#' @method vec_cast double.spanel
vec_cast.double.spanel <- function(x, to, ...) {
  as.double.spanel(x)
}

#' @export
#' @method vec_cast spanel.integer
vec_cast.spanel.integer <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast spanel.double
vec_cast.spanel.double <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast spanel.logical
vec_cast.spanel.logical <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast spanel.character
vec_cast.spanel.character <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

# A unit is printable ASCII. A letter outside ASCII would otherwise be
# refused by the compiled check as a control character, which it is not.
check_year_unit <- function(year_unit) {
  check_string(year_unit, "year_unit")
  if (nchar(year_unit, "bytes") <= 20L &&
      grepl("[^\x01-\x7F]", year_unit, useBytes = TRUE)) {
    stop_arg_must("year_unit", "be printable ASCII: ",
                  encodeString(year_unit, quote = "\""),
                  " holds other characters")
  }
  invisible(year_unit)
}
