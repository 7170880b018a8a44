# Relations between intervals, and between dates and intervals: the verbs.
# Each states its question as conditions on the two ends and hands it to the
# engine (R/interval-engine.R), which answers most of them with one sweep
# over sorted runs and the rest with vctrs::vec_locate_matches(), so n
# needles against m intervals cost O((n + m) log m) plus the matches.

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
    stop_arg_must("type", "be given")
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
    stop_bad_argument("locations", "be a data frame with columns `needles` ",
                      "and `haystack`")
  }
  new_data_frame(list(
    needles = vctrs::vec_slice(needles,
                               check_location(locations$needles, needles, "needles")),
    haystack = vctrs::vec_slice(haystack,
                                check_location(locations$haystack, haystack, "haystack"))
  ))
}

# A column of `locations`: positions in `of`, or NA, as the interval_locate_*()
# functions give them.
check_location <- function(at, of, name) {
  n <- vctrs::vec_size(of)
  ok <- if (is.integer(at) || is.double(at) || is_all_na_logical(at)) {
    (is.na(at) & !is.nan(at)) |
      (!is.na(at) & at >= 1 & at <= n & at == trunc(at))
  } else {
    FALSE
  }
  if (is.object(at) || !all(ok)) {
    bad <- if (all(ok)) 1L else which(!ok)[1L]
    shown <- if (is.character(at)) encodeString(at[bad], quote = "\"") else format(at[bad])
    stop_bad_argument(
      paste0("locations$", name), "hold positions from 1 to ", n, " in `",
      name, "`, or NA, as the `interval_locate_*()` functions give: ",
      "`locations$", name, "[", bad, "]` is ", shown
    )
  }
  at
}
