# The engine under the interval verbs: intervals unpacked into their two
# ends as integer vectors, packed back, and every relation answered either
# by a direct sweep over sorted runs (the common cases) or by
# vctrs::vec_locate_matches() on conditions over the ends.

# The two ends of each interval as integer vectors, with what the algebra
# makes of it: `miss` for missing and reversed intervals (whose ends are set
# to NA), `empty` for collapsed ones. `special` says whether there is any of
# either, so that ordinary vectors take the short path everywhere.
unpack_intervals <- function(x, arg) {
  check_interval(x, arg)
  d <- as.vector(interval_stored(x))
  s <- cpp_kronelIntervalStart(d)
  e <- cpp_kronelIntervalEnd(d)
  n <- length(s)
  # One pass without allocation settles the common case of nothing but
  # usable intervals (none missing, reversed or empty).
  if (!cpp_kronelIntervalAnyCollapsed(d)) {
    none <- logical(n)
    return(list(s = s, e = e, miss = none, empty = none, n = n,
                any_miss = FALSE, any_empty = FALSE, special = FALSE))
  }
  miss <- cpp_kronelIntervalIsNA(d) | s > e
  miss[is.na(miss)] <- TRUE
  any_miss <- any(miss)
  if (any_miss) {
    s[miss] <- NA_integer_
    e[miss] <- NA_integer_
  }
  empty <- s == e
  empty[miss] <- FALSE
  any_empty <- any(empty)
  list(s = s, e = e, miss = miss, empty = empty, n = n,
       any_miss = any_miss, any_empty = any_empty,
       special = any_miss || any_empty)
}

# Dates as needles or haystack values: only missing ones are special, and a
# value stored out of range is missing like NA.
unpack_dates <- function(x, arg) {
  check_kronel(x, arg)
  v <- as.vector(ticks_or_na(x))
  miss <- is.na(v)
  any_miss <- any(miss)
  list(v = v, miss = miss, empty = logical(length(v)), n = length(v),
       any_miss = any_miss, any_empty = FALSE, special = any_miss)
}

pack_intervals <- function(s, e) {
  if (length(s) == 0L) {
    return(new_kronel_interval())
  }
  # The class is set directly: the routine's result is a bare double, so
  # the checks of new_kronel_interval() would cost more than the packing.
  out <- cpp_kronelInterval(s, e)
  class(out) <- c("kronel_interval", "vctrs_vctr")
  out
}

# Positions of the usable intervals (neither missing nor empty).
usable_rows <- function(u) {
  if (u$special) which(!u$miss & !u$empty) else seq_len(u$n)
}

# ---- The relations as conditions on the ends -------------------------------

# Each relation is a set of comparisons `needle column <op> haystack column`,
# the columns named by the end they hold ("s", "e", or "v" for dates).
# `equality` says whether the relation holds between two equal intervals,
# which is when missing needles match missing intervals.
# `fast` names the relations that also have a direct path (see below).
relation <- function(n, h, condition, equality = TRUE, filter = NULL,
                     fast = NULL) {
  list(n = n, h = h, condition = condition, equality = equality,
       filter = filter %||% rep("none", length(condition)), fast = fast)
}

overlap_types <- c("any", "equals", "contains", "within", "starts", "ends")

overlap_relation <- function(type) {
  switch(type,
    any = relation(c("s", "e"), c("e", "s"), c("<", ">"), fast = "any"),
    equals = relation(c("s", "e"), c("s", "e"), c("==", "==")),
    contains = relation(c("s", "e"), c("s", "e"), c("<=", ">=")),
    within = relation(c("s", "e"), c("s", "e"), c(">=", "<=")),
    starts = relation("s", "s", "=="),
    ends = relation("e", "e", "==")
  )
}

allen_types <- c("precedes", "preceded-by", "meets", "met-by", "overlaps",
                 "overlapped-by", "starts", "started-by", "during",
                 "contains", "finishes", "finished-by", "equals")

