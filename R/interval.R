# The kronel_interval class: half-open spans [start, end) between two dates,
# each packed into the bits of one double by the compiled routines. The
# doubles are never used as numbers: every question goes to a routine.

new_kronel_interval <- function(x = double()) {
  vctrs::new_vctr(x, class = "kronel_interval")
}

interval_stored <- function(x) {
  d <- payload(x)
  if (is.double(d)) {
    return(d)
  }
  # Only doubles hold intervals: anything else that a class was forced
  # onto stands for missing intervals, as for dates and durations.
  out <- rep(NA_real_, length(d))
  names(out) <- names(d)
  out
}

check_interval <- function(x, arg) {
  if (!inherits(x, "kronel_interval")) {
    stop_arg_must(arg, "be a kronel_interval vector")
  }
  invisible(x)
}

#' Intervals between dates
#'
#' A `kronel_interval` is the half-open span from a `start` date, included,
#' up to an `end` date, excluded. An interval whose start comes after its end
#' is kept as given: it is not proper, holds no date and has no duration.
#' An interval with a missing end is `NA`.
#'
#' Each interval is stored as the 64 bits of one double. Those doubles are
#' no numbers: arithmetic, `mean()`, `sum()`, `cumsum()`, `abs()`, `prod()`,
#' `median()`, `quantile()` and every other mathematical function stop with
#' an error (take the ends with [interval_start()] and [interval_end()], or
#' the lengths with [interval_duration()], and compute on those), and
#' `is.numeric()` is `FALSE`. Intervals sort, compare and answer `min()`,
#' `max()` and `range()` by their start, then their end; `summary()` counts
#' them and gives the earliest start and the latest end, also inside the
#' summary of a data frame. A double that does not hold two valid ends, such
#' as one written by a tool that works on the numbers behind the class, is
#' `NA` in every operation.
#'
#' Tools that bypass methods can still compute on the doubles: data.table's
#' grouped fast path runs `mean()`, `sum()`, `min()`, `max()` and `median()`
#' of a column in `dt[, f(column), by = group]` on the numbers and keeps the
#' class, and such a result can look like a valid interval. Group on the
#' ends instead (`dt[, min(interval_start(column)), by = group]`), or turn
#' data.table's optimisations off with `options(datatable.optimize = 0)`.
#'
#' @section Files:
#' Binary RDS files ([saveRDS()] with its defaults) and [serialize()] keep
#' intervals exactly. Text loses them unless they are written as interval
#' text: [write.csv()] writes an interval column as its text without quotes,
#' so the comma inside it splits the field, and `data.table::fwrite()`
#' writes the doubles with 15 digits. [dput()] and `saveRDS(ascii = TRUE)`
#' also write the doubles with too few digits, so the ends change when they
#' are read back; `dput(x, control = c("all", "hexNumeric"))` is exact.
#' Write [format()] of the column instead (a character column, which both
#' writers quote) and read it back with [as_kronel_interval()], as
#' [kronel-files] shows for data frames of dates, durations and intervals.
#'
#' @param start,end `kronel` vectors.
#' @param x An object to test.
#' @return A `kronel_interval` vector as long as the longer argument (`start`
#'   or `end` of length 1 is recycled), or `TRUE` or `FALSE`.
#' @seealso [as_kronel_interval()] to read interval text, [interval-ops] to
#'   take intervals apart.
#' @examples
#' x <- kronel_interval(as_kronel("2024-01-01"), as_kronel(c("2024-07-01", NA)))
#' x
#' summary(x)
#' try(mean(x))
#' @export
kronel_interval <- function(start, end) {
  check_kronel(start, "start")
  check_kronel(end, "end")
  s <- stored_ticks(start)
  e <- stored_ticks(end)
  n <- common_length(list("`start`" = s, "`end`" = e))
  if (n == 0L) {
    return(new_kronel_interval())
  }
  # Lengths are equal or 1 by now, which the routine recycles itself.
  new_kronel_interval(cpp_kronelInterval(as.vector(s), as.vector(e)))
}

#' @rdname kronel_interval
#' @export
is_kronel_interval <- function(x) {
  inherits(x, "kronel_interval")
}

