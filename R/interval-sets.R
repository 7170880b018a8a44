# Interval vectors as sets of dates. Each operand is first merged into its
# groups (sorted, disjoint, not touching); then one sweep over the cut points
# of both tells, piece by piece, whether the piece is in x and whether it is
# in y, and the pieces that pass are merged back. Missing intervals are kept
# (as one missing interval at the end) by the rules of the ivs package.

# Pieces between the sorted cut points `p` in which a merged set with
# starts `s` and ends `e` lies.
inside <- function(p, s, e) {
  k <- length(p)
  depth <- cumsum(tabulate(findInterval(s, p), k) -
                    tabulate(findInterval(e, p), k))
  but_last(depth) > 0L
}

set_combine <- function(x, y, keep_piece, keep_missing) {
  ux <- unpack_intervals(x, "x")
  uy <- unpack_intervals(y, "y")
  gx <- sweep_groups(ux, TRUE)
  gy <- sweep_groups(uy, TRUE)
  p <- sort(unique(c(gx$s, gx$e, gy$s, gy$e)), method = "radix")
  keep <- keep_piece(inside(p, gx$s, gx$e), inside(p, gy$s, gy$e))
  # Consecutive kept pieces touch, so each run of them is one interval.
  run_start <- which(keep & !c(FALSE, but_last(keep)))
  run_end <- which(keep & !c(but_first(keep), FALSE))
  key_intervals(p[run_start], p[run_end + 1L],
                keep_missing(ux$any_miss, uy$any_miss))
}

#' Set operations on interval vectors
#'
#' These functions read each interval vector as the set of dates its
#' intervals cover and give the result as a sorted vector of disjoint,
#' non-touching intervals (a minimal vector, as [interval_groups()] gives):
#' `interval_set_union()` the dates in `x` or `y`,
#' `interval_set_intersect()` those in both, `interval_set_difference()`
#' those in `x` but not `y`, `interval_set_symmetric_difference()` those in
#' exactly one, and `interval_set_complement()` the dates between `lower`
#' and `upper` that `x` does not cover.
#'
#' A missing interval is kept as one missing interval at the end of a union
#' when either side has one, of an intersection when both have, of a
#' difference when only `x` has, and of a symmetric difference when exactly
#' one side has; a complement drops missing intervals. Empty intervals add
#' no date (see [interval-algebra]).
#'
#' @param x,y `kronel_interval` vectors.
#' @param ... Not used; must be empty.
#' @param lower,upper `NULL`, or single dates (`kronel`) that bound the
#'   complement; by default the earliest start and the latest end of `x`.
#' @return A `kronel_interval` vector.
#' @examples
#' x <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-03-01", "2024-02-15")),
#'   as_kronel(c("2024-02-01", "2024-04-01", "2024-03-15"))
#' )
#' y <- kronel_interval(as_kronel("2024-01-15"), as_kronel("2024-03-01"))
#' interval_set_union(x, y)
#' interval_set_intersect(x, y)
#' interval_set_difference(x, y)
#' interval_set_symmetric_difference(x, y)
#' interval_set_complement(x)
#' interval_set_complement(x, upper = as_kronel("2025-01-01"))
#' @name interval-sets
NULL

#' @rdname interval-sets
#' @export
interval_set_union <- function(x, y) {
  ux <- unpack_intervals(x, "x")
  uy <- unpack_intervals(y, "y")
  # The union is the groups of both together: one sort instead of three.
  both <- list(s = c(ux$s, uy$s), e = c(ux$e, uy$e), n = ux$n + uy$n,
               any_miss = ux$any_miss || uy$any_miss,
               special = ux$special || uy$special)
  if (both$special) {
    both$miss <- c(ux$miss, uy$miss)
    both$empty <- c(ux$empty, uy$empty)
  }
  g <- sweep_groups(both, TRUE)
  key_intervals(g$s, g$e, both$any_miss)
}

#' @rdname interval-sets
#' @export
interval_set_intersect <- function(x, y) {
  set_combine(x, y, function(a, b) a & b, function(a, b) a && b)
}

#' @rdname interval-sets
#' @export
interval_set_difference <- function(x, y) {
  set_combine(x, y, function(a, b) a & !b, function(a, b) a && !b)
}

#' @rdname interval-sets
#' @export
interval_set_symmetric_difference <- function(x, y) {
  set_combine(x, y, function(a, b) a != b, function(a, b) a != b)
}

