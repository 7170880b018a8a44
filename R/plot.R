# Dates on plot axes. Both base graphics and ggplot2 place a kronel at its
# decimal year: kronel time is linear in decimal years, so distances on the
# axis are true durations. The breaks and their labels come from
# R/breaks.R.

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
#' When `x` is a kronel, `xlim` and `ylim` may be dates (`kronel`, `Date` or
#' date text) on the axis that holds a kronel: `plot(x, y, xlim =
#' as_kronel(c("2024-01-01", "2024-07-01")))`. `plot()` looks only at the
#' class of `x`, so when only `y` is a kronel base R reads the limits as
#' bare numbers: give decimal years, `ylim = decimal_year(lim)`.
#'
#' `abline()`, `rect()`, `segments()` and `arrows()` read their coordinates
#' as bare numbers, with no method that a class can provide: a kronel given
#' to them is read as its stored integer, far outside the plot, and nothing
#' is drawn, with no error. Give them decimal years instead:
#' `abline(v = decimal_year(x))`. `lines()`, `points()`, `text()` and
#' `polygon()` take a kronel as it is.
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
#' @param y For `plot()`, the y coordinates, or `NULL` to plot `x` against
#'   its index.
#' @param xlim,ylim Limits of the axes, as for [plot.default()]: for the
#'   axis that holds a kronel, dates (`kronel`, `Date` or date text) or
#'   decimal years.
#' @param ylab The y axis label.
#' @param ... For `Axis()`, passed to [graphics::axis()]; for `hist()`,
#'   graphical parameters passed to [plot()].
#' @return `Axis()` gives the tick positions in decimal years, invisibly;
#'   `hist()` an object of class `"histogram"` (see [graphics::hist()]) whose
#'   `breaks` and `mids` are decimal years, with the bin boundaries as dates
#'   in `kronel_breaks`; invisibly when it is drawn.
#' @examples
#' when <- as_kronel("2024-01-01") + spanel(seq(0, 2, length.out = 60))
#' plot(when, cumsum(sin(seq_along(when) / 5)), type = "l")
#' hist(when, breaks = "quarter")
#' plot(when, seq_along(when), xlim = as_kronel(c("2024-01-01", "2024-07-01")))
#' abline(v = decimal_year(as_kronel("2024-04-01")), lty = 2)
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
plot.kronel <- function(x, y = NULL, ..., xlim = NULL, ylim = NULL,
                        xlab = NULL, ylab = NULL) {
  # Labels as plot.default() makes them from the expressions, which it
  # can't see when it is called from here.
  xy <- grDevices::xy.coords(
    x, y, deparse1(substitute(x)),
    if (!missing(y) && !is.null(y)) deparse1(substitute(y))
  )
  # The dates are drawn at their decimal years, and so must the limits be;
  # plot.window() would read a kronel as its stored integers.
  on_x <- !is.null(y)
  if (on_x) xlim <- plot_limits(xlim, "xlim")
  if (!on_x || is_kronel(y)) ylim <- plot_limits(ylim, "ylim")
  graphics::plot.default(x, y, ..., xlim = xlim, ylim = ylim,
                         xlab = xlab %||% xy$xlab, ylab = ylab %||% xy$ylab)
}

# Limits of an axis of dates: dates, date text, or decimal years as given.
plot_limits <- function(lim, arg) {
  if (is.null(lim) || (is.numeric(lim) && !is.object(lim))) {
    return(lim)
  }
  if (is_kronel(lim) || inherits(lim, "Date") ||
      (is.character(lim) && !is.object(lim))) {
    return(decimal_year(as_kronel(lim)))
  }
  stop_arg_must(arg, "be dates (a kronel, Date or date text) or decimal ",
                "years")
}

#' @rdname kronel-plot
#' @export
hist.kronel <- function(x, breaks = NULL, ..., plot = TRUE, freq = NULL,
                        format = NULL, xlab = NULL, main = NULL) {
  xname <- deparse1(substitute(x))
  check_flag(plot, "plot")
  if (all(is.na(x))) {
    stop_arg_must("x", "hold at least one date that is not NA")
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
    ticks <- range(tick_doubles_or_na(x), na.rm = TRUE) + c(0, 1)
    ticks <- as.integer(pmin(ticks, max_kronel))
    breaks <- kronel_breaks(new_kronel(ticks), n = n, width = breaks,
                            within = FALSE, arg = "breaks")
  } else if (!is_kronel(breaks)) {
    stop_arg_must("breaks", "be NULL, a number of cells, a width such as ",
                  "\"month\", or a kronel vector")
  }
  breaks <- sort(unique(breaks[!is.na(breaks)]))
  if (length(breaks) < 2L) {
    stop_arg_must("breaks", "hold at least two dates")
  }
  dy <- decimal_year(x)
  if (any(dy < min(decimal_year(breaks)) | dy > max(decimal_year(breaks)),
          na.rm = TRUE)) {
    stop_arg_must("breaks", "span every date of `x`")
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
