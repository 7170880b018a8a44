#' kronel: calendar dates in equal-length years
#'
#' A `kronel` is one 32-bit integer: the year times 534360 plus a tick within
#' the year. A day of a leap year is 1460 ticks and a day of a common year 1464
#' ticks, so every year has the same number of ticks and a date carries its
#' time of day as a fraction of the day.
#'
#' @keywords internal
#' @useDynLib kronel, .registration = TRUE
"_PACKAGE"
