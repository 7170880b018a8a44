# The kronel_interval class: half-open spans [start, end) between two dates,
# each packed into the bits of one double by the compiled routines. The
# doubles are never used as numbers: every question goes to a routine.

new_kronel_interval <- function(x = double()) {
  vctrs::new_vctr(x, class = "kronel_interval")
}

interval_data <- function(x) {
  vctrs::vec_data(x)
}

check_interval <- function(x, arg) {
  if (!inherits(x, "kronel_interval")) {
    abort("`", arg, "` must be a kronel_interval vector.")
  }
  invisible(x)
}

#' Intervals between dates
#'
#' A `kronel_interval` is the half-open span from a `start` date, included,
#' up to an `end` date, excluded. An interval whose start comes after its end
#' is kept as given: it is not proper, holds no date and has no duration.
#' An interval with a missing end is `NA`.
#'
#' `as_kronel_interval()` turns `TRUE` into the interval of all dates,
#' from 1000-01-01.0 to 3000-01-01.0, and `FALSE` and `NA` into `NA`.
#'
#' @param start,end `kronel` vectors.
#' @param x An object to test or convert.
#' @param ... Not used; must be empty.
#' @return A `kronel_interval` vector as long as the longer argument (`start`
#'   or `end` of length 1 is recycled), or as long as `x`.
#' @examples
#' x <- kronel_interval(as_kronel("2024-01-01"), as_kronel(c("2024-07-01", NA)))
#' x
#' as_kronel_interval(TRUE)
#' @export
kronel_interval <- function(start, end) {
  check_kronel(start, "start")
  check_kronel(end, "end")
  s <- kronel_data(start)
  e <- kronel_data(end)
  n <- common_length(list("`start`" = s, "`end`" = e))
  if (n == 0L) {
    return(new_kronel_interval())
  }
  # Lengths are equal or 1 by now, which the routine recycles itself.
  new_kronel_interval(cpp_kronelInterval(as.vector(s), as.vector(e)))
}

#' @rdname kronel_interval
#' @export
is_kronel_interval <- function(x) {
  inherits(x, "kronel_interval")
}

#' @rdname kronel_interval
#' @export
as_kronel_interval <- function(x, ...) {
  UseMethod("as_kronel_interval")
}

#' @export
as_kronel_interval.default <- function(x, ...) {
  abort("`x` of class <", class(x)[1],
        "> cannot be converted to a kronel_interval.")
}

#' @export
as_kronel_interval.kronel_interval <- function(x, ...) {
  check_dots_empty(...)
  x
}

#' @export
as_kronel_interval.logical <- function(x, ...) {
  check_dots_empty(...)
  new_kronel_interval(cpp_kronelIntervalFromLogical(as.vector(x)))
}

#' Take intervals apart and test them
#'
#' `interval_start()` and `interval_end()` give the two ends as dates,
#' `interval_duration()` the length of proper intervals as a [spanel] (`NA`
#' for missing and reversed intervals), and `interval_includes()` whether
#' each date lies in its interval (the start included, the end excluded).
#'
#' An interval is proper when its start is not after its end, and collapsed
#' when it holds no instant: when it is missing or its start is not before
#' its end. An interval whose two ends are equal is both. The tests never
#' give `NA`: a missing interval is collapsed and not proper. The `all` and
#' `any` forms answer for the whole vector (`all` of none is `TRUE`, `any`
#' of none `FALSE`).
#'
#' @param x A `kronel_interval` vector; for `interval_includes()`, a `kronel`
#'   vector of dates.
#' @param interval A `kronel_interval` vector; `interval` and `x` of length 1
#'   are recycled.
#' @return `interval_start()` and `interval_end()` give `kronel` vectors,
#'   `interval_duration()` a `spanel` vector, the element-wise tests logical
#'   vectors without `NA`, and the `all` and `any` forms a single `TRUE` or
#'   `FALSE`.
#' @examples
#' x <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-06-01", "2024-06-01")),
#'   as_kronel(c("2025-01-01", "2024-06-01", "2024-01-01"))
#' )
#' interval_duration(x)
#' interval_is_proper(x)
#' interval_is_collapsed(x)
#' interval_includes(x, as_kronel("2024-06-01"))
#' interval_all_proper(x)
#' @name interval-ops
NULL

# The ends of a missing interval are NA: whatever bits a missing double
# holds never come out as a date.
interval_end_data <- function(x, routine) {
  d <- interval_data(x)
  out <- routine(d)
  out[cpp_kronelIntervalIsNA(d)] <- NA_integer_
  out
}

#' @rdname interval-ops
#' @export
interval_start <- function(x) {
  check_interval(x, "x")
  new_kronel(interval_end_data(x, cpp_kronelIntervalStart))
}

#' @rdname interval-ops
#' @export
interval_end <- function(x) {
  check_interval(x, "x")
  new_kronel(interval_end_data(x, cpp_kronelIntervalEnd))
}