#' Convert to intervals
#'
#' `as_kronel_interval()` reads interval text, turns logical values into
#' intervals and passes intervals through.
#'
#' Interval text is what [format.kronel_interval()] writes: "\[", the start
#' date, a comma and one blank, the end date and ")", as in
#' "\[2024-01-01, 2025-01-01)". Each date is date text as [as_kronel()]
#' reads it, with or without a day fraction. Nothing is trimmed. A reversed
#' interval reads as itself, and `NA` as `NA`, so `as_kronel_interval(format(x))`
#' gives back `x` exactly.
#'
#' `TRUE` gives the interval of all dates, from 1000-01-01.0 to
#' 3000-01-01.0, and `FALSE` and `NA` give `NA`.
#'
#' @param x A character, logical or `kronel_interval` vector.
#' @param strict `TRUE` to stop at the first text that is no interval, with
#'   an error that gives its position, the text and what is wrong with it;
#'   `FALSE` to return `NA` for it.
#' @param blank_is_NA `TRUE` to read the empty text `""` as `NA`; `FALSE` to
#'   refuse it (whatever `strict` says).
#' @param ... Not used; must be empty.
#' @return A `kronel_interval` vector as long as `x`, with its names.
#' @examples
#' x <- as_kronel_interval(c("[2024-01-01, 2025-01-01)",
#'                           "[2024-03-01.5, 2024-03-02)", NA))
#' x
#' identical(as_kronel_interval(format(x)), x)
#' as_kronel_interval(c("[2024-01-01, 2025-01-01", ""), strict = FALSE,
#'                    blank_is_NA = TRUE)
#' as_kronel_interval(c(TRUE, NA))
#' @export
as_kronel_interval <- function(x, ...) {
  UseMethod("as_kronel_interval")
}

#' @export
as_kronel_interval.default <- function(x, ...) {
  stop_cannot_convert(class(x)[1L], "a kronel_interval")
}

#' @export
as_kronel_interval.kronel_interval <- function(x, ...) {
  check_dots_empty(...)
  x
}

#' @rdname as_kronel_interval
#' @export
as_kronel_interval.logical <- function(x, ...) {
  check_dots_empty(...)
  with_names_of(new_kronel_interval(cpp_kronelIntervalFromLogical(as.vector(x))), x)
}

#' Take intervals apart and test them
#'
#' `interval_start()` and `interval_end()` give the two ends as dates,
#' `interval_duration()` the length of proper intervals as a [spanel] (`NA`
#' for missing and reversed intervals), and `interval_includes()` whether
#' each date lies in its interval (the start included, the end excluded).
#'
#' An interval is proper when its start is not after its end, and collapsed
#' when it holds no instant: when it is missing or its start is not before
#' its end. An interval whose two ends are equal is both. The tests never
#' give `NA`: a missing interval is collapsed and not proper. The `all` and
#' `any` forms answer for the whole vector (`all` of none is `TRUE`, `any`
#' of none `FALSE`).
#'
#' @param x A `kronel_interval` vector; for `interval_includes()`, a `kronel`
#'   vector of dates.
#' @param interval A `kronel_interval` vector; `interval` and `x` of length 1
#'   are recycled.
#' @return `interval_start()` and `interval_end()` give `kronel` vectors,
#'   `interval_duration()` a `spanel` vector, the element-wise tests logical
#'   vectors without `NA`, and the `all` and `any` forms a single `TRUE` or
#'   `FALSE`.
#' @examples
#' x <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-06-01", "2024-06-01")),
#'   as_kronel(c("2025-01-01", "2024-06-01", "2024-01-01"))
#' )
#' interval_duration(x)
#' interval_is_proper(x)
#' interval_is_collapsed(x)
#' interval_includes(x, as_kronel("2024-06-01"))
#' interval_all_proper(x)
#' @name interval-ops
NULL

#' @rdname interval-ops
#' @export
interval_start <- function(x) {
  check_interval(x, "x")
  new_kronel(cpp_kronelIntervalStart(interval_stored(x)))
}

#' @rdname interval-ops
#' @export
interval_end <- function(x) {
  check_interval(x, "x")
  new_kronel(cpp_kronelIntervalEnd(interval_stored(x)))
}

#' @rdname interval-ops
#' @export
interval_duration <- function(x) {
  check_interval(x, "x")
  new_spanel(cpp_kronelIntervalDuration(interval_stored(x)))
}

