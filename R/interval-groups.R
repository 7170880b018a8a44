# Structure within one interval vector: groups of overlapping intervals,
# the disjoint splits at every end, and the containers that hold the rest.
# Each is one sort of the unpacked ends and one sweep over them; empty
# intervals take no part and missing ones gather under one missing key.

# All but the first or the last element (none of an empty vector). A
# negative index builds a mask of the whole vector, which doubles the memory
# taken; a positive range costs no more time.
but_first <- function(x) {
  n <- length(x)
  if (n > 1L) x[2:n] else x[0L]
}
but_last <- function(x) x[seq_len(max(length(x) - 1L, 0L))]

# Intervals sorted by start; a group starts wherever an interval starts
# after (or, unless `abutting`, at) the furthest end seen so far. With
# `members`, ties of start are sorted by end and the sweep also tells each
# interval its group.
sweep_groups <- function(u, abutting, members = FALSE) {
  rows <- NULL
  s <- u$s
  e <- u$e
  if (u$special) {
    rows <- usable_rows(u)
    s <- s[rows]
    e <- e[rows]
  }
  o <- if (members) order(s, e, method = "radix") else order(s, method = "radix")
  s <- s[o]
  reach <- cummax(e[o])
  n <- length(s)
  if (n == 0L) {
    return(list(s = integer(), e = integer(), group = integer(u$n),
                sorted = integer()))
  }
  after <- but_first(s)
  before <- but_last(reach)
  # The last interval of each group but the last.
  ends <- which(if (abutting) after > before else after >= before)
  first <- c(1L, ends + 1L)
  last <- c(ends, n)
  out <- list(s = s[first], e = reach[last])
  if (members) {
    sorted <- if (is.null(rows)) o else rows[o]
    group <- integer(u$n)
    group[sorted] <- rep.int(seq_along(first), last - first + 1L)
    out$group <- group
    out$sorted <- sorted
  }
  out
}

# A key vector with one missing interval at the end when `with_missing`.
key_intervals <- function(s, e, with_missing) {
  if (with_missing) {
    s <- c(s, NA_integer_)
    e <- c(e, NA_integer_)
  }
  pack_intervals(s, e)
}

# The `loc` column: `loc` holds the positions for each key; the missing
# intervals come last when the key ends with a missing one.
key_locations <- function(loc, u) {
  if (u$any_miss) {
    loc <- c(loc, list(which(u$miss)))
  }
  vctrs::new_list_of(loc, ptype = integer())
}

key_frame <- function(key, loc) {
  new_data_frame(list(key = key, loc = loc))
}

#' Merge overlapping intervals
#'
#' `interval_groups()` merges the intervals of `x` that overlap (and, with
#' `abutting = TRUE`, those that touch) into groups: the smallest sorted
#' vector of disjoint intervals covering the same dates.
#' `interval_identify_group()` gives, for each interval, the group it falls
#' in; `interval_locate_groups()` gives the groups with the positions of the
#' intervals in each. If `x` has missing (or reversed) intervals, one missing
#' group comes last; empty intervals belong to no group (see
#' [interval-algebra]).
#'
#' @param x A `kronel_interval` vector.
#' @param ... Not used; must be empty.
#' @param abutting `TRUE` to merge intervals that touch, `[a, b)` and
#'   `[b, c)` into `[a, c)`; `FALSE` to keep them apart.
#' @return `interval_groups()` a `kronel_interval` vector,
#'   `interval_identify_group()` one as long as `x`, and
#'   `interval_locate_groups()` a data frame with the groups in `key` and a
#'   list of integer positions in `loc`.
#' @examples
#' x <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-01-10", "2024-02-01", "2024-03-01")),
#'   as_kronel(c("2024-01-15", "2024-02-01", "2024-02-10", "2024-03-05"))
#' )
#' interval_groups(x)
#' interval_groups(x, abutting = FALSE)
#' interval_identify_group(x)
#' interval_locate_groups(x)
#' @name interval-groups
NULL

#' @rdname interval-groups
#' @export
interval_groups <- function(x, ..., abutting = TRUE) {
  check_dots_empty(...)
  check_flag(abutting, "abutting")
  u <- unpack_intervals(x, "x")
  g <- sweep_groups(u, abutting)
  key_intervals(g$s, g$e, u$any_miss)
}

