# Statistics of dates and durations. Both are whole tick counts, so every
# statistic is computed on the ticks in doubles and brought back to a whole
# tick (to the nearest, ties to even) and into the valid range; a result that
# leaves the range, which only a sum can do, is NA.

#' Statistics of dates and durations
#'
#' Dates and durations answer the summaries of base R. Every statistic is
#' computed exactly on the ticks and given as a date or duration, rounded to
#' the nearest tick with ties to the even tick where it falls between two.
#'
#' * `min()`, `max()` and `range()` of all their arguments together, which
#'   must all be dates or all durations.
#' * `mean()` and `median()`; `mean()` takes `trim` as base R does.
#' * `quantile()` of any of the nine types of [stats::quantile()]. The default
#'   is base R's type 7, which interpolates between neighbouring values and is
#'   then rounded to the nearest tick; types 1 and 3 give observed values.
#' * `summary()`: minimum, quartiles (type 7), median, mean and maximum,
#'   printed as date or duration text, followed by the number of `NA` values
#'   when there are any.
#' * For durations only: `sum()` and `cumsum()`, `NA` where a total leaves
#'   the 2000 years either way that a duration can hold (a later total that
#'   comes back within them is given), and `abs()`.
#' * `is.finite()` is `TRUE` for every value that is not `NA`;
#'   `is.infinite()` and `is.nan()` are always `FALSE`.
#'
#' A missing value makes the statistic `NA` unless `na.rm` is `TRUE`
#' (`quantile()` refuses it instead, as base R does). The statistics of no
#' values at all are `NA`, except the sum, 0. Any other mathematical function
#' is an error.
#'
#' @param x,object A `kronel` or `spanel` vector.
#' @param ... For `min()`, `max()` and `range()`: more vectors of the same
#'   class. Otherwise not used (`summary()` ignores the arguments that
#'   `summary()` of a data frame passes on).
#' @param na.rm `TRUE` to leave out missing values.
#' @param trim The fraction of values to leave out at each end before the
#'   mean is taken: 0 (or less) leaves out nothing, 0.5 (or more) gives the
#'   median.
#' @param probs Probabilities from 0 to 1.
#' @param names `TRUE` to name the quantiles after their probabilities.
#' @param type The quantile algorithm, a whole number from 1 to 9.
#' @return A `kronel` or `spanel` vector: of length 1 for `min()`, `max()`,
#'   `mean()`, `median()` and `sum()`, length 2 for `range()`, as long as
#'   `probs` for `quantile()`, and as long as `x` for `cumsum()` and `abs()`.
#'   `summary()` gives a named vector of six dates or durations, of class
#'   `kronel_summary` or `spanel_summary`, with the number of missing values
#'   in its attribute `"NAs"` when there are any.
#' @examples
#' x <- as_kronel(c("2024-01-01", "2024-03-01.5", "2025-01-01", NA))
#' mean(x, na.rm = TRUE)
#' median(x, na.rm = TRUE)
#' quantile(x, c(0.1, 0.9), na.rm = TRUE)
#' summary(x)
#'
#' s <- spanel(c(1.5, -0.25, 2000))
#' sum(s)
#' cumsum(s)
#' abs(s)
#' summary(s)
#' @name kronel-summary
NULL

# Ticks are split as hi * 65536 + lo with 0 <= lo < 65536. Sums of either
# part stay exact in doubles for up to 10^11 elements, whereas a plain sum of
# ticks can pass 2^53 after a few million dates, beyond which only a long
# double accumulator (which not every platform has) keeps it exact.
tick_split <- 65536

split_ticks <- function(t) {
  hi <- floor(t / tick_split)
  poll_interrupt(t)
  lo <- t - hi * tick_split
  poll_interrupt(t)
  list(hi = hi, lo = lo)
}

# A total recombined from its exact parts is itself exact whenever it is
# below 2^53 in magnitude, which covers every total that is a valid value.
sum_ticks <- function(t) {
  s <- split_ticks(t)
  sum(s$hi) * tick_split + sum(s$lo)
}

cumsum_ticks <- function(t) {
  s <- split_ticks(t)
  cumsum(s$hi) * tick_split + cumsum(s$lo)
}