check_bound <- function(x, arg) {
  if (is.null(x)) {
    return(NULL)
  }
  check_kronel(x, arg)
  v <- as.vector(ticks_or_na(x))
  if (length(v) != 1L || is.na(v)) {
    stop_arg_must(arg, "be a single date that is not missing")
  }
  v
}

#' @rdname interval-sets
#' @export
interval_set_complement <- function(x, ..., lower = NULL, upper = NULL) {
  check_dots_empty(...)
  lo <- check_bound(lower, "lower")
  hi <- check_bound(upper, "upper")
  g <- sweep_groups(unpack_intervals(x, "x"), TRUE)
  if (length(g$s) == 0L && (is.null(lo) || is.null(hi))) {
    return(new_kronel_interval())
  }
  lo <- lo %||% g$s[1L]
  hi <- hi %||% g$e[length(g$e)]
  s <- pmax(c(lo, g$e), lo)
  e <- pmin(c(g$s, hi), hi)
  keep <- s < e
  pack_intervals(s[keep], e[keep])
}

# ---- Span ------------------------------------------------------------------

check_single_interval <- function(x, arg, words) {
  if (!is_kronel_interval(x) || length(x) != 1L) {
    stop_arg_must(arg, "be ", words, " or a kronel_interval of length 1")
  }
  x
}

#' The span of an interval vector
#'
#' `interval_span()` gives the one interval from the earliest start to the
#' latest end of `x`: what [interval_groups()] gives when the gaps are
#' filled too. Like [min()] and [max()] it always gives one interval.
#' `interval_pairwise_span()` does the same for the i-th intervals of `x`
#' and `y`. Empty intervals add nothing to a span (see [interval-algebra]).
#'
#' @param x,y `kronel_interval` vectors (`y` only for the pairwise form,
#'   where an argument of length 1 is recycled).
#' @param ... Not used; must be empty.
#' @param missing What to do when `x` holds missing (or reversed)
#'   intervals: `"propagate"` gives a missing interval, `"drop"` leaves them
#'   out, `"error"` refuses them, and a `kronel_interval` of length 1 is
#'   given instead.
#' @param empty What to give when `x` has no usable interval (after
#'   dropping missing ones): `"missing"` gives a missing interval, `"error"`
#'   refuses it, and a `kronel_interval` of length 1 is given instead.
#' @return `interval_span()` a `kronel_interval` of length 1;
#'   `interval_pairwise_span()` one of the common length, missing where
#'   either side is missing.
#' @examples
#' x <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-03-01", NA)),
#'   as_kronel(c("2024-02-01", "2024-04-01", NA))
#' )
#' interval_span(x)
#' interval_span(x, missing = "drop")
#' interval_span(x[0], empty = kronel_interval(as_kronel("2024-01-01"),
#'                                             as_kronel("2024-01-02")))
#' interval_pairwise_span(x[1], x[2])
#' @export
interval_span <- function(x, ..., missing = "propagate", empty = "missing") {
  check_dots_empty(...)
  if (!is_string_in(missing, c("propagate", "drop", "error"))) {
    check_single_interval(missing, "missing", '"propagate", "drop", "error"')
  }
  if (!is_string_in(empty, c("missing", "error"))) {
    check_single_interval(empty, "empty", '"missing", "error"')
  }
  u <- unpack_intervals(x, "x")
  if (u$any_miss) {
    if (is_kronel_interval(missing)) {
      return(missing)
    }
    switch(missing,
      propagate = return(pack_intervals(NA_integer_, NA_integer_)),
      error = stop_arg_cant("x", "contain missing values"),
      drop = NULL
    )
  }
  rows <- usable_rows(u)
  if (length(rows) == 0L) {
    if (is_kronel_interval(empty)) {
      return(empty)
    }
    if (identical(empty, "error")) {
      stop_arg_cant("x", "be empty")
    }
    return(pack_intervals(NA_integer_, NA_integer_))
  }
  pack_intervals(min(u$s[rows]), max(u$e[rows]))
}

# ---- Pairwise set operations -----------------------------------------------