#' @rdname interval-groups
#' @export
interval_identify_group <- function(x, ..., abutting = TRUE) {
  check_dots_empty(...)
  check_flag(abutting, "abutting")
  u <- unpack_intervals(x, "x")
  g <- sweep_groups(u, abutting, members = TRUE)
  k <- g$group
  k[k == 0L] <- NA_integer_
  pack_intervals(g$s[k], g$e[k])
}

#' @rdname interval-groups
#' @export
interval_locate_groups <- function(x, ..., abutting = TRUE) {
  check_dots_empty(...)
  check_flag(abutting, "abutting")
  u <- unpack_intervals(x, "x")
  g <- sweep_groups(u, abutting, members = TRUE)
  # Members of a group are listed in the order of the intervals, which the
  # sweep has them in already.
  sizes <- tabulate(g$group[g$sorted], length(g$s))
  key_frame(key_intervals(g$s, g$e, u$any_miss),
            key_locations(vctrs::vec_chop(g$sorted, sizes = sizes), u))
}

# ---- Splits ----------------------------------------------------------------

# Cuts the dates covered by the usable intervals at every end (and at the
# dates of `on`): `p` holds the sorted cut points, `piece` numbers the
# covered pieces between consecutive cut points (0 for gaps).
sweep_splits <- function(u, on) {
  rows <- usable_rows(u)
  s <- u$s[rows]
  e <- u$e[rows]
  p <- c(s, e)
  if (!is.null(on)) {
    check_kronel(on, "on")
    v <- as.vector(ticks_or_na(on))
    p <- c(p, v[!is.na(v)])
  }
  p <- sort(unique(p), method = "radix")
  k <- length(p)
  first <- findInterval(s, p)
  stop <- findInterval(e, p)
  depth <- cumsum(tabulate(first, k) - tabulate(stop, k))
  covered <- but_last(depth) > 0L
  piece <- cumsum(covered)
  piece[!covered] <- 0L
  pieces <- which(covered)
  list(s = p[pieces], e = p[pieces + 1L], rows = rows,
       from = piece[first], to = piece[stop - 1L])
}

#' Split intervals at every end
#'
#' `interval_splits()` cuts the dates that the intervals of `x` cover at
#' every start and end (and at the dates in `on`), which gives disjoint
#' pieces. `interval_identify_splits()` gives, for each interval, the pieces
#' it covers; `interval_locate_splits()` gives the pieces with the positions
#' of the intervals covering each. Missing intervals give one missing piece
#' at the end; empty intervals cover no piece (see [interval-algebra]).
#'
#' @inheritParams interval-groups
#' @param on `NULL`, or a `kronel` vector of further dates to cut at
#'   (missing dates are ignored).
#' @return `interval_splits()` a `kronel_interval` vector;
#'   `interval_identify_splits()` a list of `kronel_interval` vectors, one
#'   per interval of `x`; `interval_locate_splits()` a data frame with the
#'   pieces in `key` and a list of integer positions in `loc`.
#' @examples
#' x <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-01-10", "2024-03-01")),
#'   as_kronel(c("2024-01-20", "2024-02-01", "2024-04-01"))
#' )
#' interval_splits(x)
#' interval_splits(x, on = as_kronel("2024-03-15"))
#' interval_identify_splits(x)
#' interval_locate_splits(x)
#' @name interval-splits
NULL

#' @rdname interval-splits
#' @export
interval_splits <- function(x, ..., on = NULL) {
  check_dots_empty(...)
  u <- unpack_intervals(x, "x")
  sp <- sweep_splits(u, on)
  key_intervals(sp$s, sp$e, u$any_miss)
}

# Splits and containers answer their identify and locate questions the same
# way: a sweep (sweep_splits() or sweep_containers()) gives the keys (pieces
# of a split, or containers) in order, as starts `s` and ends `e`, and for
# each usable interval (`rows`) the run of keys from..to that it covers.

# The (interval, key) pairs of a sweep, in order of interval.
range_pairs <- function(sw) {
  sizes <- sw$to - sw$from + 1L
  list(row = rep.int(sw$rows, sizes),
       key = sequence(sizes, from = sw$from),
       sizes = sizes)
}

# For each interval, the keys it covers, as a list of interval vectors;
# missing intervals map to themselves, a single missing key.
identify_keys <- function(u, sw) {
  pairs <- range_pairs(sw)
  sizes <- integer(u$n)
  sizes[sw$rows] <- pairs$sizes
  sizes[u$miss] <- 1L
  key <- rep.int(NA_integer_, sum(sizes))
  start_at <- cumsum(sizes) - sizes + 1L
  key[sequence(sizes[sw$rows], from = start_at[sw$rows])] <- pairs$key
  all_keys <- pack_intervals(sw$s[key], sw$e[key])
  vctrs::new_list_of(vctrs::vec_chop(all_keys, sizes = sizes),
                     ptype = new_kronel_interval())
}

