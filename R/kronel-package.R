#' kronel: calendar dates in equal-length years
#'
#' A `kronel` is one 32-bit integer: the year times 534360 plus a tick within
#' the year. A day of a leap year is 1460 ticks and a day of a common year 1464
#' ticks, so every year has the same number of ticks and a date carries its
#' time of day as a fraction of the day.
#'
#' The package has three vector classes: dates ([kronel()], [as_kronel()]),
#' durations in years ([spanel()], [as_spanel()]) and intervals between
#' dates ([kronel_interval()]).
#'
#' @keywords internal
#' @name kronel-package
#' @aliases kronel-package
#' @useDynLib kronel, .registration = TRUE
#' @importFrom vctrs vec_arith vec_arith.numeric vec_cast vec_ptype2
#' @importFrom vctrs vec_ptype_abbr vec_ptype_full vec_proxy_compare
#' @importFrom vctrs vec_proxy_order vec_proxy_equal vec_math vec_restore
#' @importFrom stats median quantile
"_PACKAGE"
