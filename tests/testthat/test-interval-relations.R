# Relations between intervals and dates: compared with ivs over seeded
# random intervals on a small grid (touching ends, repeats, missing ones),
# and with independent computations where ivs has nothing to say.
#
# Where `missing` gives a value, the expected result is ivs's default one
# with that value put in for the missing needles: ivs 0.2.0 (with vctrs
# 0.7) sometimes gives the `no_match` value to them instead, depending on
# the sizes of its inputs, which is not what it documents.

with_missing <- function(x, missing_at, value) {
  x[missing_at] <- value
  x
}

overlap_types <- c("any", "equals", "contains", "within", "starts", "ends")
allen_types <- c("precedes", "preceded-by", "meets", "met-by", "overlaps",
                 "overlapped-by", "starts", "started-by", "during",
                 "contains", "finishes", "finished-by", "equals")

test_that("overlaps, precedes and follows agree with ivs in every form", {
  skip_if_not_installed("ivs")
  for (seed in 1:12) {
    set.seed(seed)
    a <- random_ends(sample(0:60, 1))
    b <- random_ends(sample(1:60, 1))
    ka <- as_kronel_ivl(a)
    kb <- as_kronel_ivl(b)
    ia <- as_ivs(a)
    ib <- as_ivs(b)
    for (type in overlap_types) {
      info <- paste("seed", seed, "type", type)
      expect_identical(interval_overlaps(ka, kb, type = type),
                       ivs::iv_overlaps(ia, ib, type = type), info = info)
      expect_identical(interval_overlaps(ka, kb, type = type, missing = NA),
                       with_missing(ivs::iv_overlaps(ia, ib, type = type),
                                    is.na(ia), NA),
                       info = info)
      expect_identical(interval_locate_overlaps(ka, kb, type = type),
                       ivs::iv_locate_overlaps(ia, ib, type = type),
                       info = info)
      expect_identical(
        interval_locate_overlaps(ka, kb, type = type, missing = "drop",
                                 no_match = "drop", remaining = NA_integer_),
        ivs::iv_locate_overlaps(ia, ib, type = type, missing = "drop",
                                no_match = "drop", remaining = NA_integer_),
        info = info)
      expect_identical(interval_count_overlaps(ka, kb, type = type),
                       ivs::iv_count_overlaps(ia, ib, type = type),
                       info = info)
      expect_identical(
        interval_count_overlaps(ka, kb, type = type, missing = 7L,
                                no_match = -1L),
        with_missing(ivs::iv_count_overlaps(ia, ib, type = type,
                                            no_match = -1L), is.na(ia), 7L),
        info = info)
      n <- min(length(ka), length(kb))
      expect_identical(
        interval_pairwise_overlaps(ka[seq_len(n)], kb[seq_len(n)],
                                   type = type),
        ivs::iv_pairwise_overlaps(ia[seq_len(n)], ib[seq_len(n)],
                                  type = type),
        info = info)
    }
    for (closest in c(FALSE, TRUE)) {
      for (multiple in c("all", "first", "last")) {
        expect_identical(
          interval_locate_precedes(ka, kb, closest = closest,
                                   multiple = multiple),
          ivs::iv_locate_precedes(ia, ib, closest = closest,
                                  multiple = multiple))
        expect_identical(
          interval_locate_follows(ka, kb, closest = closest,
                                  multiple = multiple),
          ivs::iv_locate_follows(ia, ib, closest = closest,
                                 multiple = multiple))
      }
      expect_identical(interval_count_precedes(ka, kb, closest = closest),
                       ivs::iv_count_precedes(ia, ib, closest = closest))
      expect_identical(interval_count_follows(ka, kb, closest = closest),
                       ivs::iv_count_follows(ia, ib, closest = closest))
    }
    expect_identical(interval_precedes(ka, kb, missing = TRUE),
                     with_missing(ivs::iv_precedes(ia, ib), is.na(ia), TRUE))
    expect_identical(interval_follows(ka, kb), ivs::iv_follows(ia, ib))
    n <- min(length(ka), length(kb))
    expect_identical(
      interval_pairwise_precedes(ka[seq_len(n)], kb[seq_len(n)]),
      ivs::iv_pairwise_precedes(ia[seq_len(n)], ib[seq_len(n)]))
    expect_identical(
      interval_pairwise_follows(ka[seq_len(n)], kb[seq_len(n)]),
      ivs::iv_pairwise_follows(ia[seq_len(n)], ib[seq_len(n)]))
  }
})

