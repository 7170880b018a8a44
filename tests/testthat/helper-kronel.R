# Direct access to the registered routines that several test files call.
ymdf <- kronel:::cpp_kronelFromYMDF
from_date <- kronel:::cpp_kronelFromRDateAndFraction
anniversary_ymd <- kronel:::cpp_kronelToStartAnniversaryYMD
read_spanel <- kronel:::cpp_spanelFromRString

# Ticks as integers: a year, the longest duration, and 2024-01-01.0.
ticks_per_year <- 534360L
max_spanel <- 1068720000L
k2024 <- 2024L * 534360L

# An independent calendar: days of each month from base R's Date arithmetic.
days_in_month <- function(y, m) {
  first <- as.Date(sprintf("%04d-%02d-01", y, m))
  nxt <- seq(first, by = "month", length.out = 2)[2]
  as.integer(nxt - first)
}
is_leap <- function(y) (y %% 4 == 0 & y %% 100 != 0) | y %% 400 == 0

# Banker's rounding without the package: R's round() is half-to-even on
# exact halves for the small products used here.
round_even <- function(x) {
  f <- floor(x)
  d <- x - f
  ifelse(d > 0.5 | (d == 0.5 & f %% 2 == 1), f + 1, f)
}

# The constructor messages that several test files check.
msg_year <- "`year` is outside [1000,2999] and date is not 3000-01-01.0."
msg_month <- "`month` must be 1 to 12 inclusive."
msg_day_low <- "`day` is less than 1."
msg_day_high <- "`day` must be 1 to M, where M is the number of days in the month."
msg_day_fraction <- "`day_fraction` must be in the interval [0,1]."