#' @rdname interval-ops
#' @export
interval_includes <- function(interval, x) {
  check_interval(interval, "interval")
  check_kronel(x, "x")
  i <- as.vector(interval_stored(interval))
  k <- as.vector(stored_ticks(x))
  n <- common_length(list("`interval`" = i, "`x`" = k))
  if (n == 0L) {
    return(logical())
  }
  cpp_kronelIntervalIncludes(i, k)
}

#' @rdname interval-ops
#' @export
interval_is_proper <- function(x) {
  check_interval(x, "x")
  cpp_kronelIntervalIsProper(interval_stored(x))
}

#' @rdname interval-ops
#' @export
interval_is_collapsed <- function(x) {
  check_interval(x, "x")
  cpp_kronelIntervalIsCollapsed(interval_stored(x))
}

#' @rdname interval-ops
#' @export
interval_all_proper <- function(x) {
  check_interval(x, "x")
  cpp_kronelIntervalAllProper(interval_stored(x))
}

#' @rdname interval-ops
#' @export
interval_any_proper <- function(x) {
  check_interval(x, "x")
  any(cpp_kronelIntervalIsProper(interval_stored(x)))
}

#' @rdname interval-ops
#' @export
interval_all_collapsed <- function(x) {
  check_interval(x, "x")
  cpp_kronelIntervalAllCollapsed(interval_stored(x))
}

#' @rdname interval-ops
#' @export
interval_any_collapsed <- function(x) {
  check_interval(x, "x")
  cpp_kronelIntervalAnyCollapsed(interval_stored(x))
}

#' Write intervals as text
#'
#' An interval is written "\[start, end)", both dates in the text of
#' [format.kronel()]; a missing interval is `NA`. [as_kronel_interval()]
#' reads the text back.
#'
#' As for dates, a `format` layout (see [kronel-layouts]) writes both ends
#' in that layout, and with `options(kronel.clock_time = TRUE)` intervals
#' with a time of day are written in clock time, "\[2024-01-01 00:00,
#' 2024-01-01 12:00)". Only the day-fraction text reads back exactly, and
#' only it is read by [as_kronel_interval()].
#'
#' @param x A `kronel_interval` vector.
#' @param format `NULL` for the default text, or a layout of strftime-style
#'   conversions for both ends, see [kronel-layouts].
#' @param with_fraction `TRUE` or `FALSE`, or `NULL` to write day fractions
#'   only when some end has one.
#' @param ... The arguments that printers pass to every column (those of
#'   [format.default()] and [print.default()], and data.table's `timezone`),
#'   which are ignored, as [format.Date()] does; any other is an error.
#' @return A character vector as long as `x`.
#' @examples
#' x <- kronel_interval(as_kronel("2024-01-01"), as_kronel("2024-01-01.5"))
#' format(x)
#' format(x, with_fraction = FALSE)
#' format(x, "%d %b %Y %H:%M")
#' @export
format.kronel_interval <- function(x, format = NULL, with_fraction = NULL,
                                   ...) {
  check_format_dots(...)
  # `format(x, TRUE)` set the fraction before intervals took a layout.
  if (is.logical(format) && is.null(with_fraction)) {
    with_fraction <- format
    format <- NULL
  }
  d <- interval_stored(x)
  layout <- layout_asked(format, with_fraction, "interval")
  if (!is.null(layout)) {
    return(with_names_of(interval_text_in_layout(d, layout), x))
  }
  if (is.null(with_fraction)) {
    with_fraction <- interval_has_fraction(d)
    if (with_fraction && clock_time_text()) {
      return(with_names_of(interval_text_in_layout(d, clock_layout), x))
    }
  } else {
    check_flag(with_fraction, "with_fraction")
  }
  # Naming the result copies it, so only names that exist are set.
  with_names_of(cpp_kronelIntervalToRString(d, with_fraction), x)
}

# Whether some end has a time of day, block by block as for dates.
interval_has_fraction <- function(d) {
  any_block(d, function(part) {
    has_fraction(cpp_kronelIntervalStart(part)) ||
      has_fraction(cpp_kronelIntervalEnd(part))
  })
}

#' @export
as.character.kronel_interval <- function(x, ...) {
  format(x, ...)
}

#' @export
is.na.kronel_interval <- function(x) {
  cpp_kronelIntervalIsNA(interval_stored(x))
}