test_that("Allen's relations agree with ivs, and exactly one holds for any pair", {
  skip_if_not_installed("ivs")
  for (seed in 1:6) {
    set.seed(100 + seed)
    a <- random_ends(50)
    b <- random_ends(50)
    ka <- as_kronel_ivl(a)
    kb <- as_kronel_ivl(b)
    ia <- as_ivs(a)
    ib <- as_ivs(b)
    for (type in allen_types) {
      expect_identical(interval_locate_relates(ka, kb, type = type),
                       ivs::iv_locate_relates(ia, ib, type = type),
                       info = type)
      expect_identical(interval_relates(ka, kb, type = type),
                       ivs::iv_relates(ia, ib, type = type), info = type)
      expect_identical(interval_count_relates(ka, kb, type = type),
                       ivs::iv_count_relates(ia, ib, type = type),
                       info = type)
      expect_identical(interval_pairwise_relates(ka, kb, type = type),
                       ivs::iv_pairwise_relates(ia, ib, type = type),
                       info = type)
    }
  }
  # Without ivs: the thirteen relations split every pair of intervals.
  set.seed(7)
  a <- random_ends(400)
  b <- random_ends(400)
  held <- vapply(allen_types, function(type) {
    interval_pairwise_relates(as_kronel_ivl(a), as_kronel_ivl(b), type = type)
  }, logical(400))
  complete <- !is.na(a$s) & !is.na(b$s)
  expect_true(all(rowSums(held[complete, ]) == 1L))
  expect_true(all(is.na(held[!complete, ])))
})

test_that("between and includes agree with ivs, missing dates included", {
  skip_if_not_installed("ivs")
  for (seed in 1:8) {
    set.seed(200 + seed)
    v <- sample(c(0:48, NA), sample(1:80, 1), replace = TRUE)
    b <- random_ends(sample(1:40, 1))
    kv <- ticks(v)
    kb <- as_kronel_ivl(b)
    ib <- as_ivs(b)
    expect_identical(interval_between(kv, kb), ivs::iv_between(v, ib))
    expect_identical(interval_between(kv, kb, missing = FALSE),
                     with_missing(ivs::iv_between(v, ib), is.na(v), FALSE))
    expect_identical(interval_locate_between(kv, kb),
                     ivs::iv_locate_between(v, ib))
    any_match <- ivs::iv_locate_between(v, ib, multiple = "any")
    any_match$haystack[is.na(v)] <- 0L
    expect_identical(interval_locate_between(kv, kb, multiple = "any",
                                             missing = 0L), any_match)
    expect_identical(interval_count_between(kv, kb),
                     ivs::iv_count_between(v, ib))
    expect_identical(interval_locate_includes(kb, kv),
                     ivs::iv_locate_includes(ib, v))
    expect_identical(interval_count_includes(kb, kv, missing = NA),
                     with_missing(ivs::iv_count_includes(ib, v), is.na(ib),
                                  NA_integer_))
    n <- min(length(v), length(kb))
    expect_identical(interval_pairwise_between(kv[seq_len(n)], kb[seq_len(n)]),
                     ivs::iv_pairwise_between(v[seq_len(n)], ib[seq_len(n)]))
    expect_identical(interval_pairwise_includes(kb[seq_len(n)], kv[seq_len(n)]),
                     ivs::iv_pairwise_includes(ib[seq_len(n)], v[seq_len(n)]))
  }
})