allen_relation <- function(type) {
  se <- c("s", "e")
  r <- switch(type,
    "precedes" = relation("e", "s", "<"),
    "preceded-by" = relation("s", "e", ">"),
    "meets" = relation("e", "s", "=="),
    "met-by" = relation("s", "e", "=="),
    "overlaps" = relation(c("s", "e", "e"), c("s", "s", "e"),
                          c("<", ">", "<")),
    "overlapped-by" = relation(c("e", "s", "s"), c("e", "e", "s"),
                               c(">", "<", ">")),
    "starts" = relation(se, se, c("==", "<")),
    "started-by" = relation(se, se, c("==", ">")),
    "finishes" = relation(se, se, c(">", "==")),
    "finished-by" = relation(se, se, c("<", "==")),
    "during" = relation(se, se, c(">", "<")),
    "contains" = relation(se, se, c("<", ">")),
    "equals" = relation(se, se, c("==", "=="))
  )
  r$equality <- identical(type, "equals")
  r
}

precedes_relation <- function(closest) {
  relation("e", "s", "<=", equality = FALSE,
           filter = if (closest) "min" else "none")
}

follows_relation <- function(closest) {
  relation("s", "e", ">=", equality = FALSE,
           filter = if (closest) "max" else "none")
}

between_relation <- function() {
  relation(c("v", "v"), c("s", "e"), c(">=", "<"), fast = "between")
}

includes_relation <- function() {
  relation(c("s", "e"), c("v", "v"), c("<=", ">"), fast = "includes")
}

check_closest <- function(closest) {
  check_flag(closest, "closest")
}

# ---- The engine ------------------------------------------------------------

# Values that satisfy `a <op> b` for the missing rows, which are then kept
# apart from the others by a leading "kind" column compared with `==`.
sentinel_needle <- function(op) if (op == ">") 1L else 0L
sentinel_haystack <- function(op) if (op == "<") 1L else 0L

# All matches of `rel` between unpacked needles `nd` and haystack `hd`, as
# vec_locate_matches() gives them. `missing` is "equals", "drop", "error" or
# an integer, as in the locate functions.
locate_relation <- function(nd, hd, rel, missing, no_match, remaining,
                            multiple, relationship, call) {
  refuse_missing_needles(nd, missing)
  k <- length(rel$condition)
  ncols <- lapply(rel$n, function(col) nd[[col]])
  hcols <- lapply(rel$h, function(col) hd[[col]])
  condition <- rel$condition
  filter <- rel$filter
  # A value of `missing` for missing needles is put in afterwards: vctrs
  # gives such needles its `no_match` value instead.
  set_missing <- nd$any_miss && !is_string_in(missing, c("equals", "error"))
  inner_no_match <- if (set_missing) NA_integer_ else no_match
  if (can_go_direct(nd, hd, rel, missing, no_match, remaining, multiple,
                    relationship)) {
    loc <- direct_pairs(nd, hd, rel$fast, inner_no_match)
    if (set_missing) {
      loc <- fill_unmatched(loc, nd$miss, missing, no_match, call)
    }
    return(loc)
  }
  if (nd$special || hd$special) {
    # Kinds: 0 usable; 1 missing, matching each other; 2 needles that match
    # nothing; 3 haystack intervals that nothing matches.
    nk <- integer(nd$n)
    hk <- integer(hd$n)
    nk[nd$empty] <- 2L
    hk[hd$empty] <- 3L
    hk[hd$miss] <- 1L
    if (nd$any_miss) {
      if (identical(missing, "equals")) {
        nk[nd$miss] <- if (rel$equality) 1L else 2L
      } else {
        nk[nd$miss] <- 2L
      }
    }
    for (j in seq_len(k)) {
      ncols[[j]][nd$miss] <- sentinel_needle(condition[j])
      hcols[[j]][hd$miss] <- sentinel_haystack(condition[j])
    }
    ncols <- c(list(nk), ncols)
    hcols <- c(list(hk), hcols)
    condition <- c("==", condition)
    filter <- c("none", filter)
  }
  names(ncols) <- names(hcols) <- paste0("c", seq_along(ncols))
  loc <- vctrs::vec_locate_matches(
    new_data_frame(ncols), new_data_frame(hcols),
    condition = condition,
    filter = filter,
    incomplete = "compare",
    no_match = inner_no_match,
    remaining = remaining,
    multiple = multiple,
    relationship = relationship,
    needles_arg = "needles",
    haystack_arg = "haystack",
    error_call = call
  )
  if (set_missing) {
    loc <- fill_unmatched(loc, nd$miss, missing, no_match, call)
  }
  loc
}

