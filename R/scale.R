# ggplot2 scales for dates and durations. ggplot2 and scales stay
# suggestions: the scale_type() and autoplot() methods are registered in
# .onLoad when ggplot2 is loaded, and the exported scale functions check for
# ggplot2 before they touch it.

x_aesthetics <- c("x", "xmin", "xmax", "xend", "xintercept", "xmin_final",
                  "xmax_final", "xlower", "xmiddle", "xupper", "x0")
y_aesthetics <- c("y", "ymin", "ymax", "yend", "yintercept", "ymin_final",
                  "ymax_final", "lower", "middle", "upper", "y0")

check_ggplot2 <- function() {
  for (pkg in c("ggplot2", "scales")) {
    if (!requireNamespace(pkg, quietly = TRUE)) {
      abort("The package ", pkg, " is needed for kronel's ggplot2 scales.")
    }
  }
}

is_waiver <- function(x) {
  inherits(x, "waiver")
}

#' ggplot2 scales for dates and durations
#'
#' A `kronel` column gets `scale_x_kronel()` or `scale_y_kronel()` by itself
#' when kronel is attached; call them to change names, breaks, labels or
#' limits. Dates are placed at their decimal years, so equal distances on
#' the axis are equal durations. Breaks fall on calendar boundaries chosen
#' for the range (hours, days, Mondays, months, years, decades, centuries)
#' and are labelled as dates in the shortest layout that tells them apart:
#' "2024", "2024-03", "2024-03-15", or times such as "06:00" with the date
#' below the first time of each day. With
#' `decimal_years = TRUE` breaks fall on round decimal years instead and are
#' labelled as such ("2024.25").
#'
#' A `spanel` column gets `scale_x_spanel()` or `scale_y_spanel()`:
#' durations as numbers of years.
#'
#' An interval is drawn as a segment from `interval_start()` to
#' `interval_end()`: map both ends, to `x` and `xend`, and the one date scale
#' serves both (see the examples). `autoplot()` of a `kronel_interval`
#' vector draws such a timeline, one row per interval.
#'
#' Plain numbers on a date axis (for instance in `annotate()`) are read as
#' decimal years.
#'
#' Duration breaks are labelled with the fewest decimals that give the
#' break back ("0.04", not the 0.0399955 years of its nearest tick).
#'
#' @section Calendar tiles:
#' On a date axis a day, week or month is not always the same width: a day
#' of a leap year is 1460 ticks and a day of a common year 1464, so a week
#' that reaches into a leap year is narrower than one that does not.
#' `geom_tile()` gives every tile one width (the smallest spacing of the
#' data), which leaves hairline gaps between the wider tiles. Draw calendar
#' tiles with `geom_rect()` from each period's start to the next period's
#' start instead, as in `aes(xmin = week, xmax = kronel_add(week, 1,
#' "week"))`: adjacent tiles then share their edges exactly (see the
#' examples). ggplot2 looks for a date scale only for the `x` and `y`
#' aesthetics, so a plot that maps dates to `xmin` and `xmax` alone needs
#' `scale_x_kronel()` added by hand. A `Date` axis does not show the gaps because every day there
#' is one unit wide, and the year is not.
#'
#' @param name The axis title, or `ggplot2::waiver()` for the name of the
#'   mapped variable.
#' @param breaks Break positions: `NULL` for none, `ggplot2::waiver()` for
#'   the default, a `kronel` (or `spanel`) vector, or a function taking the
#'   limits and giving such a vector.
#' @param date_breaks A width of calendar breaks, such as `"1 day"`,
#'   `"2 weeks"`, `"3 months"`, `"quarter"`, `"10 years"`, `"decade"` or
#'   `"century"`. Overrides `breaks`.
#' @param labels Labels: `NULL` for none, `ggplot2::waiver()` for the
#'   default, a character vector as long as the breaks, or a function taking
#'   the breaks (as dates or durations) and giving the labels.
#' @param date_labels A strftime-style layout for the labels, such as
#'   `"%b %Y"`. Overrides `labels`.
#' @param minor_breaks,date_minor_breaks As `breaks` and `date_breaks`, for
#'   the minor grid lines.
#' @param limits `NULL` for the range of the data, or a `kronel` (or
#'   `spanel`) vector of length 2; an `NA` end keeps that end of the data.
#' @param expand Space around the data, from [ggplot2::expansion()].
#' @param decimal_years `TRUE` for breaks on round decimal years, labelled
#'   as decimal years.
#' @param position `"bottom"` or `"top"` for x, `"left"` or `"right"` for y.
#' @param ... Passed to [ggplot2::continuous_scale()]: for instance
#'   `n.breaks`, `oob`, `guide`.
#' @return A ggplot2 scale.
#' @examples
#' if (requireNamespace("ggplot2", quietly = TRUE)) {
#'   library(ggplot2)
#'   df <- data.frame(
#'     when = as_kronel("2024-01-01") + spanel(seq(0, 1.5, length.out = 40)),
#'     value = cumsum(sin(1:40 / 4))
#'   )
#'   ggplot(df, aes(when, value)) + geom_line()
#'   ggplot(df, aes(when, value)) + geom_line() +
#'     scale_x_kronel(date_breaks = "quarter", date_labels = "%b %Y")
#'   ggplot(df, aes(when, value)) + geom_line() +
#'     scale_x_kronel(decimal_years = TRUE)
#'
#'   spans <- kronel_interval(
#'     as_kronel(c("2024-01-15", "2024-03-01", "2024-02-10")),
#'     as_kronel(c("2024-04-01", "2024-06-20", "2024-02-28"))
#'   )
#'   tasks <- data.frame(task = c("a", "b", "c"), span = spans)
#'   ggplot(tasks, aes(x = interval_start(span), xend = interval_end(span),
#'                     y = task, yend = task)) +
#'     geom_segment(linewidth = 3)
#'
#'   ggplot(data.frame(d = spanel(c(0.5, 1.25, 3))), aes(d, 1)) + geom_point()
#'
#'   # Weekly tiles without gaps, across the start of a leap year.
#'   week <- kronel_add(as_kronel("2023-11-27"), 0:9, "week")
#'   heat <- data.frame(week = week, value = sin(1:10))
#'   ggplot(heat) +
#'     geom_rect(aes(xmin = week, xmax = kronel_add(week, 1, "week"),
#'                   ymin = 0, ymax = 1, fill = value)) +
#'     scale_x_kronel()
#' }
#' @name kronel-scales
NULL

