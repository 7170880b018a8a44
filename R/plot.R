# Dates on plot axes. Both base graphics and ggplot2 place a kronel at its
# decimal year: kronel time is linear in decimal years, so distances on the
# axis are true durations. Breaks fall on calendar boundaries (whole hours,
# days, Mondays, months, years, centuries) chosen for the range, and are
# labelled as dates.

# Break widths tried for a range, finest first: a calendar unit and a step.
break_steps <- data.frame(
  unit = c(rep("hour", 4L), "day", "day", "week", "halfmonth",
           rep("month", 4L), rep("year", 12L)),
  step = c(1, 3, 6, 12, 1, 2, 1, 1, 1, 2, 3, 6,
           1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000)
)

# Rough length of one unit in years, only for choosing a width.
unit_years <- c(hour = 1 / 8765.82, day = 1 / 365.2425, week = 7 / 365.2425,
                halfmonth = 1 / 24, month = 1 / 12, year = 1)

kronel_of_days <- function(days, day_fraction = 0) {
  as_kronel(structure(as.double(days), class = "Date"),
            day_fraction = day_fraction, strict = FALSE)
}

# Calendar boundaries of one width that cover the ticks [lo, hi]: the last
# boundary at or before lo, every boundary between, and the first at or after
# hi (as far as the range of dates allows).
calendar_breaks <- function(lo, hi, unit, step) {
  first <- new_kronel(as.integer(c(lo, hi)))
  days <- as.double(unclass(as.Date(first)))
  ymd <- get_ymdf(first)
  out <- switch(
    unit,
    # The first tick at or after each whole hour: a tick starts up to a
    # minute after the hour, never before it, so it reads as that hour.
    hour = {
      start <- tick_doubles(kronel_of_days(seq(days[1], days[2] + 1)))
      per_day <- 1464 - 4 * is_leap_year(new_kronel(as.integer(start)))
      h <- seq(0, 23, by = step)
      t <- rep(start, each = length(h)) + ceiling(outer(h, per_day) / 24)
      new_kronel(ticks_in_range(t, min_kronel, max_kronel))
    },
    day = kronel_of_days(seq(floor(days[1] / step) * step, days[2] + step,
                             by = step)),
    # Weeks start on Mondays; 1970-01-05, day 4, was one.
    week = kronel_of_days(seq((days[1] - 4) %/% (7 * step) * 7 * step + 4,
                              days[2] + 7 * step, by = 7 * step)),
    halfmonth = {
      m <- rep(seq(ymd$year[1] * 12 + ymd$month[1] - 1,
                   ymd$year[2] * 12 + ymd$month[2]), each = 2L)
      kronel(m %/% 12, m %% 12 + 1, rep_len(c(1, 15), length(m)),
             strict = FALSE)
    },
    month = {
      m <- seq(floor((ymd$year[1] * 12 + ymd$month[1] - 1) / step) * step,
               ymd$year[2] * 12 + ymd$month[2] - 1 + step, by = step)
      kronel(m %/% 12, m %% 12 + 1, 1, strict = FALSE)
    },
    year = kronel(seq(floor(ymd$year[1] / step) * step, ymd$year[2] + step,
                      by = step), 1, 1, strict = FALSE)
  )
  ticks <- sort(unique(tick_doubles(out)))
  keep <- ticks >= max(c(-Inf, ticks[ticks <= lo])) &
    ticks <= min(c(Inf, ticks[ticks >= hi]))
  new_kronel(as.integer(ticks[keep]))
}

# The width whose breaks over [lo, hi] come nearest to n in number (the
# coarser one on a tie), as a row of break_steps.
choose_break_step <- function(lo, hi, n) {
  # A single instant (with the tick hist() adds after it) is binned by
  # its day.
  span <- (if (hi - lo > 1) hi - lo else 1464) / ticks_per_year
  count <- span / (break_steps$step * unit_years[break_steps$unit])
  miss <- abs(count - n)
  max(which(miss == min(miss)))
}

