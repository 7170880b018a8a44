# Calendar units as the verbs take them: one table of the units, the set
# that each verb accepts, and one parser of their names and counts.

# One row per unit. `spellings` are the names it is read by, each also with
# a plural "s" ("min" and "mins" are minutes; "centurie" is there for
# "centuries"); `posix` is its name in base R's POSIXt methods, which
# trunc(), round() and cut() follow; a unit is `per_base` of its `base`;
# `years` is a rough length, for choosing widths of breaks. "DSTday" is
# base R's alone, for cut(), and "halfmonth" a grid of axis breaks (the 1st
# and the 15th): no verb reads them by a spelling of their own.
unit_table <- local({
  rows <- list(
    list("second", "sec", posix = "secs"),
    list("minute", c("minute", "min"), posix = "mins"),
    list("hour", "hour", posix = "hours", base = "minute", per_base = 60,
         years = 1 / 8765.82),
    list("day", "day", posix = "days", base = "hour", per_base = 24,
         years = 1 / 365.2425),
    list("DSTday", character(), posix = "DSTdays"),
    list("week", "week", posix = "weeks", base = "day", per_base = 7,
         years = 7 / 365.2425),
    list("halfmonth", character(), years = 1 / 24),
    list("month", "month", posix = "months", years = 1 / 12),
    list("quarter", "quarter", posix = "quarters", base = "month",
         per_base = 3),
    list("year", "year", posix = "years", base = "month", per_base = 12,
         years = 1),
    list("decade", "decade", base = "year", per_base = 10),
    list("century", c("century", "centurie"), base = "year", per_base = 100)
  )
  column <- function(field, missing) {
    vapply(rows, function(row) {
      if (is.null(row[[field]])) missing else row[[field]]
    }, missing)
  }
  table <- data.frame(name = vapply(rows, `[[`, "", 1L),
                      posix = column("posix", NA_character_),
                      base = column("base", NA_character_),
                      per_base = column("per_base", NA_real_),
                      years = column("years", NA_real_))
  table$spellings <- lapply(rows, `[[`, 2L)
  table
})

# Every spelling and its plural, naming the unit it reads as.
unit_words <- local({
  spellings <- unlist(unit_table$spellings)
  units <- rep(unit_table$name, lengths(unit_table$spellings))
  words <- c(units, units)
  names(words) <- c(spellings, paste0(spellings, "s"))
  words
})

# The units each verb accepts, in the order its message lists them.
# kronel_floor(), kronel_ceiling(), kronel_round(), trunc() and round():
calendar_units <- c("minute", "hour", "day", "week", "month", "quarter",
                    "year")
# kronel_add(), seq() and kronel_count_between():
shift_units <- c("year", "quarter", "month", "week", "day", "hour",
                 "minute")
sql_floor_units <- c("day", "week", "month", "quarter", "year")
# hist() and axis breaks, ggplot2's date_breaks:
break_width_units <- c("hour", "day", "week", "month", "quarter", "year",
                       "decade", "century")
# cut(), which base R does by the POSIXt names:
cut_units <- c("second", "minute", "hour", "day", "week", "month", "year",
               "DSTday", "quarter")

unit_posix <- function(units) {
  unit_table$posix[match(units, unit_table$name)]
}

# "a", "b" and "c": quoted names for a message.
unit_list <- function(names, last = " and ") {
  quoted <- paste0("\"", names, "\"")
  n <- length(quoted)
  paste0(paste(quoted[-n], collapse = ", "), last, quoted[n])
}

# The name of the unit among `allowed` that `x` names, or an error with
# `message` (evaluated only then; NULL gives NULL instead). With `counted`,
# a count may be written before the unit, as one kind of verb writes it,
# and the result is a list of the unit and the count (1 where none is
# written):
#   "step"   seq.Date()'s steps: a whole number, signed or not, and one
#            space ("-2 weeks");
#   "width"  break widths: a whole number, spaces anywhere or none
#            ("3months", " decade ");
#   "posix"  base R's cut(): a start of a unit's POSIXt name, after any text
#            and one space, as base R splits and matches it ("2 mo"); the
#            count is that text as written, or NULL, for base R to read.
#   "unit"   units of the verbs that also take a count `n`, as lubridate and
#            seq() write them: a whole number, spaces or none, and the unit
#            ("15 minutes", "15min", "2 months"), nothing around them.
parse_unit <- function(x, allowed, arg = "unit", counted = FALSE,
                       message = paste0("`", arg, "` must be one of ",
                                        unit_list(allowed), ".")) {
  refuse <- function() {
    if (is.null(message)) NULL else abort(message)
  }
  if (!is.character(x) || length(x) != 1L || is.na(x)) {
    return(refuse())
  }
  if (isFALSE(counted)) {
    unit <- unit_words[x]
    return(if (isTRUE(unit %in% allowed)) unname(unit) else refuse())
  }
  parts <- switch(
    counted,
    step = regmatches(x, regexec("^(?:([+-]?[0-9]+) )?(.*)$", x,
                                 perl = TRUE))[[1L]][-1L],
    width = regmatches(x, regexec("^ *([0-9]*) *([^ ]*) *$", x))[[1L]][-1L],
    unit = regmatches(x, regexec("^(?:([0-9]+) *)?([^ 0-9][^ ]*)$", x,
                                 perl = TRUE))[[1L]][-1L],
    posix = {
      words <- strsplit(x, " ", fixed = TRUE)[[1L]]
      if (length(words) == 1L) c(NA, words) else if (length(words) == 2L) words
    }
  )
  if (length(parts) != 2L) {
    return(refuse())
  }
  unit <- if (counted == "posix") {
    allowed[pmatch(parts[2L], unit_posix(allowed))]
  } else {
    unname(unit_words[parts[2L]])
  }
  if (!isTRUE(unit %in% allowed)) {
    return(refuse())
  }
  count <- parts[1L]
  if (counted != "posix") {
    count <- if (nzchar(count)) as.double(count) else 1
  } else if (is.na(count)) {
    count <- NULL
  }
  list(unit = unit, count = count)
}