# Whole a = q * n + r with 0 <= r < n, exact below 2^53: the quotient of
# doubles may land one off the floor, which the remainder shows.
div_mod <- function(a, n) {
  q <- floor(a / n)
  r <- a - q * n
  if (r < 0) {
    q <- q - 1
    r <- r + n
  } else if (r >= n) {
    q <- q + 1
    r <- r - n
  }
  list(q = q, r = r)
}

# The mean of whole ticks to the nearest tick, ties to even. It is q + r / n,
# taken part by part so that no intermediate value leaves the exact range.
mean_ticks <- function(t) {
  n <- length(t)
  if (n == 0L || anyNA(t)) {
    return(NA_real_)
  }
  s <- split_ticks(t)
  high <- div_mod(sum(s$hi), n)
  poll_interrupt(t)
  low <- div_mod(high$r * tick_split + sum(s$lo), n)
  q <- high$q * tick_split + low$q
  if (2 * low$r > n || (2 * low$r == n && q %% 2 == 1)) q + 1 else q
}

# The midpoint of the two middle values of an even count is a whole or a
# half tick, exact in doubles; round() takes halves to the even tick.
median_ticks <- function(t) {
  n <- length(t)
  if (n == 0L || anyNA(t)) {
    return(NA_real_)
  }
  half <- (n + 1L) %/% 2L
  if (n %% 2L == 1L) {
    return(sort(t, partial = half)[half])
  }
  middle <- sort(t, partial = c(half, half + 1L))[c(half, half + 1L)]
  round((middle[1] + middle[2]) / 2)
}

# mean() with `trim` as base R defines it, on ticks.
trimmed_mean_ticks <- function(t, trim) {
  n <- length(t)
  if (trim > 0 && n > 0L) {
    if (anyNA(t)) {
      return(NA_real_)
    }
    if (trim >= 0.5) {
      return(median_ticks(t))
    }
    lo <- floor(n * trim) + 1
    hi <- n + 1 - lo
    t <- sort(t, partial = unique(c(lo, hi)))[lo:hi]
  }
  mean_ticks(t)
}

quantile_ticks <- function(t, probs, na.rm, names, type) {
  probs <- as_number(probs, "probs")
  if (any(probs < 0 | probs > 1, na.rm = TRUE)) {
    stop_arg_must("probs", "be numbers from 0 to 1")
  }
  check_flag(na.rm, "na.rm")
  check_flag(names, "names")
  if (!is.numeric(type) || length(type) != 1L || !type %in% 1:9) {
    stop_arg_must("type", "be a whole number from 1 to 9")
  }
  if (na.rm) {
    t <- t[!is.na(t)]
  } else if (anyNA(t)) {
    stop_arg_must("x", "not hold NA when `na.rm` is FALSE")
  }
  round(stats::quantile(t, probs, names = names, type = type))
}

without_na <- function(t, na.rm) {
  check_flag(na.rm, "na.rm")
  if (!na.rm) {
    return(t)
  }
  keep <- !is.na(t)
  poll_interrupt(t)
  t[keep]
}

# min(), max() and range() of every argument, NA when any is missing (unless
# removed) or when nothing is left. vctrs' own methods look at the first
# argument only.
extremes_ticks <- function(t, na.rm, which) {
  t <- without_na(t, na.rm)
  if (length(t) == 0L || anyNA(t)) {
    return(rep(NA_real_, if (which == "range") 2L else 1L))
  }
  switch(which, min = min(t), max = max(t), range = range(t))
}

summary_ticks <- function(t) {
  present <- t[!is.na(t)]
  values <- c(
    quantile_ticks(present, c(0, 0.25, 0.5), FALSE, FALSE, 7),
    mean_ticks(present),
    quantile_ticks(present, c(0.75, 1), FALSE, FALSE, 7)
  )
  names(values) <- c("Min.", "1st Qu.", "Median", "Mean", "3rd Qu.", "Max.")
  values
}

# is.finite() and its kin, for classes whose only non-finite value is NA.
finiteness <- function(fn, x) {
  switch(
    fn,
    is.finite = !is.na(x),
    is.infinite = ,
    is.nan = rep(FALSE, length(x)),
    NULL
  )
}

# ---- Methods shared by dates and durations
#
# Each statistic is one function serving both classes: the ticks and the
# way back to a value are the class's, the rest is the same.