# Breaks of the width chosen for the range, or of the width given as text.
# `within` keeps only breaks inside the range (for axes); otherwise the
# breaks cover it (for histogram bins).
kronel_breaks <- function(range, n = 5, width = NULL, within = TRUE,
                          arg = "date_breaks") {
  ticks <- tick_doubles(range)
  ticks <- ticks[!is.na(ticks)]
  if (length(ticks) == 0L) {
    return(new_kronel())
  }
  lo <- min(ticks)
  hi <- max(ticks)
  if (!is.null(width)) {
    w <- parse_break_width(width, arg)
    out <- calendar_breaks(lo, hi, w$unit, w$step)
    return(if (within) out[tick_doubles(out) >= lo & tick_doubles(out) <= hi]
           else out)
  }
  i <- choose_break_step(lo, hi, n)
  repeat {
    out <- calendar_breaks(lo, hi, break_steps$unit[i], break_steps$step[i])
    if (!within) {
      return(out)
    }
    inside <- out[tick_doubles(out) >= lo & tick_doubles(out) <= hi]
    # An axis needs two labelled breaks to be read; go finer until it has.
    if (length(inside) >= 2L || i == 1L) {
      return(inside)
    }
    i <- i - 1L
  }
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

# The shortest date layout that tells the given dates apart: years alone,
# years and months, whole days, or times of day.
label_layout <- function(x) {
  f <- get_ymdf(x[!is.na(x)])
  if (any(f$day_fraction != 0)) {
    "%H:%M"
  } else if (any(f$day != 1L)) {
    "%Y-%m-%d"
  } else if (any(f$month != 1L)) {
    "%Y-%m"
  } else {
    "%Y"
  }
}

# Every date label on an axis comes from here. `layout` is a strftime-style
# layout, or NULL for the shortest one that tells the dates apart; times of
# day then carry their date below them where the day changes.
kronel_label_text <- function(x, layout = NULL) {
  if (is.null(layout)) {
    layout <- label_layout(x)
    if (layout == "%H:%M") {
      day <- format(x, format = "%Y-%m-%d")
      first <- which(!is.na(day) & !duplicated(day))
      # The first date and any date in a new year are written in full, the
      # others as month and day: no wider than the times, so that a label
      # at the end of an axis is not cut off by the edge of the plot.
      year <- substr(day[first], 1L, 4L)
      short <- c(FALSE, year[-1L] == year[-length(year)])
      day[first[short]] <- substring(day[first[short]], 6L)
      out <- format(x, format = layout)
      out[first] <- paste0(out[first], "\n", day[first])
      return(out)
    }
  }
  format(x, format = layout)
}

# Decimal years with as many decimals as the labels need, and no more.
decimal_label_text <- function(x) {
  y <- round(decimal_year(x), 6)
  out <- format(y, trim = TRUE, drop0trailing = FALSE, scientific = FALSE)
  out[is.na(y)] <- NA_character_
  out
}

# Pretty breaks in decimal years, as dates.
decimal_year_breaks <- function(range, n = 5) {
  y <- decimal_year(range)
  y <- y[!is.na(y)]
  if (length(y) == 0L) {
    return(new_kronel())
  }
  at <- pretty(y, n = n)
  at <- at[at >= min(y) & at <= max(y)]
  from_decimal_year(at, strict = FALSE)
}

#' Dates on base graphics axes
#'
#' Base graphics place a `kronel` at its decimal year (see [decimal_year()]),
#' so `plot(x, y)` with a `kronel` on either axis, and `lines()`, `points()`
#' and `text()` after it, need no conversion. The `Axis()` method puts the
#' ticks on calendar boundaries chosen for the range shown (whole days,
#' Mondays, months, years or centuries) and labels them as dates, in the
#' shortest layout that tells them apart: "2024", "2024-03", "2024-03-15", or
#' times such as "06:00" with the date below the first time of each day.
#'
#' `hist()` counts dates in calendar periods: months, years or a width such
#' as `"3 months"` or `"decade"`, or, by default, the periods that give about
#' as many bins as Sturges' rule. Periods are half-open, as intervals are: a
#' date at the first instant of a month counts in that month. Years are all
#' the same length, so yearly bins are equal; months and days are not (days
#' of leap years are shorter, in kronel time), and `hist()` then shows
#' densities unless `freq = TRUE` asks for counts per period.
#'
#' Functions that take coordinates as bare numbers, such as `abline(v = )`,
#' want `decimal_year(x)`.
#'
#' @param x A `kronel` vector. For `Axis()`, the dates plotted, or `NULL`.
#' @param at Dates (`kronel`) or decimal years at which to put the ticks, or
#'   `NULL` to choose them from the range shown.
#' @param side The side of the plot: 1 below, 2 left, 3 above, 4 right.
#' @param labels `TRUE` for date labels, `FALSE` for none, or a character
#'   vector as long as `at`.
#' @param format A strftime-style layout for the labels, such as `"%Y-%m"`,
#'   or `NULL` for the shortest one that tells the dates apart.
#' @param breaks The bins of `hist()`: `NULL` to choose calendar periods, a
#'   number of cells (a suggestion, as for `hist.Date()`: the calendar
#'   periods nearest to it are taken), a width such as `"month"`,
#'   `"3 months"`, `"year"` or `"decade"`, or a `kronel` vector of bin
#'   boundaries covering `x`.
#' @param plot `TRUE` to draw the histogram, `FALSE` only to return it.
#' @param freq `TRUE` for counts, `FALSE` for densities, or `NULL` for counts
#'   when the bins are equal.
#' @param xlab,main Axis label and title.
#' @param ... For `Axis()`, passed to [graphics::axis()]; for `hist()`,
#'   graphical parameters passed to [plot()].
#' @return `Axis()` gives the tick positions in decimal years, invisibly;
#'   `hist()` an object of class `"histogram"` (see [graphics::hist()]) whose
#'   `breaks` and `mids` are decimal years, with the bin boundaries as dates
#'   in `kronel_breaks`; invisibly when it is drawn. `as.double()` gives
#'   decimal years.
#' @examples
#' when <- as_kronel("2024-01-01") + spanel(seq(0, 2, length.out = 60))
#' plot(when, cumsum(sin(seq_along(when) / 5)), type = "l")
#' hist(when, breaks = "quarter")
#' @name kronel-plot
#' @importFrom graphics Axis hist
NULL

#' @rdname kronel-plot
#' @export
Axis.kronel <- function(x = NULL, at = NULL, ..., side, labels = TRUE,
                        format = NULL) {
  if (is.null(at)) {
    usr <- if (side %% 2 == 1) graphics::par("usr")[1:2] else
      graphics::par("usr")[3:4]
    at <- kronel_breaks(from_decimal_year(pmin(pmax(usr, 1000), 3000)))
  }
  if (!is_kronel(at)) {
    at <- from_decimal_year(as_number(at, "at"), strict = FALSE)
  }
  at <- at[!is.na(at)]
  if (isTRUE(labels)) {
    labels <- kronel_label_text(at, format)
  }
  position <- decimal_year(at)
  graphics::axis(side, at = position, labels = labels, ...)
  invisible(position)
}

#' @rdname kronel-plot
#' @export
hist.kronel <- function(x, breaks = NULL, ..., plot = TRUE, freq = NULL,
                        format = NULL, xlab = NULL, main = NULL) {
  xname <- deparse1(substitute(x))
  check_flag(plot, "plot")
  if (all(is.na(x))) {
    abort("`x` must hold at least one date that is not NA.")
  }
  cells <- is.numeric(breaks) && length(breaks) == 1L && !is.object(breaks)
  if (cells && !(is.finite(breaks) && breaks >= 1)) {
    abort("A number of `breaks` must be a finite number, at least 1.")
  }
  if (is.null(breaks) || is.character(breaks) || cells) {
    # A number of cells is a suggestion, as for hist.Date(): the breaks are
    # the calendar boundaries nearest to it.
    n <- if (cells) breaks else grDevices::nclass.Sturges(x[!is.na(x)])
    if (cells) {
      breaks <- NULL
    }
    # One tick past the last date, so that a last date at the first instant
    # of a period gets that period as its bin.
    ticks <- range(tick_doubles(x), na.rm = TRUE) + c(0, 1)
    ticks <- as.integer(pmin(ticks, max_kronel))
    breaks <- kronel_breaks(new_kronel(ticks), n = n, width = breaks,
                            within = FALSE, arg = "breaks")
  } else if (!is_kronel(breaks)) {
    abort("`breaks` must be NULL, a number of cells, a width such as ",
          "\"month\", or a kronel vector.")
  }
  breaks <- sort(unique(breaks[!is.na(breaks)]))
  if (length(breaks) < 2L) {
    abort("`breaks` must hold at least two dates.")
  }
  dy <- decimal_year(x)
  if (any(dy < min(decimal_year(breaks)) | dy > max(decimal_year(breaks)),
          na.rm = TRUE)) {
    abort("`breaks` must span every date of `x`.")
  }
  h <- graphics::hist(dy, breaks = decimal_year(breaks),
                      right = FALSE, plot = FALSE)
  h$xname <- xname
  h$kronel_breaks <- breaks
  if (!plot) {
    return(h)
  }
  if (is.null(freq)) {
    freq <- h$equidist
  }
  # Counts asked for over calendar periods of unequal length are counts per
  # period, as intended: no warning about the areas of the bars.
  shown <- h
  shown$equidist <- shown$equidist || isTRUE(freq)
  plot(shown, freq = freq, xaxt = "n", xlab = xlab %||% xname,
       main = main %||% paste("Histogram of", xname), ...)
  at <- if (length(breaks) <= 13L) breaks else NULL
  Axis.kronel(at = at, side = 1, format = format)
  invisible(h)
}