test_that("empty intervals match nothing and reversed ones count as missing", {
  skip_if_not_installed("ivs")
  for (seed in 1:10) {
    set.seed(300 + seed)
    a <- random_ends(40, odd = TRUE)
    b <- random_ends(40, odd = TRUE)
    ka <- as_kronel_ivl(a)
    kb <- as_kronel_ivl(b)
    # ivs sees the same intervals with the empty ones left out; positions
    # are mapped back to the kronel vectors.
    ne <- which(!is_empty_end(a))
    he <- which(!is_empty_end(b))
    ia <- as_ivs(a)
    ib <- as_ivs(b)
    for (type in overlap_types) {
      got <- interval_locate_overlaps(ka, kb, type = type)
      want <- ivs::iv_locate_overlaps(ia, ib, type = type)
      want$needles <- ne[want$needles]
      want$haystack <- he[want$haystack]
      expect_identical(got[got$needles %in% ne, ], want, ignore_attr = TRUE,
                       info = type)
      expect_true(all(is.na(got$haystack[!got$needles %in% ne])))
      detected <- interval_overlaps(ka, kb, type = type)
      expect_false(any(detected[-ne]))
      expect_identical(detected[ne], ivs::iv_overlaps(ia, ib, type = type))
    }
    # Dropping missing needles takes the sorted-range path, where empty and
    # reversed intervals sit among the sorted starts.
    got <- interval_locate_overlaps(ka, kb, missing = "drop")
    want <- ivs::iv_locate_overlaps(ia, ib, missing = "drop")
    want$needles <- ne[want$needles]
    want$haystack <- he[want$haystack]
    expect_identical(got[got$needles %in% ne, ], want, ignore_attr = TRUE)
    expect_true(all(is.na(got$haystack[!got$needles %in% ne])))
    v <- sample(c(0:48, NA), 30, replace = TRUE)
    got <- interval_count_between(ticks(v), kb)
    expect_identical(got, ivs::iv_count_between(v, ib))
  }
  # Pairwise: missing (or reversed) gives NA, otherwise empty gives FALSE.
  x <- ivl(c(5, 5, 5, 9, NA), c(5, 5, 5, 2, NA))
  y <- ivl(c(5, 1, 9, 1, 1), c(5, 9, 2, 9, 9))
  for (type in overlap_types) {
    expect_identical(interval_pairwise_overlaps(x, y, type = type),
                     c(FALSE, FALSE, NA, NA, NA), info = type)
  }
  expect_identical(interval_pairwise_between(ticks(c(5, 5)), ivl(5, c(5, 6))),
                   c(FALSE, TRUE))
  # The element-wise test kept from before never gives NA.
  expect_identical(interval_includes(ivl(c(1, NA, 9), c(6, NA, 2)), ticks(5)),
                   c(TRUE, FALSE, FALSE))
  expect_identical(interval_pairwise_includes(ivl(c(1, NA, 9), c(6, NA, 2)),
                                              ticks(5)),
                   c(TRUE, NA, NA))
})

test_that("missing needles follow `missing` in every form", {
  x <- ivl(c(1, NA, 9), c(4, NA, 7))   # the third is reversed
  y <- ivl(c(2, NA), c(3, NA))
  expect_identical(interval_overlaps(x, y), c(TRUE, TRUE, TRUE))
  expect_identical(interval_overlaps(x, y, missing = FALSE),
                   c(TRUE, FALSE, FALSE))
  expect_identical(interval_precedes(x, y), c(FALSE, FALSE, FALSE))
  expect_identical(interval_relates(x, y, type = "equals"),
                   c(FALSE, TRUE, TRUE))
  expect_identical(interval_relates(x, y, type = "contains"),
                   c(TRUE, FALSE, FALSE))
  expect_identical(interval_locate_overlaps(x, y, missing = "drop"),
                   data.frame(needles = 1L, haystack = 1L))
  expect_identical(interval_count_overlaps(x, y, missing = 9L), c(1L, 9L, 9L))
  expect_error(interval_overlaps(x, y, missing = "error"),
               "`needles[2]` is missing", fixed = TRUE,
               class = "kronel_error_missing_needle")
})