# Rows of needles without a match hold NA: those of missing needles get
# `missing`, the others `no_match` ("drop", "error" or a location).
fill_unmatched <- function(loc, miss, missing, no_match, call) {
  i <- loc$needles
  h <- loc$haystack
  unmatched <- which(is.na(h) & !is.na(i))
  of_missing <- miss[i[unmatched]]
  others <- unmatched[!of_missing]
  drop <- integer()
  if (length(others) > 0L) {
    if (identical(no_match, "error")) {
      stop_no_match(i[others[1L]])
    } else if (identical(no_match, "drop")) {
      drop <- others
    } else {
      h[others] <- as.integer(no_match)
    }
  }
  ours <- unmatched[of_missing]
  if (identical(missing, "drop")) {
    drop <- c(drop, ours)
  } else {
    h[ours] <- missing
  }
  loc$haystack <- h
  if (length(drop) > 0L) {
    loc <- vctrs::vec_slice(loc, -drop)
  }
  loc
}

# The detect forms: TRUE where a needle has at least one match.
detect_relation <- function(nd, hd, rel, missing, call) {
  value <- NULL
  if (is.logical(missing) && length(missing) == 1L) {
    value <- missing
  } else if (!is_string_in(missing, c("equals", "error"))) {
    stop_arg_must("missing", 'be "equals", "error", TRUE, FALSE or NA')
  }
  if (!is.null(rel$fast)) {
    out <- direct_counts(nd, hd, rel$fast) > 0L
    refuse_missing_needles(nd, missing)
    if (nd$any_miss) {
      out[nd$miss] <- if (is.null(value)) hd$any_miss else value
    }
    return(out)
  }
  if (!is.null(value)) {
    loc <- locate_relation(nd, hd, rel, -1L, 0L, "drop", "any", "none", call)
    out <- loc$haystack > 0L
    out[loc$haystack == -1L] <- value
    return(out)
  }
  loc <- locate_relation(nd, hd, rel, missing, 0L, "drop", "any", "none", call)
  loc$haystack > 0L
}

# The count forms: matches per needle.
count_relation <- function(nd, hd, rel, missing, no_match, call) {
  missing <- check_string_or_count(missing, "missing", c("equals", "error"))
  no_match <- check_string_or_count(no_match, "no_match", "error")
  if (!is.null(rel$fast)) {
    out <- direct_counts(nd, hd, rel$fast)
    refuse_missing_needles(nd, missing)
    if (nd$any_miss) {
      # Missing needles equal the missing intervals of the haystack.
      out[nd$miss] <- sum(hd$miss)
    }
    given <- if (is.character(missing)) logical(nd$n) else nd$miss
    none <- out == 0L & !given
    if (identical(no_match, "error")) {
      if (any(none)) stop_no_match(which(none)[1L])
    } else {
      out[none] <- as.integer(no_match)
    }
    if (!is.character(missing)) {
      out[given] <- as.integer(missing)
    }
    return(out)
  }
  inner_missing <- if (is.character(missing)) missing else -1L
  inner_no_match <- if (is.character(no_match)) no_match else 0L
  loc <- locate_relation(nd, hd, rel, inner_missing, inner_no_match, "drop",
                         "all", "none", call)
  h <- loc$haystack
  out <- tabulate(loc$needles[h > 0L], nd$n)
  if (!is.character(no_match)) {
    out[out == 0L] <- as.integer(no_match)
  }
  if (!is.character(missing)) {
    out[loc$needles[h == -1L]] <- as.integer(missing)
  }
  out
}

# ---- The direct path -------------------------------------------------------

# Overlaps of any kind, dates between intervals and intervals including
# dates are all ranges in a sorted vector of starts or dates, which
# findInterval() finds without comparing pairs that do not match: a needle
# overlaps the intervals that start inside it and those that it starts
# strictly inside. Counts need no pairs at all. The general engine stays for
# the options that need it.
can_go_direct <- function(nd, hd, rel, missing, no_match, remaining,
                          multiple, relationship) {
  !is.null(rel$fast) && identical(multiple, "all") &&
    identical(remaining, "drop") &&
    is_string_in(relationship, c("none", "many-to-many")) &&
    # Missing needles must match nothing, or be refused by the engine.
    !(nd$any_miss &&
        (identical(missing, "error") ||
           (hd$any_miss && identical(missing, "equals"))))
}

