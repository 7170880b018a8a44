# The spanel class: signed durations counted in the ticks of a kronel
# (534360 to the year), at most 2000 years either way, held as integers.

new_spanel <- function(x = integer()) {
  vctrs::new_vctr(x, class = "spanel")
}

spanel_data <- function(x) {
  vctrs::vec_data(x)
}

check_spanel <- function(x, arg) {
  if (!inherits(x, "spanel")) {
    abort("`", arg, "` must be a spanel vector.")
  }
  invisible(x)
}

# Ticks as doubles with every missing element NA, ready for exact arithmetic.
spanel_ticks <- function(x) {
  s <- spanel_data(x)
  out <- as.double(s)
  out[cpp_spanelIsNA(s)] <- NA
  as.vector(out)
}

#' Durations in years
#'
#' A `spanel` is a signed duration counted in the ticks of a [kronel]: 534360
#' ticks make a year, in every year, so a duration is measured in years and
#' fractions of a year, never in days. It spans at most 2000 years either way.
#'
#' `spanel()` makes durations from numbers of years. Whole years are exact; a
#' fractional number of years is cut to the tick towards zero. Magnitudes
#' above 2000 years are an error when `strict` is `TRUE` and `NA` when it is
#' `FALSE`; a `NaN` or an infinity counts as such a value, `NA` gives `NA`.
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
  check_flag(strict, "strict")
  if (is_all_na_logical(years)) {
    return(new_spanel(rep(NA_integer_, length(years))))
  }
  if (is.object(years) || !(is.integer(years) || is.double(years))) {
    abort("`years` must be an integer or double vector.")
  }
  years <- as.vector(years)
  missing <- is.na(years) & !is.nan(years)
  within <- !is.na(years) & abs(years) <= 2000
  if (strict && !all(within | missing)) {
    abort("Years cannot be more than 2000.")
  }
  ticks <- rep(NA_real_, length(years))
  # Double years are cut towards zero to a whole tick, integer years are
  # exact; both products are exact in doubles.
  ticks[within] <- trunc(as.double(years[within]) * ticks_per_year)
  new_spanel(as.integer(ticks))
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
#' @param ... Not used; must be empty.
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
  abort("`x` of class <", class(x)[1], "> cannot be converted to a spanel.")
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
  check_string(year_unit, "year_unit")
  out <- cpp_spanelFromRString(as.vector(x), strict, blank_is_NA, year_unit)
  with_names_of(new_spanel(out), x)
}

#' @rdname as_spanel
#' @export
as_spanel.numeric <- function(x, strict = TRUE, ...) {
  check_dots_empty(...)
  spanel(x, strict = strict)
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
  check_flag(plus_sign, "plus_sign")
  check_flag(unicode_minus, "unicode_minus")
  check_string(year_unit, "year_unit")
  out <- cpp_spanelToRString(spanel_data(x), plus_sign, unicode_minus,
                             year_unit)
  names(out) <- names(x)
  out
}

#' @export
as.character.spanel <- function(x, ...) {
  format(x, ...)
}

#' @export
as.double.spanel <- function(x, ...) {
  spanel_ticks(x) / ticks_per_year
}

#' @export
is.na.spanel <- function(x) {
  cpp_spanelIsNA(spanel_data(x))
}

#' @export
anyNA.spanel <- function(x, recursive = FALSE) {
  cpp_spanelAnyNA(spanel_data(x))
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
  new_spanel()
}

#' @export
#' @method vec_cast spanel.spanel
vec_cast.spanel.spanel <- function(x, to, ...) {
  x
}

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