test_that('missing = "error" refuses every missing needle, as ivs does', {
  skip_if_not_installed("ivs")
  # The message of a refusal, or "none" when the call gives a result.
  refusal <- function(expr) {
    tryCatch({
      expr
      "none"
    }, error = function(e) sub("^.*\n", "", conditionMessage(e)))
  }
  # The position of the missing needle that refused the call, or NA.
  refused_at <- function(expr) {
    tryCatch({
      expr
      NA_integer_
    }, kronel_error_missing_needle = function(e) e$position)
  }
  ours <- list(
    overlaps = interval_overlaps, locate_overlaps = interval_locate_overlaps,
    count_overlaps = interval_count_overlaps,
    precedes = interval_precedes, locate_precedes = interval_locate_precedes,
    count_precedes = interval_count_precedes,
    follows = interval_follows, locate_follows = interval_locate_follows,
    count_follows = interval_count_follows)
  theirs <- list(
    overlaps = ivs::iv_overlaps, locate_overlaps = ivs::iv_locate_overlaps,
    count_overlaps = ivs::iv_count_overlaps,
    precedes = ivs::iv_precedes, locate_precedes = ivs::iv_locate_precedes,
    count_precedes = ivs::iv_count_precedes,
    follows = ivs::iv_follows, locate_follows = ivs::iv_locate_follows,
    count_follows = ivs::iv_count_follows)
  for (seed in 1:25) {
    set.seed(300 + seed)
    a <- random_ends(sample(1:30, 1))
    # One to three missing needles at random places among the others.
    na_at <- sample(length(a$s), min(length(a$s), sample(1:3, 1)))
    a$s[na_at] <- NA
    a$e[na_at] <- NA
    b <- random_ends(sample(1:30, 1))
    ka <- as_kronel_ivl(a)
    kb <- as_kronel_ivl(b)
    ia <- as_ivs(a)
    ib <- as_ivs(b)
    first <- which(is.na(ia))[1]
    for (form in names(ours)) {
      info <- paste("seed", seed, form)
      theirs_said <- refusal(theirs[[form]](ia, ib, missing = "error"))
      expect_match(theirs_said, "contains missing values", info = info)
      ours_said <- refused_at(ours[[form]](ka, kb, missing = "error"))
      expect_identical(ours_said, first, info = info)
    }
    dates <- ticks(sample(c(1:40, NA), length(a$s), replace = TRUE))
    dates[na_at] <- NA
    expect_error(interval_locate_between(dates, kb, missing = "error"),
                 class = "kronel_error_missing_needle")
    expect_error(interval_locate_includes(ka, ticks(1:5), missing = "error"),
                 class = "kronel_error_missing_needle")
    expect_error(interval_count_includes(ka, ticks(1:5), missing = "error"),
                 class = "kronel_error_missing_needle")
  }
  # Ties with other needles do not hide the missing one.
  x <- ivl(c(1, 5), c(3, 8))
  expect_identical(refused_at(interval_locate_overlaps(c(x, x[NA_integer_]), x,
                                                       missing = "error")), 3L)
  expect_identical(refused_at(interval_precedes(c(x, x[NA_integer_]), x,
                                                missing = "error")), 3L)
})

