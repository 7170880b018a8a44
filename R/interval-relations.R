# Relations between intervals, and between dates and intervals. Every
# question is a join on the two ends: intervals are unpacked once into two
# integer vectors, and vctrs::vec_locate_matches() sorts and searches them,
# so n needles against m intervals cost O((n + m) log m) plus the matches.

#' Interval algebra: empty, reversed and missing intervals
#'
#' kronel intervals are half-open sets of dates, `[start, end)`. Unlike
#' interval packages that refuse them, kronel allows an interval whose start
#' equals its end (a collapsed interval) and one whose start comes after its
#' end (a reversed interval). The relation, grouping and set functions
#' ([interval_overlaps()], [interval_groups()], [interval_set_union()] and
#' their relatives) treat them by one rule:
#'
#' * A **collapsed** interval is the empty set. It holds no date, so it takes
#'   part in no relation: it matches nothing, as a needle or in a haystack
#'   (detect gives `FALSE`, count `0`, locate the `no_match` value, and the
#'   pairwise forms `FALSE`). It adds nothing to groups, splits, containers,
#'   spans or set operations, and no result of theirs contains one. Where a
#'   function gives one answer per element, an empty interval belongs to no
#'   group or container: [interval_identify_group()] and
#'   [interval_identify_container()] give it the missing interval,
#'   [interval_identify_splits()] and [interval_identify_containers()] an
#'   empty vector, and the `loc` lists of the `interval_locate_*()` grouping
#'   functions leave it out.
#' * A **reversed** interval is not a set at all, so every one of these
#'   functions treats it exactly as a missing interval.
#' * **Missing** intervals (and missing dates) follow the `missing` argument
#'   where there is one, as in the ivs package: by default a missing needle
#'   matches the missing intervals of the haystack for the relations that
#'   include equality (every `type` of overlap, between, includes, and the
#'   `"equals"` relation of [interval_relates()]) and nothing otherwise. The
#'   pairwise forms give `NA` when either side is missing. Groups, splits and
#'   containers keep one missing interval at the end of their result, and
#'   set operations keep one as the ivs package does (a union keeps it when
#'   either side has one, an intersection when both have, a difference when
#'   only `x` has, a symmetric difference when exactly one side has; a
#'   complement drops it).
#'
#' [interval_includes()] is kronel's element-wise test of a date against an
#' interval, which it was before these functions came; it never gives `NA`.
#' Its ivs-like detect form is `interval_count_includes(x, dates) > 0`, and
#' [interval_pairwise_includes()] is the pairwise form with `NA` for missing
#' values.
#'
#' @section Interval joins in dplyr:
#' dplyr (1.1 or later) joins on inequalities. Unpack the intervals into two
#' date columns with [interval_start()] and [interval_end()]; kronel dates
#' compare like numbers, so `join_by()` works on them directly:
#'
#' * `join_by(between(date, start, end, bounds = "[)"))` finds the
#'   intervals holding each date (what [interval_locate_between()] does);
#' * `join_by(overlaps(start, end, start, end, bounds = "[)"))` finds the
#'   overlapping pairs (what [interval_locate_overlaps()] does with
#'   `type = "any"`); `within()` gives `type = "within"`.
#'
#' The dplyr helpers know nothing of empty or reversed intervals: filter
#' them out first with `interval_is_proper(x) & !interval_is_collapsed(x)`
#' to get the answers of the kronel functions.
#'
#' @examples
#' x <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-03-01", "2024-05-01", NA)),
#'   as_kronel(c("2024-02-01", "2024-03-01", "2024-04-01", NA))
#' )
#' x # an ordinary interval, a collapsed one, a reversed one, a missing one
#' # Only the first holds a date; the reversed one counts as missing.
#' interval_overlaps(x, x)
#' interval_groups(x)
#'
#' if (requireNamespace("dplyr", quietly = TRUE)) {
#'   events <- data.frame(id = 1:3)
#'   events$at <- as_kronel(c("2024-01-15", "2024-02-01", "2024-06-01"))
#'   periods <- data.frame(name = c("winter", "spring"))
#'   periods$start <- as_kronel(c("2024-01-01", "2024-03-01"))
#'   periods$end <- as_kronel(c("2024-03-01", "2024-06-01"))
#'   print(dplyr::left_join(events, periods,
#'     by = dplyr::join_by(between(at, start, end, bounds = "[)"))))
#'   # Periods that overlap one another (each overlaps itself too).
#'   print(dplyr::inner_join(periods, periods,
#'     by = dplyr::join_by(overlaps(start, end, start, end, bounds = "[)"))))
#' }
#' @name interval-algebra
NULL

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

