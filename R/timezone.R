# Instants and wall-clock time. A kronel has no time zone: it is a calendar
# date and a time of day. Conversions from POSIXct take the wall-clock time
# in a named zone; conversions back read the kronel as wall-clock time there.

#' The current date and time
#'
#' `kronel_now()` gives the current date and wall-clock minute in the
#' time zone `tz` (seconds are dropped);
#' `kronel_today()` gives the start of the current day there.
#'
#' lubridate's `now()` and `today()` and clock's `date_now()` and
#' `date_today()` give a `POSIXct` and a `Date`; the kronel carries the
#' date and the time of day in one value, without a time zone.
#'
#' @param tz A time zone name, such as `"UTC"` or `"Europe/Paris"`; `""` is
#'   the session's time zone. An unknown name is an error.
#' @return A `kronel` of length 1.
#' @examples
#' kronel_today()
#' kronel_now("UTC")
#' @export
kronel_now <- function(tz = "") {
  as_kronel(Sys.time(), tz = tz)
}

#' @rdname kronel_now
#' @export
kronel_today <- function(tz = "") {
  day_at(Sys.time(), tz)
}

# The start of the day that the instant `time` falls on in `tz`. Taken from
# the wall-clock day, not from the instant rounded to a tick: in the last
# half tick before midnight the rounded instant is already tomorrow.
day_at <- function(time, tz) {
  wall <- wall_seconds(as.double(time), check_tz(tz))
  new_kronel(days_to_ticks(floor(wall / 86400), 0, TRUE))
}

# Time zone names that need no look-up.
utc_names <- c("UTC", "GMT", "Etc/UTC", "Etc/GMT", "UTC0", "GMT0")

# A time zone name that R knows, or an error: R itself would read an unknown
# name silently as UTC.
check_tz <- function(tz, arg = "tz") {
  check_string(tz, arg)
  if (tz == "" || tz %in% utc_names) {
    return(tz)
  }
  known <- known_time_zones()
  if (length(known) > 0L && !tz %in% known) {
    abort("`", arg, "` (", encodeString(tz, quote = "\""), ") is not a ",
          "time zone that R knows; see `OlsonNames()`.")
  }
  tz
}

tz_cache <- new.env(parent = emptyenv())

known_time_zones <- function() {
  if (is.null(tz_cache$names)) {
    tz_cache$names <- OlsonNames()
  }
  tz_cache$names
}

# The session's zone ("") goes through R's conversion: asking the system
# for its name can be slow or noisy.
is_utc <- function(tz) {
  tz %in% utc_names
}

# Seconds from 1970-01-01 00:00 of the wall clock in `tz` at each instant.
# A zone's offset from UTC changes a few times a year at most, so it is
# asked of R's time-zone code for each UTC day at its start and end
# (by_day()); that spares building date-time fields for every element,
# which is most of the cost of a conversion.
wall_seconds <- function(seconds, tz) {
  if (is_utc(tz)) {
    return(seconds)
  }
  seconds + by_day(seconds, tz, 0, 1, function(s) utc_offsets(s, tz))
}

# The offset that holds for each element of `x` (seconds counted in days
# of 86400), asked once per day at the start of the day `from` days on and
# of the day `to` days on. Where the two agree the offset holds over that
# whole span; elements of the other days, near a clock change, get
# near(their values).
by_day <- function(x, tz, from, to, near) {
  days <- day_offsets(x, tz, from, to)
  poll_interrupt(x)
  offset <- days$first[days$at]
  changing <- true_positions((days$first != days$last)[days$at])
  if (length(changing) > 0L) {
    offset[changing] <- near(x[changing])
  }
  offset
}

# The offsets of by_day() for each day (`first` and `last`), and the day
# `at` of each element as an index into them. Where the elements are at
# least as many as the days they span, as in a long vector of instants,
# every day of the span is asked: `at` is then one integer vector, with no
# hash table of day numbers, and each day takes one look-up for both of its
# offsets, which costs less than two for each distinct day. Sparser input
# asks only its distinct days.
day_offsets <- function(x, tz, from, to) {
  lo <- suppressWarnings(min(x, na.rm = TRUE))
  hi <- suppressWarnings(max(x, na.rm = TRUE))
  first_day <- lo %/% 86400
  span <- hi %/% 86400 - first_day + 1
  if (!is.finite(span) || span > length(x)) {
    day <- x %/% 86400
    days <- unique(day)
    at <- match(day, days)
    return(list(at = at, first = utc_offsets((days + from) * 86400, tz),
                last = utc_offsets((days + to) * 86400, tz)))
  }
  # From 1970 to 2038 the seconds fit integers (truncated, which for them
  # is the floor), and the days are counted without a vector of doubles.
  at <- if (lo >= 0 && hi < .Machine$integer.max) {
    as.integer(x) %/% 86400L - as.integer(first_day - 1)
  } else {
    as.integer(x %/% 86400) - as.integer(first_day - 1)
  }
  # Day i asks its offsets at starts[i] (`from` days on) and at
  # starts[i + to - from] (`to` days on): one look-up a day serves both.
  shift <- to - from
  starts <- utc_offsets((first_day + from + seq_len(span + shift) - 1) *
                          86400, tz)
  list(at = at, first = starts[seq_len(span)],
       last = starts[seq_len(span) + shift])
}