# The i-th result from the recycled, unpacked `a` and `b`: `combine(a, b)`
# gives the ends where both are usable; missing on either side gives a
# missing interval; where one side is empty, `if_empty(a_empty, b_empty)`
# says which side to give (1 or 2), or 0 to refuse.
pairwise_set <- function(x, y, combine, if_empty, what) {
  p <- recycle_pair(unpack_intervals(x, "x"), unpack_intervals(y, "y"),
                    "x", "y")
  a <- p$a
  b <- p$b
  if (p$n == 0L) {
    return(new_kronel_interval())
  }
  s <- rep.int(NA_integer_, p$n)
  e <- s
  usable <- !a$miss & !b$miss & !a$empty & !b$empty
  if (any(usable)) {
    r <- combine(a$s[usable], a$e[usable], b$s[usable], b$e[usable],
                 which(usable))
    s[usable] <- r$s
    e[usable] <- r$e
  }
  one_empty <- !a$miss & !b$miss & (a$empty | b$empty)
  if (any(one_empty)) {
    side <- if_empty(a$empty[one_empty], b$empty[one_empty])
    if (any(side == 0L)) {
      abort_pairwise(which(one_empty)[side == 0L][1L], what)
    }
    from_a <- which(one_empty)[side == 1L]
    from_b <- which(one_empty)[side == 2L]
    s[from_a] <- a$s[from_a]
    e[from_a] <- a$e[from_a]
    s[from_b] <- b$s[from_b]
    e[from_b] <- b$e[from_b]
  }
  pack_intervals(s, e)
}

pairwise_messages <- list(
  union = c("Can't take the union of intervals containing a gap.",
            "`x[%1$d]` and `y[%1$d]` have a gap between them.",
            "Use `interval_pairwise_span()` to combine across gaps."),
  intersect = c("Can't take the intersection of non-overlapping intervals.",
                "This would result in an empty interval.",
                "`x[%1$d]` and `y[%1$d]` do not overlap."),
  difference_within = c(
    "Can't compute a difference when `y` is completely contained within `x`.",
    "This would result in two distinct intervals for a single observation.",
    "`x[%1$d]` and `y[%1$d]` are such intervals."),
  difference_contains = c(
    "Can't compute a difference when `y` completely contains `x`.",
    "This would result in an empty interval.",
    "`x[%1$d]` and `y[%1$d]` are such intervals."),
  symmetric_equal = c(
    "Can't compute a symmetric difference when `x` and `y` are equal.",
    "This would result in an empty interval.",
    "`x[%1$d]` and `y[%1$d]` are such intervals."),
  symmetric_apart = c(
    "Can't compute a symmetric difference when `x` and `y` don't share an endpoint.",
    "This would result in two distinct intervals for a single observation.",
    "`x[%1$d]` and `y[%1$d]` are such intervals."),
  complement = c(
    "Can't take the complement of overlapping or abutting intervals.",
    "`x[%1$d]` and `y[%1$d]` overlap or abut.")
)

#' Pairwise set operations
#'
#' The pairwise forms combine the i-th interval of `x` with the i-th
#' interval of `y` (an argument of length 1 is recycled) and must give one
#' interval for each, so they refuse what would give none or two:
#' `interval_pairwise_set_union()` refuses intervals apart (use
#' [interval_pairwise_span()] to bridge the gap),
#' `interval_pairwise_set_intersect()` intervals that do not overlap,
#' `interval_pairwise_set_difference()` an `x` that `y` covers or that holds
#' `y` strictly inside, `interval_pairwise_set_symmetric_difference()`
#' intervals that do not share exactly one of their two ends, and
#' `interval_pairwise_set_complement()`, which gives the gap between the
#' two, intervals that overlap or touch.
#'
#' A missing (or reversed) interval on either side gives a missing
#' interval. An empty interval is the empty set: the union, difference and
#' symmetric difference with it give the other side, and an intersection,
#' a complement or a result that would be empty are refused (see
#' [interval-algebra]).
#'
#' @param x,y `kronel_interval` vectors.
#' @return A `kronel_interval` vector of the common length.
#' @examples
#' x <- kronel_interval(as_kronel(c("2024-01-01", "2024-06-01")),
#'                      as_kronel(c("2024-03-01", "2024-08-01")))
#' y <- kronel_interval(as_kronel(c("2024-02-01", "2024-07-01")),
#'                      as_kronel(c("2024-04-01", "2024-09-01")))
#' interval_pairwise_set_union(x, y)
#' interval_pairwise_set_intersect(x, y)
#' interval_pairwise_set_difference(x, y)
#' z <- kronel_interval(as_kronel(c("2024-04-01", "2024-09-01")),
#'                      as_kronel(c("2024-05-01", "2024-10-01")))
#' interval_pairwise_set_complement(x, z)
#' @name interval-pairwise-sets
NULL