#' @rdname interval-ops
#' @export
interval_duration <- function(x) {
  check_interval(x, "x")
  new_spanel(cpp_kronelIntervalDuration(interval_data(x)))
}

#' @rdname interval-ops
#' @export
interval_includes <- function(interval, x) {
  check_interval(interval, "interval")
  check_kronel(x, "x")
  i <- as.vector(interval_data(interval))
  k <- as.vector(kronel_data(x))
  n <- common_length(list("`interval`" = i, "`x`" = k))
  if (n == 0L) {
    return(logical())
  }
  cpp_kronelIntervalIncludes(i, k)
}

#' @rdname interval-ops
#' @export
interval_is_proper <- function(x) {
  check_interval(x, "x")
  cpp_kronelIntervalIsProper(interval_data(x))
}

#' @rdname interval-ops
#' @export
interval_is_collapsed <- function(x) {
  check_interval(x, "x")
  cpp_kronelIntervalIsCollapsed(interval_data(x))
}

#' @rdname interval-ops
#' @export
interval_all_proper <- function(x) {
  check_interval(x, "x")
  cpp_kronelIntervalAllProper(interval_data(x))
}

#' @rdname interval-ops
#' @export
interval_any_proper <- function(x) {
  check_interval(x, "x")
  any(cpp_kronelIntervalIsProper(interval_data(x)))
}

#' @rdname interval-ops
#' @export
interval_all_collapsed <- function(x) {
  check_interval(x, "x")
  cpp_kronelIntervalAllCollapsed(interval_data(x))
}

#' @rdname interval-ops
#' @export
interval_any_collapsed <- function(x) {
  check_interval(x, "x")
  cpp_kronelIntervalAnyCollapsed(interval_data(x))
}

#' Write intervals as text
#'
#' An interval is written "\[start, end)", both dates in the text of
#' [format.kronel()]; a missing interval is `NA`.
#'
#' @param x A `kronel_interval` vector.
#' @param with_fraction `TRUE` or `FALSE`, or `NULL` to write day fractions
#'   only when some end has one.
#' @param ... Not used.
#' @return A character vector as long as `x`.
#' @examples
#' x <- kronel_interval(as_kronel("2024-01-01"), as_kronel("2024-01-01.5"))
#' format(x)
#' format(x, with_fraction = FALSE)
#' @export
format.kronel_interval <- function(x, with_fraction = NULL, ...) {
  d <- interval_data(x)
  if (is.null(with_fraction)) {
    with_fraction <- any(cpp_kronelToF(cpp_kronelIntervalStart(d)) != 0 |
                           cpp_kronelToF(cpp_kronelIntervalEnd(d)) != 0,
                         na.rm = TRUE)
  } else {
    check_flag(with_fraction, "with_fraction")
  }
  out <- cpp_kronelIntervalToRString(d, with_fraction)
  names(out) <- names(x)
  out
}

#' @export
as.character.kronel_interval <- function(x, ...) {
  format(x, ...)
}

#' @export
is.na.kronel_interval <- function(x) {
  cpp_kronelIntervalIsNA(interval_data(x))
}

#' @export
anyNA.kronel_interval <- function(x, recursive = FALSE) {
  cpp_kronelIntervalAnyNA(interval_data(x))
}

# Intervals sort by start, then by end; the packed doubles have no useful
# numeric order.
interval_proxy <- function(x) {
  new_data_frame(list(
    start = interval_end_data(x, cpp_kronelIntervalStart),
    end = interval_end_data(x, cpp_kronelIntervalEnd)
  ))
}

#' @export
#' @method vec_proxy_compare kronel_interval
vec_proxy_compare.kronel_interval <- function(x, ...) {
  interval_proxy(x)
}

#' @export
#' @method vec_proxy_order kronel_interval
vec_proxy_order.kronel_interval <- function(x, ...) {
  interval_proxy(x)
}

#' @export
#' @method vec_ptype_abbr kronel_interval
vec_ptype_abbr.kronel_interval <- function(x, ...) {
  "krnl_ivl"
}

#' @export
#' @method vec_ptype_full kronel_interval
vec_ptype_full.kronel_interval <- function(x, ...) {
  "kronel_interval"
}

#' @export
#' @method vec_ptype2 kronel_interval.kronel_interval
vec_ptype2.kronel_interval.kronel_interval <- function(x, y, ...) {
  new_kronel_interval()
}

#' @export
#' @method vec_cast kronel_interval.kronel_interval
vec_cast.kronel_interval.kronel_interval <- function(x, to, ...) {
  x
}

#' @export
#' @method vec_cast kronel_interval.integer
vec_cast.kronel_interval.integer <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast kronel_interval.double
vec_cast.kronel_interval.double <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast kronel_interval.logical
vec_cast.kronel_interval.logical <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast kronel_interval.character
vec_cast.kronel_interval.character <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}
