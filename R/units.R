# Calendar units as the verbs take them: names, plurals and counts.

calendar_units <- c("minute", "hour", "day", "week", "month", "quarter",
                    "year")

shift_units <- c("year", "quarter", "month", "week", "day", "hour",
                 "minute")

# A unit name from `units`, plurals and "min" accepted; NULL if none.
unit_name <- function(unit, units) {
  if (is.character(unit) && length(unit) == 1L && !is.na(unit)) {
    name <- sub("s$", "", unit)
    if (name == "min") name <- "minute"
    if (name %in% units) {
      return(name)
    }
  }
  NULL
}

check_shift_unit <- function(unit) {
  unit_name(unit, shift_units) %||%
    abort("`unit` must be one of \"year\", \"quarter\", \"month\", ",
          "\"week\", \"day\", \"hour\" and \"minute\".")
}

# A calendar unit name, plurals accepted; NULL for a spanel.
check_unit <- function(unit) {
  if (is_spanel(unit)) {
    return(NULL)
  }
  unit_name(unit, calendar_units) %||%
    abort("`unit` must be one of \"minute\", \"hour\", \"day\", \"week\", ",
          "\"month\", \"quarter\", \"year\", or a spanel.")
}

check_count <- function(n, arg) {
  if (!(is.numeric(n) && !is.object(n) && length(n) == 1L && !is.na(n) &&
        n >= 1 && n == trunc(n) && n <= .Machine$integer.max)) {
    abort("`", arg, "` must be a single whole number, at least 1.")
  }
  as.integer(n)
}

# The unit names of trunc.POSIXt() and round.POSIXt() that a kronel has.
base_unit <- function(units, fn, alternative) {
  if (is.character(units) && length(units) == 1L && !is.na(units)) {
    name <- sub("s$", "", units)
    if (name %in% calendar_units) {
      return(name)
    }
    if (name %in% c("min", "hour")) {
      return(if (name == "min") "minute" else "hour")
    }
    if (name == "sec") {
      abort(fn, "(<kronel>, units = \"", units, "\") is not permitted: a ",
            "kronel keeps clock time to the minute, not seconds. Round the ",
            "clock time of `as.POSIXct(x)`, or round to boundaries with `",
            alternative, "()`.")
    }
  }
  abort("`units` must be one of \"mins\", \"hours\", \"days\", ",
        "\"weeks\", \"months\", \"quarters\" and \"years\"; for other ",
        "boundaries use `", alternative, "()`.")
}

# A calendar step from text such as "2 weeks" or "-1 year".
parse_step <- function(by) {
  bad <- function() {
    abort("`by` must be a spanel or a calendar step such as \"15 min\", ",
          "\"hour\", \"day\", \"2 weeks\", \"month\", \"-1 year\" or ",
          "\"quarter\".")
  }
  if (!is.character(by) || length(by) != 1L || is.na(by)) {
    bad()
  }
  parts <- regmatches(by, regexec(
    "^(?:([+-]?[0-9]+) )?(min|minute|hour|day|week|month|quarter|year)s?$",
    by, perl = TRUE
  ))[[1L]]
  if (length(parts) == 0L) {
    bad()
  }
  count <- if (nzchar(parts[2L])) as.double(parts[2L]) else 1
  # Beyond two billion units every step leaves the range anyway, as in
  # kronel_add(); the count then stays an integer.
  count <- max(min(count, 2e9), -2e9)
  if (count == 0) {
    abort("`by` must not be a step of zero.")
  }
  list(count = count, unit = unit_name(parts[3L], shift_units))
}

# "3 months", "week", "2 decades": a count (1 if left out) and a unit.
parse_break_width <- function(width, arg = "date_breaks") {
  pattern <- paste0("^ *([0-9]+)? *(hour|day|week|month|quarter|year|",
                    "decade|century|centurie)s? *$")
  if (!is.character(width) || length(width) != 1L || is.na(width) ||
      !grepl(pattern, width)) {
    abort("`", arg, "` must be a width such as \"1 day\", \"2 weeks\", ",
          "\"3 months\", \"10 years\" or \"century\".")
  }
  count <- sub(pattern, "\\1", width)
  step <- if (nzchar(count)) as.numeric(count) else 1
  unit <- sub(pattern, "\\2", width)
  if (step < 1) {
    abort("`", arg, "` must count at least one unit.")
  }
  switch(
    unit,
    quarter = list(unit = "month", step = 3 * step),
    decade = list(unit = "year", step = 10 * step),
    century = ,
    centurie = list(unit = "year", step = 100 * step),
    list(unit = unit, step = step)
  )
}
