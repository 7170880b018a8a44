# Breaks and labels for date axes, shared by base graphics, hist() and
# ggplot2: calendar boundaries (whole hours, days, Mondays, months, years,
# centuries) chosen for the range, labelled as dates.

# Break widths tried for a range, finest first: a calendar unit and a step.
break_steps <- data.frame(
  unit = c(rep("hour", 4L), "day", "day", "week", "halfmonth",
           rep("month", 4L), rep("year", 12L)),
  step = c(1, 3, 6, 12, 1, 2, 1, 1, 1, 2, 3, 6,
           1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000)
)

# The units calendar_breaks() draws; a width in another unit is drawn in
# its base.
break_grid_units <- c("hour", "day", "week", "halfmonth", "month", "year")

days_to_kronel <- function(days, day_fraction = 0) {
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
    # The own tick of each whole hour, the tick its clock time names.
    hour = {
      start <- tick_doubles_or_na(days_to_kronel(seq(days[1], days[2] + 1)))
      per_day <- tpd_of(is_leap_year(new_kronel(as.integer(start))))
      h <- seq(0, 23, by = step)
      t <- rep(start, each = length(h)) +
        day_minute_tick[outer(60 * h, day_minute_offset(per_day), `+`) + 1]
      new_kronel(ticks_from_doubles(t, min_kronel, max_kronel))
    },
    day = days_to_kronel(seq(floor(days[1] / step) * step, days[2] + step,
                             by = step)),
    # Weeks start on Mondays; 1970-01-05, day 4, was one.
    week = days_to_kronel(seq((days[1] - 4) %/% (7 * step) * 7 * step + 4,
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
  ticks <- sort(unique(tick_doubles_or_na(out)))
  keep <- ticks >= max(c(-Inf, ticks[ticks <= lo])) &
    ticks <= min(c(Inf, ticks[ticks >= hi]))
  new_kronel(as.integer(ticks[keep]))
}

# The width whose breaks over [lo, hi] come nearest to n in number (the
# coarser one on a tie), as a row of break_steps.
choose_break_step <- function(lo, hi, n) {
  # A single instant (with the tick hist() adds after it) is binned by
  # its day.
  span <- (if (hi - lo > 1) hi - lo else tpd_of(FALSE)) / ticks_per_year
  years <- unit_table$years[match(break_steps$unit, unit_table$name)]
  count <- span / (break_steps$step * years)
  miss <- abs(count - n)
  max(which(miss == min(miss)))
}

# The breaks from lo to hi, both included.
breaks_within <- function(out, lo, hi) {
  t <- tick_doubles_or_na(out)
  out[t >= lo & t <= hi]
}

# Breaks of the width chosen for the range, or of the width given as text.
# `within` keeps only breaks inside the range (for axes); otherwise the
# breaks cover it (for histogram bins).
kronel_breaks <- function(range, n = 5, width = NULL, within = TRUE,
                          arg = "date_breaks") {
  ticks <- tick_doubles_or_na(range)
  ticks <- ticks[!is.na(ticks)]
  if (length(ticks) == 0L) {
    return(new_kronel())
  }
  lo <- min(ticks)
  hi <- max(ticks)
  if (!is.null(width)) {
    w <- parse_break_width(width, arg)
    out <- calendar_breaks(lo, hi, w$unit, w$step)
    return(if (within) breaks_within(out, lo, hi) else out)
  }
  i <- choose_break_step(lo, hi, n)
  repeat {
    out <- calendar_breaks(lo, hi, break_steps$unit[i], break_steps$step[i])
    if (!within) {
      return(out)
    }
    inside <- breaks_within(out, lo, hi)
    # An axis needs two labelled breaks to be read; go finer until it has.
    if (length(inside) >= 2L || i == 1L) {
      return(inside)
    }
    i <- i - 1L
  }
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