# Positions `i` of the usable rows, back in the whole vector.
row_at <- function(u, rows, i) if (u$special) rows[i] else i

# The matches as runs in sorted vectors. Needles (usable ones, at positions
# `nid` in start or date order) and haystack values (at positions `hid`,
# likewise sorted) match in two kinds of runs: needle k matches the haystack
# values sorted at a_lo[k] onwards (a_size of them), and haystack value j
# matches the needles sorted at b_lo[j] onwards (b_size of them). A needle
# overlaps the intervals that start inside it (runs of the first kind) and
# those it starts strictly inside (runs of the second kind); between and
# includes need one kind each. The queries go to findInterval() in sorted
# order, which it walks in one pass: unsorted ones it searches afresh each,
# at many times the cost.
direct_runs <- function(nd, hd, kind) {
  nrows <- usable_rows(nd)
  hrows <- usable_rows(hd)
  if (kind == "between") {
    v <- nd$v[nrows]
    vo <- order(v, method = "radix")
    vs <- v[vo]
    # Haystack intervals in their own order, so the pairs come by position.
    lo <- findInterval(hd$s[hrows] - 1L, vs) + 1L
    return(list(nid = row_at(nd, nrows, vo), hid = hrows,
                b_lo = lo, b_size = findInterval(hd$e[hrows] - 1L, vs) - lo + 1L,
                by_haystack = TRUE))
  }
  no <- order(nd$s[nrows], method = "radix")
  ns <- nd$s[nrows][no]
  ne <- nd$e[nrows][no]
  nid <- row_at(nd, nrows, no)
  if (kind == "includes") {
    v <- hd$v[hrows]
    vo <- order(v, method = "radix")
    vs <- v[vo]
    lo <- findInterval(ns - 1L, vs) + 1L
    return(list(nid = nid, hid = row_at(hd, hrows, vo),
                a_lo = lo, a_size = findInterval(ne - 1L, vs) - lo + 1L,
                by_haystack = FALSE))
  }
  ho <- order(hd$s[hrows], method = "radix")
  hs <- hd$s[hrows][ho]
  a_lo <- findInterval(ns - 1L, hs) + 1L
  b_lo <- findInterval(hs, ns) + 1L
  list(nid = nid, hid = row_at(hd, hrows, ho),
       a_lo = a_lo, a_size = findInterval(ne - 1L, hs) - a_lo + 1L,
       b_lo = b_lo, b_size = findInterval(hd$e[hrows][ho] - 1L, ns) - b_lo + 1L,
       by_haystack = FALSE)
}

# How many of the runs lo[i] ... lo[i] + size[i] - 1 cover each of 1..len.
run_cover <- function(lo, size, len) {
  cumsum(tabulate(lo, len) - tabulate(lo + size, len))
}

# Matches per needle (`n` of them) and per haystack value (`m`) from the
# runs alone, 0 for the values that are not usable.
run_counts <- function(r, n, m) {
  on_needles <- integer(length(r$nid))
  on_hay <- integer(length(r$hid))
  if (!is.null(r$a_lo)) {
    on_needles <- r$a_size
    on_hay <- run_cover(r$a_lo, r$a_size, length(r$hid))
  }
  if (!is.null(r$b_lo)) {
    on_needles <- on_needles + run_cover(r$b_lo, r$b_size, length(r$nid))
    on_hay <- on_hay + r$b_size
  }
  per_needle <- integer(n)
  per_hay <- integer(m)
  per_needle[r$nid] <- on_needles
  per_hay[r$hid] <- on_hay
  list(needle = per_needle, hay = per_hay)
}

# Counts of matches for the usable needles (0 for the others).
direct_counts <- function(nd, hd, kind) {
  run_counts(direct_runs(nd, hd, kind), nd$n, hd$n)$needle
}