# The keys, each with the positions of the intervals that cover it.
locate_keys <- function(u, sw) {
  pairs <- range_pairs(sw)
  n_keys <- length(sw$s)
  o <- order(pairs$key, method = "radix")
  loc <- vctrs::vec_chop(pairs$row[o], sizes = tabulate(pairs$key, n_keys))
  key_frame(key_intervals(sw$s, sw$e, u$any_miss), key_locations(loc, u))
}

#' @rdname interval-splits
#' @export
interval_identify_splits <- function(x, ..., on = NULL) {
  check_dots_empty(...)
  u <- unpack_intervals(x, "x")
  identify_keys(u, sweep_splits(u, on))
}

#' @rdname interval-splits
#' @export
interval_locate_splits <- function(x, ..., on = NULL) {
  check_dots_empty(...)
  u <- unpack_intervals(x, "x")
  locate_keys(u, sweep_splits(u, on))
}

# ---- Containers ------------------------------------------------------------

# Containers are the intervals that no other interval holds. Sorted by start
# and then by end from the latest, an interval is a container when it ends
# after every interval before it. Starts and ends of the containers then
# both increase, so the containers holding [s, e) are the consecutive run
# from the first ending at or after e to the last starting at or before s.
sweep_containers <- function(u) {
  rows <- usable_rows(u)
  s <- u$s[rows]
  e <- u$e[rows]
  o <- order(s, e, decreasing = c(FALSE, TRUE), method = "radix")
  so <- s[o]
  eo <- e[o]
  n <- length(so)
  is_container <- eo > c(-1L, but_last(cummax(eo)))[seq_len(n)]
  cs <- so[is_container]
  ce <- eo[is_container]
  list(s = cs, e = ce, rows = rows,
       from = findInterval(e - 1L, ce) + 1L,
       to = findInterval(s, cs))
}

#' Intervals that hold the others
#'
#' A container is an interval of `x` that no other interval of `x` holds.
#' `interval_containers()` gives them in order; `interval_identify_containers()`
#' gives, for each interval, the containers holding it, and
#' `interval_identify_container()` the one container holding it, refusing an
#' interval held by several. `interval_locate_containers()` gives the
#' containers with the positions of the intervals each holds. Missing
#' intervals give one missing container at the end; empty intervals are held
#' by no container (see [interval-algebra]).
#'
#' @inheritParams interval-groups
#' @return `interval_containers()` and `interval_identify_container()`
#'   `kronel_interval` vectors, `interval_identify_containers()` a list of
#'   them, `interval_locate_containers()` a data frame with the containers
#'   in `key` and a list of integer positions in `loc`.
#' @examples
#' x <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-01-05", "2024-02-01", "2024-01-20")),
#'   as_kronel(c("2024-01-31", "2024-01-10", "2024-03-01", "2024-02-15"))
#' )
#' interval_containers(x)
#' interval_identify_containers(x)
#' interval_locate_containers(x)
#' @name interval-containers
NULL

#' @rdname interval-containers
#' @export
interval_containers <- function(x) {
  u <- unpack_intervals(x, "x")
  ct <- sweep_containers(u)
  key_intervals(ct$s, ct$e, u$any_miss)
}

#' @rdname interval-containers
#' @export
interval_identify_containers <- function(x) {
  u <- unpack_intervals(x, "x")
  identify_keys(u, sweep_containers(u))
}

#' @rdname interval-containers
#' @export
interval_identify_container <- function(x) {
  u <- unpack_intervals(x, "x")
  ct <- sweep_containers(u)
  several <- ct$to > ct$from
  if (any(several)) {
    abort("Intervals in `x` can't fall within multiple containers.\n",
          "i ", describe_element("x", ct$rows[which(several)[1L]]),
          " falls within multiple containers.\n",
          "i Use `interval_identify_containers()` to find every container ",
          "that holds an interval.")
  }
  k <- rep.int(NA_integer_, u$n)
  k[ct$rows] <- ct$from
  pack_intervals(ct$s[k], ct$e[k])
}

#' @rdname interval-containers
#' @export
interval_locate_containers <- function(x) {
  u <- unpack_intervals(x, "x")
  locate_keys(u, sweep_containers(u))
}