# The unit of kronel_add() and kronel_count_between(), and the count
# written before it (1 if none): list(unit, count).
check_shift_unit <- function(unit) {
  counted_unit(unit, shift_units)
}

# A calendar unit of the roundings and its count, list(unit, count), plurals
# accepted; NULL for a spanel.
check_unit <- function(unit) {
  if (is_spanel(unit)) {
    return(NULL)
  }
  counted_unit(unit, calendar_units, paste0(
    "`unit` must be one of ", unit_list(calendar_units, last = ", "),
    ", or a spanel."
  ))
}

# A unit that may carry a count, as lubridate and seq() write one ("15
# minutes"). Text that has a count the verbs can't read gets a pointer to
# the forms they can.
counted_unit <- function(unit, allowed,
                         message = paste0("`unit` must be one of ",
                                          unit_list(allowed), ".")) {
  counted <- is.character(unit) && length(unit) == 1L &&
    grepl("[0-9]", unit)
  if (counted) {
    message <- paste0(message, " A count goes before the unit as a whole ",
                      "number, as in \"15 minutes\", or in `n`, as in ",
                      "`unit = \"minute\", n = 15L`.")
  }
  u <- parse_unit(unit, allowed, counted = "unit", message = message)
  if (u$count < 1) {
    stop_arg_must("unit", "count at least one unit, as in \"15 minutes\"")
  }
  u
}

# `n` times the count written in the unit: `unit = "15 minutes", n = 2L` is
# 30 minutes. Products beyond two billion leave the range anyway.
times_unit_count <- function(n, count) {
  if (count == 1) {
    return(n)
  }
  as.integer(pmax(pmin(as.double(n) * count, 2e9), -2e9))
}


# The unit names of trunc.POSIXt() and round.POSIXt() that a kronel has.
base_unit <- function(units, fn, alternative) {
  name <- parse_unit(units, c(calendar_units, "second"), "units", message =
    paste0("`units` must be one of ", unit_list(unit_posix(calendar_units)),
           "; for other boundaries use `", alternative, "()`."))
  if (name == "second") {
    stop_not_permitted(
      paste0(fn, "(<kronel>, units = \"", units, "\")"),
      ": a kronel keeps clock time to the minute, not seconds. Round the ",
      "clock time of `as.POSIXct(x)`, or round to boundaries with `",
      alternative, "()`."
    )
  }
  name
}

# A calendar step from text such as "2 weeks" or "-1 year".
parse_step <- function(by) {
  step <- parse_unit(by, shift_units, "by", counted = "step", message =
    paste0("`by` must be a spanel or a calendar step such as \"15 min\", ",
           "\"hour\", \"day\", \"2 weeks\", \"month\", \"-1 year\" or ",
           "\"quarter\"."))
  # Beyond two billion units every step leaves the range anyway, as in
  # kronel_add(); the count then stays an integer.
  count <- max(min(step$count, 2e9), -2e9)
  if (count == 0) {
    stop_arg_must("by", "not be a step of zero")
  }
  list(count = count, unit = step$unit)
}

# "3 months", "week", "2 decades": a count (1 if left out) and a unit,
# in a unit that calendar_breaks() draws.
parse_break_width <- function(width, arg = "date_breaks") {
  w <- parse_unit(width, break_width_units, arg, counted = "width", message =
    paste0("`", arg, "` must be a width such as \"1 day\", \"2 weeks\", ",
           "\"3 months\", \"10 years\" or \"century\"."))
  if (w$count < 1) {
    stop_arg_must(arg, "count at least one unit")
  }
  if (w$unit %in% break_grid_units) {
    return(list(unit = w$unit, step = w$count))
  }
  # A unit with no grid of its own is steps of its base, which has one
  # (a quarter is 3 months).
  i <- match(w$unit, unit_table$name)
  list(unit = unit_table$base[i], step = unit_table$per_base[i] * w$count)
}