# All matching pairs, ordered by needle and then by haystack position as
# the engine orders them, with one row holding `no_match` for each needle
# without a match (none with "drop"; "error" refuses the first such needle).
# The pairs are spelled out from the runs by one sequence() per column, then
# put in order by two stable radix passes on one key each, by haystack and
# then by needle, which cost much less than one pass on both keys. The
# sorted columns themselves are counted out with rep.int(), not gathered.
direct_pairs <- function(nd, hd, kind, no_match) {
  r <- direct_runs(nd, hd, kind)
  n <- nd$n
  count <- run_counts(r, n, hd$n)
  per_needle <- count$needle
  unmatched <- integer()
  if (!identical(no_match, "drop")) {
    unmatched <- which(per_needle == 0L)
    if (length(unmatched) > 0L && identical(no_match, "error")) {
      stop_no_match(unmatched[1L])
    }
  }
  # Unmatched needles first, then the runs of the first kind, then those of
  # the second. An unmatched needle has one row, so any haystack key does:
  # key 1 keeps the keys within 1..m. R's radix order sorts keys spanning
  # at most 100000 values by counting, in one pass, and wider ones by a
  # pass per byte, several times slower: 0..m with m = 10^5 is wider.
  k <- length(unmatched)
  nn <- length(r$nid)
  nh <- length(r$hid)
  a <- !is.null(r$a_lo)
  b <- !is.null(r$b_lo)
  none <- integer(k)
  sizes <- c(rep.int(1L, k), if (a) r$a_size, if (b) r$b_size)
  needle <- c(unmatched, r$nid)[sequence(
    sizes,
    from = c(seq_len(k), if (a) k + seq_len(nn), if (b) k + r$b_lo),
    by = c(none, if (a) integer(nn), if (b) rep.int(1L, nh))
  )]
  if (!r$by_haystack) {
    hay <- c(1L, r$hid)[sequence(
      sizes,
      from = c(rep.int(1L, k), if (a) r$a_lo + 1L, if (b) seq_len(nh) + 1L),
      by = c(none, if (a) rep.int(1L, nn), if (b) integer(nh))
    )]
    needle <- needle[order(hay, method = "radix")]
    rm(hay)
  }
  per_needle[unmatched] <- 1L
  first <- if (k > 0L) as.integer(no_match) else NA_integer_
  hay <- rep.int(c(first, seq_len(hd$n)), c(k, count$hay))
  new_data_frame(list(needles = rep.int(seq_len(n), per_needle),
                      haystack = hay[order(needle, method = "radix")]))
}

locate_checked <- function(nd, hd, rel, missing, no_match, remaining,
                           multiple, relationship, call) {
  missing <- check_string_or_count(missing, "missing",
                                   c("equals", "drop", "error"))
  no_match <- check_string_or_count(no_match, "no_match", c("drop", "error"))
  remaining <- check_string_or_count(remaining, "remaining",
                                     c("drop", "error"))
  locate_relation(nd, hd, rel, missing, no_match, remaining, multiple,
                  relationship, call)
}

# Recycles two unpacked vectors to their common length.
recycle_pair <- function(a, b, a_arg, b_arg) {
  n <- common_length(stats::setNames(list(a$miss, b$miss),
                                     c(paste0("`", a_arg, "`"),
                                       paste0("`", b_arg, "`"))))
  list(a = recycle_unpacked(a, n), b = recycle_unpacked(b, n), n = n)
}

recycle_unpacked <- function(u, n) {
  if (u$n == n) {
    return(u)
  }
  fields <- intersect(names(u), c("s", "e", "v", "miss", "empty"))
  u[fields] <- lapply(u[fields], function(f) rep_len(f, n))
  u$n <- n
  u
}

# Evaluates `test(a, b)` on the recycled columns, then gives NA where either
# side is missing and FALSE where either is empty.
pairwise_test <- function(a, b, a_arg, b_arg, test) {
  p <- recycle_pair(a, b, a_arg, b_arg)
  if (p$n == 0L) {
    return(logical())
  }
  out <- test(p$a, p$b)
  if (p$a$any_empty || p$b$any_empty) {
    out[p$a$empty | p$b$empty] <- FALSE
  }
  out[p$a$miss | p$b$miss] <- NA
  out
}

# `rel` as element-wise comparisons of the recycled columns.
relation_test <- function(rel) {
  force(rel)
  function(a, b) {
    out <- TRUE
    for (j in seq_along(rel$condition)) {
      op <- match.fun(rel$condition[j])
      out <- out & op(a[[rel$n[j]]], b[[rel$h[j]]])
    }
    out
  }
}
