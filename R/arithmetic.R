# Arithmetic between dates and durations. Both are tick counts: sums and
# differences of two valid values take an integer fast path where no result
# can leave the range, and otherwise are done in doubles (exact for these
# magnitudes); the result is checked against the valid range, so a result
# outside it is NA, never a value wrapped around or clipped.

#' Arithmetic with dates and durations
#'
#' Dates and durations are counted in the same ticks, so these operations
#' are exact:
#'
#' * `kronel + spanel`, `spanel + kronel` and `kronel - spanel` move a date;
#' * `kronel - kronel` is the signed duration between two dates;
#' * `spanel + spanel`, `spanel - spanel` and `-spanel` are durations;
#' * `spanel * number`, `number * spanel` and `spanel / number` scale a
#'   duration, to the nearest tick;
#' * `spanel / spanel` is the ratio of two durations, a double.
#'
#' A date outside 1000-01-01.0 to 3000-01-01.0, or a duration of more than
#' 2000 years, is `NA`. Operands of length 1 are recycled; other lengths must
#' be equal (see [kronel-recycling]). Any other combination of classes is an
#' error, and one with base R's dates, clock times or numbers says what to
#' write instead (see [kronel]).
#'
#' Sequences of dates are made with [seq.kronel()].
#'
#' @return A `kronel`, `spanel` or double vector.
#' @examples
#' x <- as_kronel("2024-01-01")
#' x + spanel(0.5)
#' as_kronel("2025-01-01") - x
#' spanel(1.5) * 2
#' x + spanel(1000)
#' @name kronel-arithmetic
NULL

# `x + y` or `x - y` of two operands stored as plain integers of their
# valid ranges (see plain_ticks_in_range()), NULL for the general path.
# Integers keep the result as small as its input, and the sum of two valid
# values can only pass 2^31 where it is out of range anyway, so R's NA for
# an overflowing integer is the right answer; its warning is not for the
# user.
add_plain_ticks <- function(op, x, y, out_range) {
  a <- plain_ticks_in_range(x)
  b <- plain_ticks_in_range(y)
  if (is.null(a) || is.null(b)) {
    return(NULL)
  }
  out <- suppressWarnings(if (op == "+") a$d + b$d else a$d - b$d)
  poll_interrupt(out)
  lo <- out_range[1]
  hi <- out_range[2]
  # The operands' extremes bound the result's; only where they do not keep
  # it in range is the result itself scanned.
  # (In doubles, where these sums cannot overflow.)
  bound <- if (op == "+") {
    c(as.double(a$low) + b$low, as.double(a$high) + b$high)
  } else {
    c(as.double(a$low) - b$high, as.double(a$high) - b$low)
  }
  safe <- a$low <= a$high && b$low <= b$high &&
    bound[1] >= lo && bound[2] <= hi
  if (!safe && is.null(extremes_in_range(out, lo, hi))) {
    out[out < lo | out > hi] <- NA_integer_
  }
  out
}

# A date moved by a duration, and the duration between two dates or the sum
# of two durations, on the fast path where it applies.
moved_kronel <- function(op, x, y) {
  out <- add_plain_ticks(op, x, y, tick_bounds(TRUE))
  if (is.null(out)) {
    ticks <- tick_doubles_or_na(y)
    return(move_kronel(x, if (op == "+") ticks else -ticks))
  }
  new_kronel(out)
}

duration_of <- function(op, x, y) {
  out <- add_plain_ticks(op, x, y, tick_bounds(FALSE))
  if (is.null(out)) {
    a <- tick_doubles_or_na(x)
    b <- tick_doubles_or_na(y)
    return(durations(if (op == "+") a + b else a - b))
  }
  new_spanel(out)
}

move_kronel <- function(x, ticks) {
  new_kronel(ticks_from_doubles(tick_doubles_or_na(x) + ticks, min_kronel,
                                max_kronel))
}

durations <- function(ticks) {
  new_spanel(ticks_from_doubles(ticks, -max_spanel, max_spanel))
}

#' @export
#' @method vec_arith kronel
vec_arith.kronel <- function(op, x, y, ...) {
  UseMethod("vec_arith.kronel", y)
}

#' @export
#' @method vec_arith.kronel default
vec_arith.kronel.default <- function(op, x, y, ...) {
  vctrs::stop_incompatible_op(op, x, y)
}

#' @export
#' @method vec_arith.kronel MISSING
vec_arith.kronel.MISSING <- function(op, x, y, ...) {
  vctrs::stop_incompatible_op(op, x, y,
                              message = paste0(op, "<kronel> is not permitted"))
}

#' @export
#' @method vec_arith.kronel spanel
vec_arith.kronel.spanel <- function(op, x, y, ...) {
  check_operand_lengths(x, y)
  switch(
    op,
    "+" = ,
    "-" = moved_kronel(op, x, y),
    vctrs::stop_incompatible_op(op, x, y)
  )
}

#' @export
#' @method vec_arith.kronel kronel
vec_arith.kronel.kronel <- function(op, x, y, ...) {
  check_operand_lengths(x, y)
  switch(
    op,
    "-" = duration_of(op, x, y),
    vctrs::stop_incompatible_op(op, x, y)
  )
}

#' @export
#' @method vec_arith spanel
vec_arith.spanel <- function(op, x, y, ...) {
  UseMethod("vec_arith.spanel", y)
}

#' @export
#' @method vec_arith.spanel default
vec_arith.spanel.default <- function(op, x, y, ...) {
  vctrs::stop_incompatible_op(op, x, y)
}

#' @export
#' @method vec_arith.spanel kronel
vec_arith.spanel.kronel <- function(op, x, y, ...) {
  check_operand_lengths(x, y)
  switch(
    op,
    "+" = moved_kronel(op, y, x),
    vctrs::stop_incompatible_op(op, x, y)
  )
}

#' @export
#' @method vec_arith.spanel spanel
vec_arith.spanel.spanel <- function(op, x, y, ...) {
  check_operand_lengths(x, y)
  switch(
    op,
    "+" = ,
    "-" = duration_of(op, x, y),
    "/" = tick_doubles_or_na(x) / tick_doubles_or_na(y),
    vctrs::stop_incompatible_op(op, x, y)
  )
}

#' @export
#' @method vec_arith.spanel numeric
vec_arith.spanel.numeric <- function(op, x, y, ...) {
  check_operand_lengths(x, y)
  y <- as.vector(y)
  switch(
    op,
    "*" = durations(round(tick_doubles_or_na(x) * y)),
    "/" = durations(round(tick_doubles_or_na(x) / y)),
    vctrs::stop_incompatible_op(op, x, y)
  )
}

#' @export
#' @method vec_arith.numeric spanel
vec_arith.numeric.spanel <- function(op, x, y, ...) {
  check_operand_lengths(x, y)
  x <- as.vector(x)
  switch(
    op,
    "*" = durations(round(x * tick_doubles_or_na(y))),
    vctrs::stop_incompatible_op(op, x, y)
  )
}

#' @export
#' @method vec_arith.spanel MISSING
vec_arith.spanel.MISSING <- function(op, x, y, ...) {
  switch(
    op,
    "-" = durations(-tick_doubles_or_na(x)),
    "+" = x,
    vctrs::stop_incompatible_op(op, x, y)
  )
}