test_that("arguments are checked", {
  x <- ivl(1, 4)
  expect_error(interval_overlaps(x, x, type = "near"),
               '`type` must be one of "any", "equals"', fixed = TRUE)
  expect_error(interval_relates(x, x), "`type` must be given.", fixed = TRUE)
  expect_error(interval_locate_relates(x, x, type = "any"), "`type`")
  expect_error(interval_overlaps(ticks(1), x), "`needles` must be a kronel_interval")
  expect_error(interval_between(x, x), "`needles` must be a kronel vector")
  expect_error(interval_overlaps(x, x, missing = 1L), "`missing` must be")
  expect_error(interval_locate_overlaps(x, x, missing = "yes"), "`missing` must be")
  expect_error(interval_count_overlaps(x, x, no_match = "drop"), "`no_match` must be")
  expect_error(interval_locate_precedes(x, x, closest = NA), "`closest`")
  expect_error(interval_overlaps(x, x, "any"), "Unexpected")
  expect_error(interval_locate_overlaps(ivl(c(1, 9), c(4, 10)), x,
                                        no_match = "error"),
               "`needles[2]` does not have a match", fixed = TRUE,
               class = "kronel_error_no_match")
  expect_error(interval_locate_overlaps(ivl(c(1, 2), c(4, 5)), x,
                                        relationship = "one-to-one"),
               "Location 1 of `haystack`")
  expect_error(interval_pairwise_overlaps(ivl(1:3, 4:6), ivl(1:2, 4:5)),
               "Lengths of `x` (3) and `y` (2) must be equal, or 1.", fixed = TRUE)
  expect_identical(interval_pairwise_overlaps(x[0], x), logical())
  expect_identical(interval_locate_overlaps(x[0], x),
                   data.frame(needles = integer(), haystack = integer()))
})

test_that("counts and locations are checked once, naming the argument", {
  x <- ivl(c(1, 5, NA), c(3, 8, NA))
  bad <- list(Inf, -Inf, 1e300, 2.5, NaN, c(1L, 2L), "1", 3e9)
  for (v in bad) {
    info <- paste(format(v), collapse = " ")
    expect_error(interval_count_overlaps(x, x, missing = v),
                 "`missing` must be \"equals\", \"error\", a whole number from -2147483647 to 2147483647 or NA.",
                 fixed = TRUE, info = info)
    expect_error(interval_count_precedes(x, x, no_match = v),
                 "`no_match` must be \"error\", a whole number", fixed = TRUE,
                 info = info)
    expect_error(interval_locate_overlaps(x, x, missing = v),
                 "`missing` must be \"equals\", \"drop\", \"error\", a whole number",
                 fixed = TRUE, info = info)
    expect_error(interval_locate_between(ticks(1), x, no_match = v),
                 "`no_match` must be", info = info)
    expect_error(interval_locate_follows(x, x, remaining = v),
                 "`remaining` must be", info = info)
  }
  # The extremes of the range are taken as they are.
  big <- .Machine$integer.max
  expect_identical(interval_count_overlaps(x, x, missing = big, no_match = -big),
                   c(1L, 1L, big))
  expect_identical(interval_locate_precedes(x, x, missing = 2, no_match = -big)$haystack,
                   c(2L, -big, 2L))
})

test_that("interval_align() slices both sides by the located pairs", {
  needles <- ivl(c(1, 3, 10), c(5, 7, 12))
  haystack <- ivl(c(0, 4), c(2, 6))
  loc <- interval_locate_overlaps(needles, haystack)
  out <- interval_align(needles, haystack, locations = loc)
  expect_identical(out$needles, needles[c(1, 1, 2, 3)])
  expect_identical(out$haystack, haystack[c(1, 2, 2, NA)])
  expect_error(interval_align(needles, haystack, locations = list()),
               "`locations` must be a data frame")
})