#' @rdname kronel-scales
#' @export
scale_x_kronel <- function(name = ggplot2::waiver(),
                           breaks = ggplot2::waiver(),
                           date_breaks = ggplot2::waiver(),
                           labels = ggplot2::waiver(),
                           date_labels = ggplot2::waiver(),
                           minor_breaks = ggplot2::waiver(),
                           date_minor_breaks = ggplot2::waiver(),
                           limits = NULL, expand = ggplot2::waiver(),
                           decimal_years = FALSE, position = "bottom", ...) {
  kronel_scale(x_aesthetics, environment(), ...)
}

#' @rdname kronel-scales
#' @export
scale_y_kronel <- function(name = ggplot2::waiver(),
                           breaks = ggplot2::waiver(),
                           date_breaks = ggplot2::waiver(),
                           labels = ggplot2::waiver(),
                           date_labels = ggplot2::waiver(),
                           minor_breaks = ggplot2::waiver(),
                           date_minor_breaks = ggplot2::waiver(),
                           limits = NULL, expand = ggplot2::waiver(),
                           decimal_years = FALSE, position = "left", ...) {
  kronel_scale(y_aesthetics, environment(), ...)
}

#' @rdname kronel-scales
#' @export
scale_x_spanel <- function(name = ggplot2::waiver(),
                           breaks = ggplot2::waiver(),
                           labels = ggplot2::waiver(),
                           minor_breaks = ggplot2::waiver(),
                           limits = NULL, expand = ggplot2::waiver(),
                           position = "bottom", ...) {
  spanel_scale(x_aesthetics, environment(), ...)
}

#' @rdname kronel-scales
#' @export
scale_y_spanel <- function(name = ggplot2::waiver(),
                           breaks = ggplot2::waiver(),
                           labels = ggplot2::waiver(),
                           minor_breaks = ggplot2::waiver(),
                           limits = NULL, expand = ggplot2::waiver(),
                           position = "left", ...) {
  spanel_scale(y_aesthetics, environment(), ...)
}

# `args` is the environment of the exported scale function: its arguments.
kronel_scale <- function(aesthetics, args, ...) {
  check_ggplot2()
  args <- as.list(args)
  check_flag(args$decimal_years, "decimal_years")
  if (!is_waiver(args$date_breaks)) {
    args$breaks <- width_breaks(args$date_breaks, "date_breaks")
  }
  if (!is_waiver(args$date_minor_breaks)) {
    args$minor_breaks <- width_breaks(args$date_minor_breaks,
                                      "date_minor_breaks")
  }
  if (!is_waiver(args$date_labels)) {
    layout <- check_string(args$date_labels, "date_labels")
    # A layout that cannot be written fails here rather than when drawn.
    kronel_label_text(new_kronel(), layout)
    args$labels <- function(x) kronel_label_text(x, layout)
  }
  transform <- transform_kronel(args$decimal_years)
  args[c("date_breaks", "date_minor_breaks", "date_labels",
         "decimal_years")] <- NULL
  do.call(position_scale, c(list(aesthetics, transform), args, list(...)))
}

