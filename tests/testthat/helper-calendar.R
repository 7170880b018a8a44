# Shared by the tests of rounding, shifts, fields, layouts and time zones.

# lubridate asks the system for its time zone when it loads, which warns on
# machines without a time-zone service; that is no fault of the code tested.
skip_without_peer <- function(pkg) {
  suppressWarnings(testthat::skip_if_not_installed(pkg))
}
