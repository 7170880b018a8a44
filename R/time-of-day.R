# The clock time of a date: its hour and minute, to the nearest minute of
# its tick. clock exports generics of the same names (see R/compat.R).

#' Hour and minute of the clock time
#'
#' `get_hour()` gives the hour (0 to 23) and `get_minute()` the minute (0 to
#' 59) of the clock time of each date: the whole minute nearest to the start
#' of its tick, as [format()][format.kronel()] writes it with `%H:%M`.
#' Missing dates give `NA`.
#'
#' These agree with lubridate's `hour()` and `minute()` and clock's
#' `get_hour()` and `get_minute()` of the instant that `as.POSIXct()` gives
#' in UTC. kronel has no seconds: a tick is about 59 seconds long, so clock
#' time is kept to the minute.
#'
#' @param x A `kronel` vector.
#' @return An integer vector as long as `x`.
#' @examples
#' x <- as_kronel(c("2024-03-01 06:30", "2023-12-31 23:59", NA), format = "%F %R")
#' get_hour(x)
#' get_minute(x)
#' @export
get_hour <- function(x) {
  UseMethod("get_hour")
}

#' @export
get_hour.kronel <- function(x) {
  cal_minute_of_day(cal_parts(x)) %/% 60L
}

#' @export
get_hour.default <- function(x) {
  hand_over("get_hour", x)
}

#' @rdname get_hour
#' @export
get_minute <- function(x) {
  UseMethod("get_minute")
}

#' @export
get_minute.kronel <- function(x) {
  cal_minute_of_day(cal_parts(x)) %% 60L
}

#' @export
get_minute.default <- function(x) {
  hand_over("get_minute", x)
}