check_choice <- function(x, choices, arg) {
  if (!is.character(x) || length(x) != 1L || is.na(x) || !x %in% choices) {
    abort("`", arg, "` must be one of ",
          paste0('"', choices, '"', collapse = ", "), ".")
  }
  x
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

# One of `strings`, or a whole number (or NA) for a location or a count,
# checked by the package's one count check.
check_string_or_count <- function(x, arg, strings) {
  if (is_string_in(x, strings)) {
    return(x)
  }
  as_count(x, arg, lo = -.Machine$integer.max, na = TRUE,
              also = paste0('"', strings, '"'))
}

is_string_in <- function(x, choices) {
  is.character(x) && length(x) == 1L && !is.na(x) && x %in% choices
}

stop_no_match <- function(i) {
  stop_kronel("kronel_error_no_match",
              "Each value of `needles` must have a match in `haystack`.\n",
              "x ", element_at("needles", i), " does not have a match.",
              .fields = list(position = i))
}

# `missing = "error"` refuses the first missing needle before any search:
# the join engine can let one through when other needles tie with it.
refuse_missing_needles <- function(nd, missing) {
  if (nd$any_miss && identical(missing, "error")) {
    stop_missing_needle(which(nd$miss)[1L])
  }
  invisible()
}

stop_missing_needle <- function(i) {
  stop_kronel("kronel_error_missing_needle",
              "`needles` can't contain missing values.\n",
              "x ", element_at("needles", i), " is missing.",
              .fields = list(position = i))
}

# The detect forms: TRUE where a needle has at least one match.
detect_relation <- function(nd, hd, rel, missing, call) {
  value <- NULL
  if (is.logical(missing) && length(missing) == 1L) {
    value <- missing
  } else if (!is_string_in(missing, c("equals", "error"))) {
    abort('`missing` must be "equals", "error", TRUE, FALSE or NA.')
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

# ---- Overlaps, precedes, follows -------------------------------------------

#' Relations between two interval vectors
#'
#' These functions find how the intervals of `needles` relate to those of
#' `haystack`, like [base::match()] and [base::%in%] do for values:
#' `interval_overlaps()` and its relatives look for a `type` of overlap,
#' `interval_precedes()` for haystack intervals that come after the needle
#' (the needle ends at or before their start), `interval_follows()` for
#' those that come before it. The detect forms give `TRUE` or `FALSE` for
#' each needle, the `locate_` forms a data frame of the matching pairs, the
#' `count_` forms the number of matches of each needle. They take the
#' arguments and give the results of the ivs functions named `iv_*`; see
#' [interval-algebra] for what they do with collapsed, reversed and missing
#' intervals.
#'
#' @param needles,haystack `kronel_interval` vectors: each needle is looked
#'   for among all of `haystack`.
#' @param ... Not used; must be empty.
#' @param type The kind of overlap: `"any"` (at least one date in common),
#'   `"equals"`, `"contains"` (the needle holds the whole haystack interval,
#'   or equals it), `"within"` (the reverse), `"starts"` (same start) or
#'   `"ends"` (same end).
#' @param closest `TRUE` to keep only the nearest haystack intervals (ties
#'   all kept, see `multiple`).
#' @param missing What to do with missing needles. `"equals"` matches them
#'   with the missing intervals of `haystack` (for the relations that hold
#'   between equal intervals); `"error"` refuses them; otherwise the value
#'   given to them: `TRUE`, `FALSE` or `NA` for the detect forms, a count
#'   for the `count_` forms, a `haystack` location for the `locate_` forms,
#'   which also take `"drop"`.
#' @param no_match For needles without a match: a `haystack` location
#'   (default `NA`) or `"drop"` in the `locate_` forms, a count (default 0)
#'   in the `count_` forms, or `"error"`.
#' @param remaining For haystack intervals that no needle matched: `"drop"`,
#'   `"error"`, or a `needles` location (often `NA`) under which they are
#'   listed at the end.
#' @param multiple For needles with several matches: `"all"`, `"any"`,
#'   `"first"` or `"last"`.
#' @param relationship The expected relationship: `"none"`, `"one-to-one"`,
#'   `"one-to-many"`, `"many-to-one"`, `"many-to-many"` or
#'   `"warn-many-to-many"`, as in [vctrs::vec_locate_matches()].
#' @return The detect forms a logical vector and the `count_` forms an
#'   integer vector, both as long as `needles`; the `locate_` forms a data
#'   frame with integer columns `needles` and `haystack`, ordered by needle.
#' @examples
#' x <- kronel_interval(
#'   as_kronel(c("2024-01-05", "2024-01-10", "2024-01-20")),
#'   as_kronel(c("2024-01-07", "2024-01-15", "2024-01-31"))
#' )
#' y <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-01-04", "2024-01-07", "2024-01-10")),
#'   as_kronel(c("2024-01-03", "2024-01-08", "2024-01-09", "2024-01-20"))
#' )
#' interval_overlaps(x, y)
#' interval_locate_overlaps(x, y)
#' interval_count_overlaps(y, x, type = "within")
#' interval_locate_precedes(x, y, closest = TRUE)
#' interval_follows(x, y)
#' @name interval-relations
NULL

#' @rdname interval-relations
#' @export
interval_overlaps <- function(needles, haystack, ..., type = "any",
                              missing = "equals") {
  check_dots_empty(...)
  rel <- overlap_relation(check_choice(type, overlap_types, "type"))
  detect_relation(unpack_intervals(needles, "needles"),
                  unpack_intervals(haystack, "haystack"), rel, missing,
                  environment())
}

#' @rdname interval-relations
#' @export
interval_locate_overlaps <- function(needles, haystack, ..., type = "any",
                                     missing = "equals",
                                     no_match = NA_integer_,
                                     remaining = "drop", multiple = "all",
                                     relationship = "none") {
  check_dots_empty(...)
  rel <- overlap_relation(check_choice(type, overlap_types, "type"))
  locate_checked(unpack_intervals(needles, "needles"),
                 unpack_intervals(haystack, "haystack"), rel, missing,
                 no_match, remaining, multiple, relationship, environment())
}

#' @rdname interval-relations
#' @export
interval_count_overlaps <- function(needles, haystack, ..., type = "any",
                                    missing = "equals", no_match = 0L) {
  check_dots_empty(...)
  rel <- overlap_relation(check_choice(type, overlap_types, "type"))
  count_relation(unpack_intervals(needles, "needles"),
                 unpack_intervals(haystack, "haystack"), rel, missing,
                 no_match, environment())
}

#' @rdname interval-relations
#' @export
interval_precedes <- function(needles, haystack, ..., missing = "equals") {
  check_dots_empty(...)
  detect_relation(unpack_intervals(needles, "needles"),
                  unpack_intervals(haystack, "haystack"),
                  precedes_relation(FALSE), missing, environment())
}

#' @rdname interval-relations
#' @export
interval_locate_precedes <- function(needles, haystack, ..., closest = FALSE,
                                     missing = "equals",
                                     no_match = NA_integer_,
                                     remaining = "drop", multiple = "all",
                                     relationship = "none") {
  check_dots_empty(...)
  check_closest(closest)
  locate_checked(unpack_intervals(needles, "needles"),
                 unpack_intervals(haystack, "haystack"),
                 precedes_relation(closest), missing, no_match, remaining,
                 multiple, relationship, environment())
}

#' @rdname interval-relations
#' @export
interval_count_precedes <- function(needles, haystack, ..., closest = FALSE,
                                    missing = "equals", no_match = 0L) {
  check_dots_empty(...)
  check_closest(closest)
  count_relation(unpack_intervals(needles, "needles"),
                 unpack_intervals(haystack, "haystack"),
                 precedes_relation(closest), missing, no_match,
                 environment())
}

#' @rdname interval-relations
#' @export
interval_follows <- function(needles, haystack, ..., missing = "equals") {
  check_dots_empty(...)
  detect_relation(unpack_intervals(needles, "needles"),
                  unpack_intervals(haystack, "haystack"),
                  follows_relation(FALSE), missing, environment())
}

#' @rdname interval-relations
#' @export
interval_locate_follows <- function(needles, haystack, ..., closest = FALSE,
                                    missing = "equals",
                                    no_match = NA_integer_,
                                    remaining = "drop", multiple = "all",
                                    relationship = "none") {
  check_dots_empty(...)
  check_closest(closest)
  locate_checked(unpack_intervals(needles, "needles"),
                 unpack_intervals(haystack, "haystack"),
                 follows_relation(closest), missing, no_match, remaining,
                 multiple, relationship, environment())
}

#' @rdname interval-relations
#' @export
interval_count_follows <- function(needles, haystack, ..., closest = FALSE,
                                   missing = "equals", no_match = 0L) {
  check_dots_empty(...)
  check_closest(closest)
  count_relation(unpack_intervals(needles, "needles"),
                 unpack_intervals(haystack, "haystack"),
                 follows_relation(closest), missing, no_match,
                 environment())
}

# ---- Allen's relations -----------------------------------------------------

#' Allen's thirteen relations between intervals
#'
#' `interval_relates()`, `interval_locate_relates()`,
#' `interval_count_relates()` and `interval_pairwise_relates()` look for one
#' of the thirteen relations of Allen's interval algebra, which are distinct
#' (no two intervals stand in two of them) and exhaustive (any two proper,
#' non-empty intervals stand in one). With `x = [xs, xe)` and
#' `y = [ys, ye)`:
#'
#' | type | holds when |
#' |---|---|
#' | `"precedes"` | `xe < ys` |
#' | `"preceded-by"` | `xs > ye` |
#' | `"meets"` | `xe == ys` |
#' | `"met-by"` | `xs == ye` |
#' | `"overlaps"` | `xs < ys & xe > ys & xe < ye` |
#' | `"overlapped-by"` | `xe > ye & xs < ye & xs > ys` |
#' | `"starts"` | `xs == ys & xe < ye` |
#' | `"started-by"` | `xs == ys & xe > ye` |
#' | `"finishes"` | `xs > ys & xe == ye` |
#' | `"finished-by"` | `xs < ys & xe == ye` |
#' | `"during"` | `xs > ys & xe < ye` |
#' | `"contains"` | `xs < ys & xe > ye` |
#' | `"equals"` | `xs == ys & xe == ye` |
#'
#' With `missing = "equals"` a missing needle matches missing haystack
#' intervals only for `"equals"`, which keeps the relations distinct.
#' Empty intervals stand in no relation (see [interval-algebra]).
#'
#' @inheritParams interval-relations
#' @param x,y `kronel_interval` vectors of equal length, or of length 1.
#' @param type One of the thirteen relations above.
#' @return As for [interval_overlaps()] and its relatives; the pairwise form
#'   gives a logical vector, `NA` where either interval is missing.
#' @examples
#' x <- kronel_interval(as_kronel("2024-01-01"), as_kronel("2024-03-01"))
#' y <- kronel_interval(
#'   as_kronel(c("2024-03-01", "2024-02-01", "2024-01-01")),
#'   as_kronel(c("2024-04-01", "2024-05-01", "2024-02-01"))
#' )
#' interval_relates(x, y, type = "meets")
#' interval_locate_relates(y, x, type = "starts")
#' interval_pairwise_relates(x, y, type = "overlaps")
#' @name interval-relates
NULL

check_allen <- function(type) {
  if (missing(type)) {
    abort("`type` must be given.")
  }
  check_choice(type, allen_types, "type")
}

#' @rdname interval-relates
#' @export
interval_relates <- function(needles, haystack, ..., type,
                             missing = "equals") {
  check_dots_empty(...)
  rel <- allen_relation(check_allen(type))
  detect_relation(unpack_intervals(needles, "needles"),
                  unpack_intervals(haystack, "haystack"), rel, missing,
                  environment())
}

#' @rdname interval-relates
#' @export
interval_locate_relates <- function(needles, haystack, ..., type,
                                    missing = "equals",
                                    no_match = NA_integer_,
                                    remaining = "drop", multiple = "all",
                                    relationship = "none") {
  check_dots_empty(...)
  rel <- allen_relation(check_allen(type))
  locate_checked(unpack_intervals(needles, "needles"),
                 unpack_intervals(haystack, "haystack"), rel, missing,
                 no_match, remaining, multiple, relationship, environment())
}

#' @rdname interval-relates
#' @export
interval_count_relates <- function(needles, haystack, ..., type,
                                   missing = "equals", no_match = 0L) {
  check_dots_empty(...)
  rel <- allen_relation(check_allen(type))
  count_relation(unpack_intervals(needles, "needles"),
                 unpack_intervals(haystack, "haystack"), rel, missing,
                 no_match, environment())
}

# ---- Between and includes --------------------------------------------------

#' Dates in intervals
#'
#' `interval_between()` and its relatives ask, for each date of `needles`,
#' which intervals of `haystack` hold it (start included, end excluded).
#' `interval_locate_includes()` and `interval_count_includes()` ask the
#' reverse: which dates of `haystack` each interval of `needles` holds.
#' Missing dates match missing intervals under `missing = "equals"`, as in
#' the ivs package; empty intervals hold no date (see [interval-algebra]).
#'
#' [interval_includes()] keeps its element-wise meaning; the detect form of
#' "includes" is `interval_count_includes(needles, haystack) > 0`.
#'
#' @inheritParams interval-relations
#' @param needles,haystack For the `between` forms, `needles` is a `kronel`
#'   vector of dates and `haystack` a `kronel_interval` vector; for the
#'   `includes` forms the other way round.
#' @return As for [interval_overlaps()] and its relatives.
#' @examples
#' dates <- as_kronel(c("2024-01-05", "2024-02-01", "2024-03-15", NA))
#' periods <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-02-01", "2024-01-01")),
#'   as_kronel(c("2024-02-01", "2024-03-01", "2024-12-31"))
#' )
#' interval_between(dates, periods)
#' interval_locate_between(dates, periods)
#' interval_count_between(dates, periods, missing = 0L)
#' interval_count_includes(periods, dates)
#' @name interval-between
NULL

#' @rdname interval-between
#' @export
interval_between <- function(needles, haystack, ..., missing = "equals") {
  check_dots_empty(...)
  detect_relation(unpack_dates(needles, "needles"),
                  unpack_intervals(haystack, "haystack"),
                  between_relation(), missing, environment())
}

#' @rdname interval-between
#' @export
interval_locate_between <- function(needles, haystack, ...,
                                    missing = "equals",
                                    no_match = NA_integer_,
                                    remaining = "drop", multiple = "all",
                                    relationship = "none") {
  check_dots_empty(...)
  locate_checked(unpack_dates(needles, "needles"),
                 unpack_intervals(haystack, "haystack"), between_relation(),
                 missing, no_match, remaining, multiple, relationship,
                 environment())
}

#' @rdname interval-between
#' @export
interval_count_between <- function(needles, haystack, ...,
                                   missing = "equals", no_match = 0L) {
  check_dots_empty(...)
  count_relation(unpack_dates(needles, "needles"),
                 unpack_intervals(haystack, "haystack"), between_relation(),
                 missing, no_match, environment())
}

#' @rdname interval-between
#' @export
interval_locate_includes <- function(needles, haystack, ...,
                                     missing = "equals",
                                     no_match = NA_integer_,
                                     remaining = "drop", multiple = "all",
                                     relationship = "none") {
  check_dots_empty(...)
  locate_checked(unpack_intervals(needles, "needles"),
                 unpack_dates(haystack, "haystack"), includes_relation(),
                 missing, no_match, remaining, multiple, relationship,
                 environment())
}

#' @rdname interval-between
#' @export
interval_count_includes <- function(needles, haystack, ...,
                                    missing = "equals", no_match = 0L) {
  check_dots_empty(...)
  count_relation(unpack_intervals(needles, "needles"),
                 unpack_dates(haystack, "haystack"), includes_relation(),
                 missing, no_match, environment())
}

# ---- Pairwise forms --------------------------------------------------------

#' Pairwise relations
#'
#' The pairwise forms compare the i-th element of `x` with the i-th element
#' of `y` (an argument of length 1 is recycled). They give `NA` where either
#' side is missing (or reversed) and `FALSE` where an interval is empty; see
#' [interval-algebra].
#'
#' @param x,y For `interval_pairwise_between()`, `x` is a `kronel` vector of
#'   dates and `y` a `kronel_interval` vector; for
#'   `interval_pairwise_includes()` the other way round; otherwise both are
#'   `kronel_interval` vectors.
#' @param ... Not used; must be empty.
#' @param type For `interval_pairwise_overlaps()`, as in
#'   [interval_overlaps()].
#' @return A logical vector of the common length.
#' @examples
#' x <- kronel_interval(
#'   as_kronel(c("2024-01-05", "2024-01-10", "2024-01-20")),
#'   as_kronel(c("2024-01-07", "2024-01-15", "2024-01-31"))
#' )
#' y <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-01-07", "2024-01-18")),
#'   as_kronel(c("2024-01-03", "2024-01-09", "2024-01-21"))
#' )
#' interval_pairwise_overlaps(x, y)
#' interval_pairwise_overlaps(x, y, type = "contains")
#' interval_pairwise_follows(x, y)
#' interval_pairwise_between(as_kronel("2024-01-08"), y)
#' @name interval-pairwise
NULL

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

#' @rdname interval-pairwise
#' @export
interval_pairwise_overlaps <- function(x, y, ..., type = "any") {
  check_dots_empty(...)
  rel <- overlap_relation(check_choice(type, overlap_types, "type"))
  pairwise_test(unpack_intervals(x, "x"), unpack_intervals(y, "y"), "x", "y",
                relation_test(rel))
}

#' @rdname interval-pairwise
#' @export
interval_pairwise_precedes <- function(x, y) {
  pairwise_test(unpack_intervals(x, "x"), unpack_intervals(y, "y"), "x", "y",
                relation_test(precedes_relation(FALSE)))
}

#' @rdname interval-pairwise
#' @export
interval_pairwise_follows <- function(x, y) {
  pairwise_test(unpack_intervals(x, "x"), unpack_intervals(y, "y"), "x", "y",
                relation_test(follows_relation(FALSE)))
}

#' @rdname interval-relates
#' @export
interval_pairwise_relates <- function(x, y, ..., type) {
  check_dots_empty(...)
  rel <- allen_relation(check_allen(type))
  pairwise_test(unpack_intervals(x, "x"), unpack_intervals(y, "y"), "x", "y",
                relation_test(rel))
}

#' @rdname interval-pairwise
#' @export
interval_pairwise_between <- function(x, y) {
  pairwise_test(unpack_dates(x, "x"), unpack_intervals(y, "y"), "x", "y",
                relation_test(between_relation()))
}

#' @rdname interval-pairwise
#' @export
interval_pairwise_includes <- function(x, y) {
  pairwise_test(unpack_intervals(x, "x"), unpack_dates(y, "y"), "x", "y",
                relation_test(includes_relation()))
}

# ---- Align -----------------------------------------------------------------

#' Join two vectors by located matches
#'
#' `interval_align()` slices `needles` and `haystack` by the `locations`
#' that one of the `interval_locate_*()` functions found, and gives them
#' side by side in a data frame. A location of `NA` gives a missing element.
#'
#' @param needles,haystack The two vectors that were matched (any vectors).
#' @param ... Not used; must be empty.
#' @param locations A data frame with integer columns `needles` and
#'   `haystack`, such as [interval_locate_overlaps()] gives.
#' @return A data frame with columns `needles` and `haystack`.
#' @examples
#' needles <- kronel_interval(
#'   as_kronel(c("2024-01-01", "2024-03-01")),
#'   as_kronel(c("2024-02-01", "2024-04-01"))
#' )
#' haystack <- kronel_interval(as_kronel("2024-01-15"), as_kronel("2024-01-20"))
#' locations <- interval_locate_overlaps(needles, haystack)
#' interval_align(needles, haystack, locations = locations)
#' @export
interval_align <- function(needles, haystack, ..., locations) {
  check_dots_empty(...)
  if (missing(locations) || !is.data.frame(locations) ||
      !all(c("needles", "haystack") %in% names(locations))) {
    abort("`locations` must be a data frame with columns `needles` and ",
          "`haystack`.")
  }
  new_data_frame(list(
    needles = vctrs::vec_slice(needles, locations$needles),
    haystack = vctrs::vec_slice(haystack, locations$haystack)
  ))
}