spanel_scale <- function(aesthetics, args, ...) {
  check_ggplot2()
  do.call(position_scale,
          c(list(aesthetics, transform_spanel()), as.list(args), list(...)))
}

position_scale <- function(aesthetics, transform, limits,
                           guide = ggplot2::waiver(), ...) {
  ggplot2::continuous_scale(
    aesthetics, palette = identity, limits = limits, transform = transform,
    guide = guide, super = ggplot2::ScaleContinuousPosition, ...
  )
}

# The width is checked when the scale is made, not when it is drawn.
width_breaks <- function(width, arg) {
  parse_break_width(width, arg)
  function(x) kronel_breaks(x, width = width)
}

transform_kronel <- function(decimal_years = FALSE) {
  scales::new_transform(
    "kronel",
    transform = kronel_axis_position,
    inverse = kronel_at_position,
    breaks = if (decimal_years) decimal_year_breaks else
      function(x, n = 5) kronel_breaks(x, n = n),
    format = if (decimal_years) decimal_label_text else
      function(x) kronel_label_text(x),
    domain = new_kronel(as.integer(c(min_kronel, max_kronel)))
  )
}

kronel_axis_position <- function(x) {
  if (is_kronel(x)) {
    return(decimal_year(x))
  }
  if (!is.object(x) && (is.double(x) || is.integer(x) || is_all_na_logical(x))) {
    return(as.double(x))
  }
  abort("A kronel axis takes kronel dates or decimal years, not <",
        class(x)[1], ">.")
}

# Positions beyond the range of dates (an axis expanded past 1000 or 3000)
# stand for its ends, so that breaks and labels can still be found.
kronel_at_position <- function(x) {
  from_decimal_year(pmin(pmax(as.double(x), 1000), 3000), strict = FALSE)
}

transform_spanel <- function() {
  scales::new_transform(
    "spanel",
    transform = spanel_axis_position,
    inverse = function(x) {
      spanel(pmin(pmax(as.double(x), -2000), 2000), strict = FALSE)
    },
    breaks = spanel_breaks,
    format = spanel_label_text,
    domain = spanel(c(-2000, 2000))
  )
}

spanel_axis_position <- function(x) {
  if (is_spanel(x)) {
    return(as.double(x))
  }
  if (!is.object(x) && (is.double(x) || is.integer(x) || is_all_na_logical(x))) {
    return(as.double(x))
  }
  abort("A spanel axis takes spanel durations or numbers of years, not <",
        class(x)[1], ">.")
}

spanel_breaks <- function(x, n = 5) {
  y <- as.double(x)
  y <- y[!is.na(y)]
  if (length(y) == 0L) {
    return(new_spanel())
  }
  at <- pretty(y, n = n)
  spanel(at[at >= min(y) & at <= max(y)])
}

# A break such as spanel(0.04) is the nearest tick, 0.0399955 years: it is
# labelled with the fewest decimals whose number has that tick as its
# nearest, "0.04", instead of every digit of the tick.
spanel_label_text <- function(x) {
  ticks <- tick_doubles_or_na(x)
  years <- ticks / ticks_per_year
  out <- rep(NA_character_, length(x))
  known <- !is.na(ticks)
  for (digits in 0:7) {
    shown <- round(years[known], digits)
    if (all(round(shown * ticks_per_year) == ticks[known])) {
      break
    }
  }
  out[known] <- formatC(shown, format = "f", digits = digits)
  out
}

scale_type.kronel <- function(x) "kronel"

scale_type.spanel <- function(x) "spanel"

# A scale places one number per value, and an interval has two ends.
scale_type.kronel_interval <- function(x) {
  abort("An interval has two ends: map `interval_start()` to x and ",
        "`interval_end()` to xend, with geom_segment(), or use autoplot().")
}

# A timeline: one row per interval, from its start to its end, the first
# interval on top. Missing intervals are left out.
autoplot.kronel_interval <- function(object, ...) {
  check_ggplot2()
  label <- names(object) %||% as.character(seq_along(object))
  keep <- !is.na(object)
  df <- new_data_frame(list(
    row = factor(label[keep], levels = rev(unique(label[keep]))),
    start = interval_start(object[keep]),
    end = interval_end(object[keep])
  ))
  ggplot2::ggplot(df, ggplot2::aes(
    x = !!as.name("start"), xend = !!as.name("end"),
    y = !!as.name("row"), yend = !!as.name("row")
  )) +
    ggplot2::geom_segment(...) +
    scale_x_kronel(name = NULL) +
    ggplot2::labs(y = NULL)
}