test_that("dplyr's inequality joins on the two ends give the same pairs", {
  skip_if_not_installed("dplyr", "1.1.0")
  set.seed(9)
  a <- random_ends(60)
  b <- random_ends(40)
  ka <- as_kronel_ivl(a)
  kb <- as_kronel_ivl(b)
  complete <- function(k) which(!is.na(k))
  x <- data.frame(i = complete(ka))
  x$start <- interval_start(ka)[x$i]
  x$end <- interval_end(ka)[x$i]
  y <- data.frame(j = complete(kb))
  y$start2 <- interval_start(kb)[y$j]
  y$end2 <- interval_end(kb)[y$j]
  joined <- dplyr::inner_join(
    x, y, by = dplyr::join_by(overlaps(start, end, start2, end2, bounds = "[)")),
    relationship = "many-to-many")
  got <- interval_locate_overlaps(ka, kb, no_match = "drop", missing = "drop")
  got <- got[got$haystack %in% y$j, ]
  expect_identical(joined$i, got$needles)
  expect_identical(joined$j, got$haystack)

  dates <- data.frame(at = ticks(sample(0:50, 80, replace = TRUE)))
  joined <- dplyr::left_join(
    dates, y, by = dplyr::join_by(between(at, start2, end2, bounds = "[)")),
    relationship = "many-to-many")
  got <- interval_locate_between(dates$at, kb[y$j])
  expect_identical(y$j[got$haystack], joined$j)
})

test_that("the sorted-range path for any overlap, between and includes agrees with ivs", {
  skip_if_not_installed("ivs")
  # Missing intervals on one side only, or none: the cases that skip the
  # general engine; larger vectors, since the ranges are found by search.
  for (seed in 1:6) {
    set.seed(1100 + seed)
    a <- random_ends(800, grid = 400L)
    b <- random_ends(700, grid = 400L)
    if (seed %% 2 == 0) b <- lapply(b, function(v) v[!is.na(v)])
    if (seed %% 3 == 0) a <- lapply(a, function(v) v[!is.na(v)])
    ka <- as_kronel_ivl(a)
    kb <- as_kronel_ivl(b)
    ia <- as_ivs(a)
    ib <- as_ivs(b)
    for (no_match in list(NA_integer_, "drop", 0L)) {
      # A location for missing needles: ivs's pairs with theirs put in.
      want <- ivs::iv_locate_overlaps(ia, ib, no_match = no_match,
                                      missing = "drop")
      gone <- which(is.na(ia))
      want <- rbind(want, data.frame(needles = gone,
                                     haystack = rep(-3L, length(gone))))
      want <- want[order(want$needles), ]
      rownames(want) <- NULL
      expect_identical(
        interval_locate_overlaps(ka, kb, no_match = no_match, missing = -3L),
        want)
    }
    expect_identical(interval_locate_overlaps(ka, kb, missing = "drop"),
                     ivs::iv_locate_overlaps(ia, ib, missing = "drop"))
    expect_identical(interval_count_overlaps(ka, kb),
                     ivs::iv_count_overlaps(ia, ib))
    expect_identical(interval_overlaps(ka, kb), ivs::iv_overlaps(ia, ib))
    v <- sample(c(0:420, NA), 900, replace = TRUE)
    expect_identical(interval_locate_between(ticks(v), kb, missing = "drop"),
                     ivs::iv_locate_between(v, ib, missing = "drop"))
    expect_identical(interval_locate_includes(kb, ticks(v[!is.na(v)])),
                     ivs::iv_locate_includes(ib, v[!is.na(v)]))
    expect_identical(interval_count_between(ticks(v), kb),
                     ivs::iv_count_between(v, ib))
    expect_identical(interval_count_includes(kb, ticks(v)),
                     ivs::iv_count_includes(ib, v))
  }
  expect_error(interval_locate_between(ticks(c(1, 99)), ivl(0, 5),
                                       no_match = "error"),
               "`needles[2]` does not have a match", fixed = TRUE)
  expect_error(interval_count_between(ticks(c(1, NA)), ivl(0, 5),
                                      missing = "error"),
               "`needles[2]` is missing", fixed = TRUE)
})
