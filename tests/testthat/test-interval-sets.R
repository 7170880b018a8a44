# Set operations, span and diff: compared with ivs over seeded random
# intervals, and with the grid points each side covers.

test_that("set operations agree with ivs, missing intervals included", {
  skip_if_not_installed("ivs")
  for (seed in 1:20) {
    set.seed(700 + seed)
    a <- random_ends(sample(0:40, 1))
    b <- random_ends(sample(0:40, 1))
    ka <- as_kronel_ivl(a)
    kb <- as_kronel_ivl(b)
    ia <- as_ivs(a)
    ib <- as_ivs(b)
    expect_identical(to_ivs(interval_set_union(ka, kb)), ivs::iv_set_union(ia, ib))
    expect_identical(to_ivs(interval_set_intersect(ka, kb)),
                     ivs::iv_set_intersect(ia, ib))
    expect_identical(to_ivs(interval_set_difference(ka, kb)),
                     ivs::iv_set_difference(ia, ib))
    expect_identical(to_ivs(interval_set_symmetric_difference(ka, kb)),
                     ivs::iv_set_symmetric_difference(ia, ib))
    expect_identical(to_ivs(interval_set_complement(ka)),
                     ivs::iv_set_complement(ia))
    expect_identical(to_ivs(interval_set_complement(ka, lower = ticks(10),
                                                    upper = ticks(30))),
                     ivs::iv_set_complement(ia, lower = 10L, upper = 30L))
    expect_identical(to_ivs(interval_span(ka, missing = "drop")),
                     ivs::iv_span(ia, missing = "drop"))
    expect_identical(to_ivs(interval_span(ka)), ivs::iv_span(ia))
  }
})

test_that("set operations hold the right dates, with empty and reversed intervals", {
  for (seed in 1:20) {
    set.seed(800 + seed)
    ka <- as_kronel_ivl(random_ends(sample(1:40, 1), odd = TRUE))
    kb <- as_kronel_ivl(random_ends(sample(1:40, 1), odd = TRUE))
    pa <- covered(ka)
    pb <- covered(kb)
    expect_identical(covered(interval_set_union(ka, kb)), sort(union(pa, pb)))
    expect_identical(covered(interval_set_intersect(ka, kb)),
                     sort(intersect(pa, pb)))
    expect_identical(covered(interval_set_difference(ka, kb)),
                     sort(setdiff(pa, pb)))
    expect_identical(covered(interval_set_symmetric_difference(ka, kb)),
                     sort(c(setdiff(pa, pb), setdiff(pb, pa))))
    expect_identical(covered(interval_set_complement(ka, lower = ticks(-5),
                                                         upper = ticks(60))),
                     setdiff(-5:59, pa))
    # Results never hold an empty or reversed interval, and a missing one
    # only at the end.
    u <- interval_set_union(ka, kb)
    done <- !is.na(u)
    expect_false(any(interval_is_collapsed(u[done])))
    expect_true(all(done[seq_len(sum(done))]))
  }
})

test_that("pairwise set operations agree with ivs and refuse what it refuses", {
  skip_if_not_installed("ivs")
  ops <- c("set_union", "set_intersect", "set_difference",
           "set_symmetric_difference", "set_complement", "span")
  set.seed(900)
  a <- random_ends(120, grid = 10L)
  b <- random_ends(120, grid = 10L)
  for (op in ops) {
    kf <- getExportedValue("kronel", paste0("interval_pairwise_", op))
    vf <- getExportedValue("ivs", paste0("iv_pairwise_", op))
    # Element by element, as one refusal stops ivs's whole call: the result,
    # or the message of the refusal (for ivs, its first line).
    ours <- each_of(seq_along(a$s), function(i) {
      tryCatch(to_ivs(kf(ivl(a$s[i], a$e[i]), ivl(b$s[i], b$e[i]))),
               error = function(e) conditionMessage(e))
    })
    theirs <- each_of(seq_along(a$s), function(i) {
      tryCatch(vf(as_ivs(lapply(a, `[`, i)), as_ivs(lapply(b, `[`, i))),
               error = function(e) {
                 gsub("\n.*", "", sub("iv_pairwise_span", "interval_pairwise_span",
                                      conditionMessage(e)))
               })
    })
    refused <- vapply(theirs, is.character, NA)
    expect_identical(ours[!refused], theirs[!refused], info = op)
    # kronel's refusal says what ivs says, and more.
    said <- Map(function(o, t) if (is.character(o) && grepl(t, o, fixed = TRUE)) t else o,
                ours[refused], theirs[refused])
    expect_identical(said, theirs[refused], info = op)
  }
  # Whole vectors at once, with the position of the first refusal.
  x <- ivl(c(1, 1, 1), c(3, 3, 3))
  y <- ivl(c(2, 5, 7), c(4, 6, 8))
  expect_error(interval_pairwise_set_union(x, y), "`x[2]` and `y[2]` have a gap between them", fixed = TRUE)
  expect_identical(format(interval_pairwise_span(x, y)),
                   format(ivl(1, c(4, 6, 8))))
})

test_that("pairwise set operations treat an empty interval as the empty set", {
  x <- ivl(c(1, 5, NA, 9), c(3, 5, NA, 2))
  e <- ivl(4, 4)
  expect_identical(format(interval_pairwise_set_union(x, e)),
                   format(ivl(c(1, 5, NA, NA), c(3, 5, NA, NA))))
  expect_identical(format(interval_pairwise_set_difference(x[1], e)), format(x[1]))
  expect_identical(format(interval_pairwise_span(e, x[1])), format(x[1]))
  expect_error(interval_pairwise_set_intersect(x[1], e), "non-overlapping")
  expect_error(interval_pairwise_set_difference(e, x[1]), "empty interval")
  expect_identical(format(interval_pairwise_set_symmetric_difference(e, x[1])),
                   format(x[1]))
})

test_that("span follows `missing` and `empty`", {
  x <- ivl(c(1, NA, 7, 4), c(3, NA, 9, 4))
  other <- ivl(0, 1)
  expect_true(is.na(interval_span(x)))
  expect_identical(format(interval_span(x, missing = "drop")), format(ivl(1, 9)))
  expect_identical(interval_span(x, missing = other), other)
  expect_error(interval_span(x, missing = "error"), "`x` can't contain missing values.")
  expect_true(is.na(interval_span(x[0])))
  expect_identical(interval_span(x[4], empty = other), other)
  expect_error(interval_span(x[0], empty = "error"), "`x` can't be empty.")
  expect_error(interval_span(x, missing = "keep"), "`missing` must be")
  expect_error(interval_set_complement(x, lower = ticks(c(1, 2))),
               "`lower` must be a single date")
})

test_that("interval_diff() agrees with ivs and refuses unsorted dates", {
  skip_if_not_installed("ivs")
  set.seed(1000)
  for (n in c(0, 1, 2, 50)) {
    v <- sort(sample(1:200, n))
    v[stats::runif(n) < 0.2] <- NA
    expect_identical(to_ivs(interval_diff(ticks(v))),
                     ivs::iv_diff(as.integer(v)))
  }
  expect_error(interval_diff(ticks(c(1, NA, 0))),
               "not in strictly increasing order at location 3", fixed = TRUE)
  expect_error(interval_diff(ticks(c(1, 1))), "strictly increasing")
  # Stored integers out of range are missing; nothing overflows or warns.
  forged <- kronel:::new_kronel(c(-.Machine$integer.max, tick0,
                                  .Machine$integer.max))
  expect_no_warning(out <- interval_diff(forged))
  expect_identical(is.na(out), c(TRUE, TRUE))
})