# The positions of the TRUE elements of a long logical vector. which() uses
# a buffer as long as the vector; vctrs counts them first.
true_positions <- function(x) {
  at <- vctrs::vec_as_location(x, length(x))
  at[!is.na(at)]
}

# The wall clock's offset from UTC in seconds at each instant, from the
# date-time fields, which every platform fills in (the offset field is not
# always there).
utc_offsets <- function(seconds, tz) {
  lt <- as.POSIXlt(.POSIXct(seconds, tz = tz))
  # The day from the year tables where every year is in them: as.Date()
  # would cost as much again as the fields.
  year <- lt$year + 1900L
  in_table <- suppressWarnings(min(year, na.rm = TRUE) >= min(cal_year) &&
                                 max(year, na.rm = TRUE) <= max(cal_year))
  days <- if (in_table) {
    cal_jan1[year] + lt$yday
  } else {
    as.double(unclass(as.Date(lt)))
  }
  days * 86400 + lt$hour * 3600 + lt$min * 60 + lt$sec - seconds
}

#' @rdname as_kronel
#' @param tz For `POSIXct` and `POSIXlt` input: the time zone whose
#'   wall-clock time is taken, `""` for the session's. `NULL` (the default)
#'   takes UTC when `x` is in UTC, and is an error otherwise: see "Time
#'   zones". An unknown name is an error. One name per element of `x` reads
#'   each element in its own zone (flights that leave and land in the zones
#'   of their airports).
#' @section Date-times:
#' A `POSIXct` or `POSIXlt` value gives its calendar date and the minute
#' its wall clock shows in `tz`: the kronel is that minute's own tick (see
#' [kronel-clock-time]), so `format(as_kronel(p, tz = z), "%F %R")` is
#' `format(p, "%F %R")` in every zone and every year. Seconds are dropped,
#' not rounded: 16:00:20 and 16:00:59 both come back as 16:00, an instant
#' less than a minute earlier, and `%S` always writes `00`. To keep the
#' seconds as far as ticks can, give them as a day fraction:
#' `as_kronel(as.Date(p, tz = z), day_fraction = s / 86400)`, with `s` the
#' seconds into that day, is the nearest tick to the instant, and
#' `format(k, with_fraction = TRUE)` writes it back exactly.
#' A date-time outside 1000-01-01 to 3000-01-01 00:00 is an
#' error (or `NA` when `strict` is `FALSE`); a missing one is `NA`.
#'
#' @section Time zones:
#' A kronel is a calendar date and a clock time, with no time zone, so it
#' keeps none: remembering one would have to survive every operation
#' (arithmetic, combining, data frames, files), and a zone lost on the way
#' would shift times silently. Instead `as_kronel()` refuses to guess. A
#' date-time in UTC converts as it is, and `as.POSIXct()` gives UTC by
#' default, so the round trip is exact to the minute. A date-time in any
#' other zone (its `tzone`, or the session's zone when it has none and that
#' zone is not UTC at those instants) is an error that names the zone to
#' give: `as_kronel(p, tz = "America/New_York")` takes the wall clock there,
#' and `as.POSIXct(k, tz = "America/New_York")` gives the same instants
#' back. lubridate and clock keep the zone on their date-times; clock's
#' naive times, like kronel, have none and ask for it on the way back.
#' @examples
#' p <- as.POSIXct("2013-01-01 05:00", tz = "America/New_York")
#' k <- as_kronel(p, tz = "America/New_York")
#' k
#' as.POSIXct(k, tz = "America/New_York")
#' try(as_kronel(p))
#' @export
as_kronel.POSIXct <- function(x, tz = NULL, strict = TRUE, ...) {
  check_dots_empty(...)
  check_flag(strict, "strict")
  seconds <- as.double(unclass(x))
  attributes(seconds) <- NULL
  if (is.null(tz)) {
    tz <- zone_to_read(x, seconds)
  }
  tz <- check_tzs(tz, length(seconds))
  out <- by_zone(seconds, tz, integer(), kronel_from_instants)
  if (strict && anyNA(out)) {
    # Looked at only where the result is missing: no logical vectors as
    # long as the input.
    missing_input <- function(i) {
      s <- seconds[i]
      is.na(s) & !is.nan(s)
    }
    stop_at_first_failure(out, missing_input, "x",
                          function(i) abort(outside_range_reason),
                          text = format(x, usetz = TRUE))
  }
  with_names_of(new_kronel(out), x)
}

# kronel integers of the minute that the wall clock in `tz` shows at each
# instant (see kronel_from_wall_seconds()).
kronel_from_instants <- function(seconds, tz) {
  kronel_from_wall_seconds(wall_seconds(seconds, tz))
}

