# Shared by the tests of rounding, shifts, sequences, fields, layouts and time
# zones.

# lubridate asks the system for its time zone when it loads, which warns on
# machines without a time-zone service; that is no fault of the code tested.
skip_without_peer <- function(pkg) {
  suppressWarnings(testthat::skip_if_not_installed(pkg))
}

# Whole days over the range, with month ends and 29 February well represented.
shift_fixture <- function(n) {
  x <- with_day_fraction(random_kronels(n)[-2], 0)
  ends <- kronel(sample(1000:2999, n / 4, replace = TRUE), sample(1:12, n / 4, replace = TRUE), 1)
  leap_days <- kronel(sample(seq(1004, 2996, by = 4), n / 8, replace = TRUE), 2, 29, strict = FALSE)
  c(x, ends - spanel(0), kronel_add(ends, -1L, "day"), leap_days[!is.na(leap_days)])
}

# `n` minute-aligned date-times in UTC near year boundaries (1100 to 2899,
# so that shifts of up to a century stay in range): days up to 45
# days either side of January 1 of random years, so leap and common days on
# both sides of a year end, and the minutes of the day in turn, so every
# minute of both kinds of day is there. A POSIXct, and the kronels of it.
boundary_minutes <- function(n) {
  jan1 <- as.double(as.Date(paste0(sample(1100:2899, n, replace = TRUE), "-01-01")))
  days <- jan1 + sample(-45:44, n, replace = TRUE)
  p <- .POSIXct(days * 86400 + sample(rep_len(0:1439, n)) * 60, tz = "UTC")
  list(p = p, k = as_kronel(p))
}