#' @rdname interval-pairwise-sets
#' @export
interval_pairwise_set_union <- function(x, y) {
  pairwise_set(x, y, function(as, ae, bs, be, rows) {
    refuse_where(ae < bs | be < as, rows, "union")
    list(s = pmin(as, bs), e = pmax(ae, be))
  }, function(a_empty, b_empty) ifelse(a_empty & !b_empty, 2L, 1L), "union")
}

#' @rdname interval-pairwise-sets
#' @export
interval_pairwise_set_intersect <- function(x, y) {
  pairwise_set(x, y, function(as, ae, bs, be, rows) {
    s <- pmax(as, bs)
    e <- pmin(ae, be)
    refuse_where(s >= e, rows, "intersect")
    list(s = s, e = e)
  }, function(a_empty, b_empty) rep.int(0L, length(a_empty)), "intersect")
}

#' @rdname interval-pairwise-sets
#' @export
interval_pairwise_set_difference <- function(x, y) {
  pairwise_set(x, y, function(as, ae, bs, be, rows) {
    refuse_where(bs > as & be < ae, rows, "difference_within")
    refuse_where(bs <= as & be >= ae, rows, "difference_contains")
    apart <- ae <= bs | be <= as
    s <- ifelse(!apart & bs <= as, be, as)
    e <- ifelse(!apart & bs > as, bs, ae)
    list(s = s, e = e)
  }, function(a_empty, b_empty) ifelse(a_empty, 0L, 1L), "difference_contains")
}

#' @rdname interval-pairwise-sets
#' @export
interval_pairwise_set_symmetric_difference <- function(x, y) {
  pairwise_set(x, y, function(as, ae, bs, be, rows) {
    same_start <- as == bs
    same_end <- ae == be
    refuse_where(same_start & same_end, rows, "symmetric_equal")
    refuse_where(!same_start & !same_end, rows, "symmetric_apart")
    list(s = ifelse(same_start, pmin(ae, be), pmin(as, bs)),
         e = ifelse(same_start, pmax(ae, be), pmax(as, bs)))
  }, function(a_empty, b_empty) ifelse(a_empty & b_empty, 0L,
                                       ifelse(a_empty, 2L, 1L)),
  "symmetric_equal")
}

#' @rdname interval-pairwise-sets
#' @export
interval_pairwise_set_complement <- function(x, y) {
  pairwise_set(x, y, function(as, ae, bs, be, rows) {
    refuse_where(!(ae < bs | be < as), rows, "complement")
    list(s = ifelse(ae < bs, ae, be), e = ifelse(ae < bs, bs, as))
  }, function(a_empty, b_empty) rep.int(0L, length(a_empty)), "complement")
}

#' @rdname interval_span
#' @export
interval_pairwise_span <- function(x, y) {
  pairwise_set(x, y, function(as, ae, bs, be, rows) {
    list(s = pmin(as, bs), e = pmax(ae, be))
  }, function(a_empty, b_empty) ifelse(a_empty & !b_empty, 2L, 1L), "union")
}

# ---- From a sorted vector of dates -----------------------------------------

#' Intervals between consecutive dates
#'
#' `interval_diff()` turns a vector of dates in strictly increasing order
#' into the intervals between consecutive dates, one fewer than the dates.
#' A missing date makes both intervals it bounds missing.
#'
#' @param x A `kronel` vector, strictly increasing apart from missing dates.
#' @return A `kronel_interval` vector of length `max(0, length(x) - 1)`.
#' @examples
#' x <- as_kronel(c("2024-01-01", "2024-02-01", "2024-03-01", "2024-04-01"))
#' interval_diff(x)
#' interval_diff(as_kronel(c("2024-01-01", NA, "2024-03-01", "2024-04-01")))
#' @export
interval_diff <- function(x) {
  check_kronel(x, "x")
  v <- as.vector(ticks_or_na(x))
  n <- length(v)
  if (n < 2L) {
    return(new_kronel_interval())
  }
  known <- which(!is.na(v))
  k <- v[known]
  bad <- which(but_first(k) <= but_last(k))
  if (length(bad) > 0L) {
    abort("`x` must be in strictly increasing order.\n",
          "i `x` is not in strictly increasing order at location ",
          known[bad[1L] + 1L], ".")
  }
  pack_intervals(but_last(v), but_first(v))
}