# Back to a value of the class of `x`, NA outside its range. Names, such as
# those of quantiles, are kept.
restore_as <- function(x, ticks) {
  out <- if (inherits(x, "kronel")) {
    new_kronel(ticks_from_doubles(ticks, min_kronel, max_kronel))
  } else {
    new_spanel(ticks_from_doubles(ticks, -max_spanel, max_spanel))
  }
  with_names_of(out, ticks)
}

class_of <- function(x) {
  if (inherits(x, "kronel")) "kronel" else "spanel"
}

# min(), max() and range() of every argument together, which vctrs combines
# (naming the user's arguments if they do not fit together).
extremes_of <- function(x, dots, na.rm, which) {
  if (length(dots) == 0L) {
    fast <- plain_extremes(x, na.rm, which)
    if (!is.null(fast)) {
      return(fast)
    }
  }
  all <- with_argument_names(vctrs::vec_c(x, !!!dots))
  restore_as(x, extremes_ticks(tick_doubles_or_na(all), na.rm, which))
}

# min(), max() and range() of one vector stored as plain integers of its
# valid range, which is nearly every call. Grouped summaries make one call
# per group, so the fixed cost is what counts: plain_ticks_in_range() takes
# two passes with no copy (a vector with no value left gives a minimum
# above its maximum). NULL for the general path.
plain_extremes <- function(x, na.rm, which) {
  if (!is.logical(na.rm) || length(na.rm) != 1L || is.na(na.rm)) {
    return(NULL)
  }
  dates <- inherits(x, "kronel")
  e <- plain_ticks_in_range(x)
  if (is.null(e)) {
    return(NULL)
  }
  v <- if (e$low > e$high || (!na.rm && anyNA(e$d))) {
    c(NA_integer_, NA_integer_)
  } else {
    c(e$low, e$high)
  }
  v <- switch(which, min = v[1L], max = v[2L], range = v)
  # The class new_kronel() and new_spanel() give, without their checks of
  # what is plainly a bare integer vector.
  class(v) <- c(if (dates) "kronel" else "spanel", "vctrs_vctr")
  v
}

stat_min <- function(x, ..., na.rm = FALSE) {
  extremes_of(x, list(...), na.rm, "min")
}

stat_max <- function(x, ..., na.rm = FALSE) {
  extremes_of(x, list(...), na.rm, "max")
}

stat_range <- function(x, ..., na.rm = FALSE) {
  extremes_of(x, list(...), na.rm, "range")
}

stat_mean <- function(x, trim = 0, na.rm = FALSE, ...) {
  check_dots_empty(...)
  t <- without_na(tick_doubles_or_na(x), na.rm)
  restore_as(x, trimmed_mean_ticks(t, check_trim(trim)))
}

stat_median <- function(x, na.rm = FALSE, ...) {
  check_dots_empty(...)
  restore_as(x, median_ticks(without_na(tick_doubles_or_na(x), na.rm)))
}

stat_quantile <- function(x, probs = seq(0, 1, 0.25), na.rm = FALSE,
                          names = TRUE, type = 7, ...) {
  check_dots_empty(...)
  restore_as(x, quantile_ticks(tick_doubles_or_na(x), probs, na.rm, names,
                               type))
}

stat_summary <- function(object, ...) {
  t <- tick_doubles_or_na(object)
  new_stat_summary(restore_as(object, summary_ticks(t)), sum(is.na(t)),
                   class_of(object))
}

# sum(), prod(), any() and all(): as vctrs does, naming the arguments that
# do not fit together by position.
summary_group <- function(..., na.rm = FALSE) {
  vctrs::vec_math(.Generic, with_argument_names(vctrs::vec_c(...)),
                  na.rm = na.rm)
}

#' @export
Summary.kronel <- summary_group

#' @export
Summary.spanel <- summary_group

#' @rdname kronel-summary
#' @export
min.kronel <- stat_min

#' @rdname kronel-summary
#' @export
max.kronel <- stat_max

#' @rdname kronel-summary
#' @export
range.kronel <- stat_range

#' @rdname kronel-summary
#' @export
mean.kronel <- stat_mean

#' @rdname kronel-summary
#' @export
median.kronel <- stat_median

#' @rdname kronel-summary
#' @export
quantile.kronel <- stat_quantile

#' @rdname kronel-summary
#' @export
summary.kronel <- stat_summary

#' @export
min.spanel <- stat_min

#' @export
max.spanel <- stat_max

#' @export
range.spanel <- stat_range

#' @export
mean.spanel <- stat_mean