# The zone of date-times read without a `tz`: UTC, or an error that says
# how to name the zone. The session's zone counts as UTC where its clock
# shows UTC at every one of the instants.
zone_to_read <- function(x, seconds) {
  zone <- attr(x, "tzone")[1L]
  if (is.null(zone) || is.na(zone)) zone <- ""
  if (is_utc(zone)) {
    return(zone)
  }
  if (zone == "") {
    if (isTRUE(all(wall_seconds(seconds, "") == seconds, na.rm = TRUE))) {
      return("UTC")
    }
    abort("`x` is in the session's time zone, which is not UTC, and a ",
          "kronel keeps no time zone. Name the zone on the way in and on ",
          "the way back: `as_kronel(x, tz = \"\")` and ",
          "`as.POSIXct(k, tz = \"\")`, or a zone such as \"Europe/Paris\".")
  }
  given <- encodeString(zone, quote = "\"")
  abort("`x` is in the time zone ", given, ", and a kronel keeps no time ",
        "zone. Name the zone on the way in and on the way back: ",
        "`as_kronel(x, tz = ", given, ")` and `as.POSIXct(k, tz = ", given,
        ")`.")
}

outside_range_reason <- paste(
  "the date and time are outside the range of kronel dates,",
  "1000-01-01 to 3000-01-01 00:00."
)

#' @rdname as_kronel
#' @export
as_kronel.POSIXlt <- function(x, tz = NULL, strict = TRUE, ...) {
  check_dots_empty(...)
  as_kronel.POSIXct(as.POSIXct(x), tz = tz, strict = strict)
}

#' @rdname kronel-conversion
#' @section Time zones:
#' `as.POSIXct()` reads each kronel as the wall-clock time, to the nearest
#' whole minute of its tick, in `tz` (UTC by default, where every wall-clock
#' time exists exactly once); a kronel keeps no zone, so give the zone that
#' it was read in (see [as_kronel()]). Where clocks change:
#'
#' * a time that does not exist, in the gap when clocks go forward, is moved
#'   forward by the length of the gap (02:30 on the night clocks go from
#'   02:00 to 03:00 gives 03:30), as base R does with date-time fields;
#' * a time that happens twice, when clocks go back, is the first of the
#'   two (still summer time).
#'
#' lubridate's `force_tz()` moves a time in the gap to the end of the gap by
#' default, and clock asks for a choice with `nonexistent` and `ambiguous`.
#' @export
as.POSIXct.kronel <- function(x, tz = "UTC", ...) {
  check_dots_empty(...)
  tz <- check_tzs(tz, length(x))
  wall <- clock_minutes(x) * 60
  out <- by_zone(wall, tz, double(), function(w, zone) {
    if (is_utc(zone)) w else instants_of_wall_time(w, zone)
  })
  names(out) <- names(x)
  # A POSIXct shows all its instants in one zone: that of `tz`, or UTC
  # when each element has its own.
  .POSIXct(out, tz = if (length(tz) == 1L) tz else "UTC")
}

# `tz` as one zone name, or one per element of a vector of length `n`
# (flights leave and land in the zones of their airports).
check_tzs <- function(tz, n) {
  if (length(tz) == 1L || !is.character(tz) || is.object(tz)) {
    return(check_tz(tz))
  }
  if (length(tz) != n || anyNA(tz)) {
    stop_arg_must("tz", "be one time zone name, or one for each element of ",
                  "`x` (", n, "), with no NA")
  }
  for (zone in unique(tz)) {
    check_tz(zone)
  }
  tz
}

# `convert(values, zone)` applied to the values of each zone in `tz`
# (one zone, or one per element), into a vector of the type of `type`.
by_zone <- function(values, tz, type, convert) {
  if (length(tz) == 1L) {
    return(convert(values, tz))
  }
  out <- vector(typeof(type), length(values))
  for (zone in unique(tz)) {
    at <- which(tz == zone)
    out[at] <- convert(values[at], zone)
  }
  out
}

# The instant at which the clock in `tz` shows each wall time: the wall
# time less the zone's offset, asked per distinct local day a day before
# and two days after it, which spans every instant an offset can reach
# from that day; days near a clock change are worked out element by
# element.
instants_of_wall_time <- function(wall, tz) {
  wall - by_day(wall, tz, -1, 2,
                function(w) w - instants_near_change(w, tz))
}

# Offsets are taken a day before and after each wall time; where they
# differ the clock changes in between, and the two candidate instants are
# checked.
instants_near_change <- function(wall, tz) {
  before <- wall - wall_seconds(wall - 86400, tz) + (wall - 86400)
  after <- wall - wall_seconds(wall + 86400, tz) + (wall + 86400)
  out <- before
  near <- which(before != after)
  if (length(near) > 0L) {
    w <- wall[near]
    early <- before[near]
    late <- after[near]
    # Offsets are whole seconds: a half-second test is exact enough.
    early_ok <- abs(wall_seconds(early, tz) - w) < 0.5
    late_ok <- abs(wall_seconds(late, tz) - w) < 0.5
    # Both exist: the first. Neither (a gap): the offset before the gap,
    # which moves the time forward by the gap's length.
    pick <- early
    use_late <- late_ok & (!early_ok | late < early)
    pick[use_late] <- late[use_late]
    out[near] <- pick
  }
  out
}