#' @export
anyNA.kronel_interval <- function(x, recursive = FALSE) {
  cpp_kronelIntervalAnyNA(interval_stored(x))
}

# Every double that holds no valid interval is NA to every proxy, so that
# values written behind the methods' backs compare, sort, match and count
# as missing.

# Equality is equality of the bits, which a valid interval fixes; the
# missing ones all become R's NA.
#' @export
#' @importFrom vctrs vec_proxy_equal
#' @method vec_proxy_equal kronel_interval
vec_proxy_equal.kronel_interval <- function(x, ...) {
  d <- interval_stored(x)
  if (cpp_kronelIntervalAnyNA(d)) {
    d[cpp_kronelIntervalIsNA(d)] <- NA_real_
  }
  d
}

# Intervals sort by start, then by end; the packed doubles have no useful
# numeric order. The routines give both ends of a missing interval as NA.
interval_proxy <- function(x) {
  d <- interval_stored(x)
  new_data_frame(list(
    start = cpp_kronelIntervalStart(d),
    end = cpp_kronelIntervalEnd(d)
  ))
}

#' @export
#' @method vec_proxy_compare kronel_interval
vec_proxy_compare.kronel_interval <- function(x, ...) {
  interval_proxy(x)
}

#' @export
#' @method vec_proxy_order kronel_interval
vec_proxy_order.kronel_interval <- function(x, ...) {
  interval_proxy(x)
}

# base's match() and %in% compare what mtfrm() gives (registered in
# .onLoad, as R before 4.1 has no such generic).
mtfrm.kronel_interval <- function(x) {
  vec_proxy_equal.kronel_interval(x)
}

# Reached by the Math and Summary groups and by mean(); min(), max() and
# range() are vctrs' own, which order by the proxy.
#' @export
#' @method vec_math kronel_interval
vec_math.kronel_interval <- function(.fn, .x, ...) {
  switch(
    .fn,
    is.finite = !is.na(.x),
    is.infinite = ,
    is.nan = rep(FALSE, length(.x)),
    interval_not_permitted(.fn)
  )
}

#' @export
median.kronel_interval <- function(x, na.rm = FALSE, ...) {
  interval_not_permitted("median")
}

#' @export
quantile.kronel_interval <- function(x, ...) {
  interval_not_permitted("quantile")
}

#' @export
summary.kronel_interval <- function(object, ...) {
  d <- interval_stored(object)
  missing <- cpp_kronelIntervalIsNA(d)
  proper <- sum(cpp_kronelIntervalIsProper(d))
  present <- d[!missing]
  extremes <- if (length(present) == 0L) c(NA_integer_, NA_integer_) else c(
    min(cpp_kronelIntervalStart(present)), max(cpp_kronelIntervalEnd(present))
  )
  out <- c(format(new_kronel(extremes)), proper,
           length(present) - proper)
  names(out) <- c("Earliest start", "Latest end", "Proper", "Reversed")
  if (any(missing)) {
    out <- c(out, "NA's" = sum(missing))
  }
  structure(out, class = "kronel_interval_summary")
}

#' @export
format.kronel_interval_summary <- function(x, ...) {
  unclass(x)
}

#' @export
print.kronel_interval_summary <- function(x, ...) {
  print(format(x), quote = FALSE)
  invisible(x)
}

#' @export
#' @method vec_ptype_abbr kronel_interval
vec_ptype_abbr.kronel_interval <- function(x, ...) {
  "krnl_ivl"
}

#' @export
#' @method vec_ptype_full kronel_interval
vec_ptype_full.kronel_interval <- function(x, ...) {
  "kronel_interval"
}

#' @export
#' @method vec_ptype2 kronel_interval.kronel_interval
vec_ptype2.kronel_interval.kronel_interval <- function(x, y, ...) {
  new_kronel_interval()
}

#' @export
#' @method vec_cast kronel_interval.kronel_interval
vec_cast.kronel_interval.kronel_interval <- function(x, to, ...) {
  x
}

#' @export
#' @method vec_cast kronel_interval.integer
vec_cast.kronel_interval.integer <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast kronel_interval.double
vec_cast.kronel_interval.double <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast kronel_interval.logical
vec_cast.kronel_interval.logical <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast kronel_interval.character
vec_cast.kronel_interval.character <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}