#' @export
median.spanel <- stat_median

#' @export
quantile.spanel <- stat_quantile

#' @export
summary.spanel <- stat_summary

#' @export
#' @method vec_math kronel
vec_math.kronel <- function(.fn, .x, ...) {
  out <- finiteness(.fn, .x)
  if (is.null(out)) {
    not_permitted(.fn, "kronel")
  }
  out
}

# sum() reaches here with all its arguments already combined into `.x`.
#' @export
#' @method vec_math spanel
vec_math.spanel <- function(.fn, .x, ...) {
  out <- finiteness(.fn, .x)
  if (!is.null(out)) {
    return(out)
  }
  t <- tick_doubles_or_na(.x)
  na.rm <- list(...)$na.rm
  switch(
    .fn,
    sum = restore_as(.x, sum_ticks(without_na(t, if (is.null(na.rm)) FALSE else na.rm))),
    cumsum = with_names_of(restore_as(.x, cumsum_ticks(t)), .x),
    abs = with_names_of(restore_as(.x, abs(t)), .x),
    not_permitted(.fn, "spanel")
  )
}

#' Variance of durations
#'
#' `var()` of a `spanel` is in squared years, a plain number, to go with
#' [stats::sd()], which gives years. Base R's `var()` cannot see the class
#' and would give squared ticks, so kronel provides `var()` as a generic
#' that hands every other class to [stats::var()] unchanged (attaching
#' kronel therefore reports that it masks `stats::var`). The variance of
#' dates is refused: take it of `decimal_year(x)`.
#'
#' @param x A `spanel` vector, or anything that [stats::var()] takes.
#' @param y,na.rm,use As for [stats::var()].
#' @return For a `spanel`, the variance in squared years (a double);
#'   otherwise what [stats::var()] gives.
#' @examples
#' s <- spanel(c(1, 2, 4))
#' var(s)
#' sd(s)
#' var(c(1, 2, 4))
#' @export
var <- function(x, y = NULL, na.rm = FALSE, use) {
  UseMethod("var")
}

#' @export
var.default <- function(x, y = NULL, na.rm = FALSE, use) {
  stats::var(x, y, na.rm, use)
}

#' @export
var.spanel <- function(x, y = NULL, na.rm = FALSE, use) {
  if (!is.null(y)) {
    y <- if (is_spanel(y)) as.double(y) else y
  }
  stats::var(as.double(x), y, na.rm, use)
}

#' @export
var.kronel <- function(x, y = NULL, na.rm = FALSE, use) {
  stop_not_permitted("var(<kronel>)", ": take the variance of ",
                     "`decimal_year(x)`, in squared years.")
}

# ---- summaries

# A summary is a named vector of its class, so that its values can be taken
# out as dates or durations, with the count of missing values kept aside as
# base R keeps it, to be written after them.
new_stat_summary <- function(values, nas, class) {
  out <- values
  class(out) <- c(paste0(class, "_summary"), class(values))
  if (nas > 0) {
    attr(out, "NAs") <- as.integer(nas)
  }
  out
}

summary_values <- function(x, class) {
  out <- x
  attr(out, "NAs") <- NULL
  class(out) <- setdiff(class(x), paste0(class, "_summary"))
  out
}

# summary() of a data frame asks for `digits`, which date and duration text
# has no use for.
format_stat_summary <- function(x, class, ..., digits = NULL) {
  out <- format(summary_values(x, class), ...)
  nas <- attr(x, "NAs")
  if (!is.null(nas)) {
    out <- c(out, "NA's" = as.character(nas))
  }
  out
}

format_summary_method <- function(x, ...) {
  format_stat_summary(x, class_of(x), ...)
}

print_summary_method <- function(x, ...) {
  print(format(x), quote = FALSE)
  invisible(x)
}

#' @export
format.kronel_summary <- format_summary_method

#' @export
format.spanel_summary <- format_summary_method

#' @export
print.kronel_summary <- print_summary_method

#' @export
print.spanel_summary <- print_summary_method

# Taking values out of a summary gives plain dates or durations.
#' @export
#' @method vec_restore kronel_summary
vec_restore.kronel_summary <- function(x, to, ...) {
  new_kronel(x)
}

#' @export
#' @method vec_restore spanel_summary
vec_restore.spanel_summary <- function(x, to, ...) {
  new_spanel(x)
}
