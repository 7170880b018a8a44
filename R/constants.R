# Tick and calendar facts, the one copy the R layer uses: the size of a year
# in ticks, the valid range of each class, ticks per day, and the tables of
# the calendar.
#
# Per-year tables are indexed by the year itself: t[y] for y from 999 to
# 3001 (the valid years and one more on either side, so that the years next
# to every valid date can be looked up too) and NA for the years below; they
# are as long as max(cal_year). Index them with years from cpp_kronelToY()
# (NA for every invalid value) or years checked to be in cal_year: a year
# of 0 or less would drop or exclude elements.
#   cal_jan1        days from 1970-01-01 to January 1 (integer)
#   cal_leap        leap year or not (logical)
#   cal_tpd         ticks per day, tpd_of(cal_leap) (integer)
#   cal_offset      offset into the day-of-year tables: 0 in a leap year,
#                   366 otherwise (integer)
#   cal_yday_shift  added to k %/% cal_tpd[y]: the day of the year from 1
#   cal_days_shift  added to k %/% cal_tpd[y]: days since 1970-01-01
# cal_jan1 is built here; the others follow from which years are leap years,
# which is the compiled routine's to say, and are filled when the package
# loads (fill_leap_tables(), called from R/zzz.R).
#
# Tables over days and months, whatever the year:
#   cal_yday_month, cal_yday_month_start  indexed by cal_offset[y] + day of
#     the year from 0 + 1: the month of that day and the day of the year
#     (from 0) on which that month starts.
#   month_days[month + 12 * leap]  days in the month;
#   month_starts[13 * leap + month]  days of the year before the month (13
#     entries a kind: the last is the length of the year).

# The tick facts of the date and duration cores, the one copy the R layer
# uses. A year is 366 days of 1460 ticks or 365 days of 1464 ticks; dates run
# from the start of 1000 to the start of 3000; durations span at most 2000
# years either way.
ticks_per_year <- 366 * 1460 # = 365 * 1464 = 534360
# The same as an integer, for integer arithmetic on stored ticks.
year_ticks <- as.integer(ticks_per_year)
min_kronel <- 1000 * ticks_per_year
max_kronel <- 3000 * ticks_per_year
max_spanel <- 2000 * ticks_per_year
# The valid stored values of dates (TRUE) or durations (FALSE): lo and hi.
tick_bounds <- function(dates) {
  if (dates) c(min_kronel, max_kronel) else c(-max_spanel, max_spanel)
}

# Ticks per day: 1460 in a leap year, 1464 in a common year.
tpd_of <- function(leap) {
  1464L - 4L * leap
}

# The years the per-year tables cover.
cal_year <- 999:3001
# A per-year table from its values for cal_year: NA for the years below.
by_year <- function(v) {
  out <- rep(v[NA_integer_], max(cal_year))
  out[cal_year] <- v
  out
}

# Days from 1970-01-01 to January 1 of year y, by the Gregorian count; in
# doubles, for years beyond the tables too.
days_before_year <- function(y) {
  before <- y - 1
  before * 365 + before %/% 4 - before %/% 100 + before %/% 400 - 719162
}
cal_jan1 <- by_year(as.integer(days_before_year(cal_year)))
# 3000-01-01, the day of the last instant, as days since 1970-01-01.
cal_last_day <- cal_jan1[3000L]

# The year of each day counted from 1970-01-01, within the tables: NA
# before 999.
year_of_day <- function(day) {
  i <- findInterval(day, cal_jan1[cal_year])
  i[i == 0L] <- NA
  cal_year[i]
}

# Empty until the package loads: see above.
cal_leap <- logical()
cal_tpd <- integer()
cal_offset <- integer()

# The day of the year and of the week straight from the stored integers,
# for fields that need nothing else: every year is a whole number of days,
# so k %/% tpd is y * (days in the year) + the day of the year, and one
# per-year constant turns it into either field. The year routine gives the
# index (NA for every invalid value), so a field costs two table lookups,
# one division and one to three more passes, and allocates three vectors as
# long as `x`: arithmetic on a temporary vector reuses its memory.
cal_yday_shift <- integer()
cal_days_shift <- integer()

fill_leap_tables <- function(ns) {
  # The routine answers for valid years only; the two years beyond them
  # are read 400 years inwards, where the calendar repeats.
  inward <- 400L * ((cal_year < 1000L) - (cal_year > 3000L))
  leap <- cpp_isLeapYear_integer(cal_year + inward)
  days_in_year <- 365L + leap
  assign("cal_leap", by_year(leap), envir = ns)
  assign("cal_tpd", by_year(tpd_of(leap)), envir = ns)
  assign("cal_offset", by_year(366L * !leap), envir = ns)
  assign("cal_yday_shift", by_year(1L - cal_year * days_in_year), envir = ns)
  assign("cal_days_shift",
         by_year(cal_jan1[cal_year] - cal_year * days_in_year), envir = ns)
  invisible()
}

# Tables indexed by offset + day of the year (0-based) + 1: the month of
# that day and the day of the year on which that month starts.
cal_month_days <- list(
  leap = c(31L, 29L, 31L, 30L, 31L, 30L, 31L, 31L, 30L, 31L, 30L, 31L),
  common = c(31L, 28L, 31L, 30L, 31L, 30L, 31L, 31L, 30L, 31L, 30L, 31L)
)
cal_yday_month <- c(
  rep.int(1:12, cal_month_days$leap),
  rep.int(1:12, cal_month_days$common)
)
cal_month_start <- list(
  leap = c(0L, cumsum(cal_month_days$leap)),
  common = c(0L, cumsum(cal_month_days$common))
)
cal_yday_month_start <- c(
  rep.int(cal_month_start$leap[1:12], cal_month_days$leap),
  rep.int(cal_month_start$common[1:12], cal_month_days$common)
)

# Days in each month and days of the year before each month (13 entries:
# the last is the length of the year), common years first, then leap years.
month_days <- c(cal_month_days$common, cal_month_days$leap)
month_starts <- c(cal_month_start$common, cal_month_start$leap)

# The day key of a valid date, k %/% 1460 + k %/% 1464 (day_key() in
# R/calendar.R), is 731 * year + s, where s (0 to 729) counts the day of
# the year twice, once in leap-year days and once in common-year days; the
# two differ by at most one, so s names the day: (s + 1) %/% 2 in a leap
# year, s %/% 2 in a common one. A table indexed by the key thus gives a
# field of the day with one lookup and no per-year divisor. The table of
# weekdays (1 for Monday) is built on first use, as it takes 8.8 MB.
day_key_tables <- new.env(parent = emptyenv())

weekday_by_day_key <- function() {
  if (is.null(day_key_tables$wday)) {
    # A year's keys run from 731 * year; its weekdays follow from whether
    # it is a leap year and the weekday of its January 1, so the table is
    # one block of 731 per year, copied from 14 kinds of year.
    s <- 0:730
    kinds <- lapply(0:13, function(kind) {
      leap <- kind >= 7L
      yday <- (s + leap) %/% 2L
      yday[yday > 364L + leap] <- NA
      (kind + yday) %% 7L + 1L
    })
    years <- 1000:2999
    # Monday is 0: 1970-01-01 was a Thursday.
    kind <- (cal_jan1[years] + 3L) %% 7L + 7L * cal_leap[years]
    day_key_tables$wday <- c(
      rep(NA_integer_, 731L * 1000L - 1L),
      unlist(kinds[kind + 1L], use.names = FALSE),
      # 3000-01-01.0, the last instant, alone in its year.
      (cal_jan1[3000L] + 3L) %% 7L + 1L
    )
  }
  day_key_tables$wday
}
