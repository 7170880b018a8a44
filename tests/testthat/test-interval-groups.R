# Groups, splits and containers: compared with ivs over seeded random
# intervals, and with the dates each interval covers on the grid.

test_that("groups, splits and containers agree with ivs in every form", {
  skip_if_not_installed("ivs")
  for (seed in 1:15) {
    set.seed(400 + seed)
    p <- random_ends(sample(0:60, 1))
    k <- as_kronel_ivl(p)
    i <- as_ivs(p)
    for (abutting in c(TRUE, FALSE)) {
      expect_identical(to_ivs(interval_groups(k, abutting = abutting)),
                       ivs::iv_groups(i, abutting = abutting))
      expect_identical(to_ivs(interval_identify_group(k, abutting = abutting)),
                       ivs::iv_identify_group(i, abutting = abutting))
      got <- interval_locate_groups(k, abutting = abutting)
      want <- ivs::iv_locate_groups(i, abutting = abutting)
      expect_identical(to_ivs(got$key), want$key)
      expect_identical(as.list(got$loc), as.list(want$loc))
    }
    on <- sample(c(0:50, NA), 3)
    for (cut in list(NULL, on)) {
      kon <- if (is.null(cut)) NULL else ticks(cut)
      expect_identical(to_ivs(interval_splits(k, on = kon)),
                       ivs::iv_splits(i, on = cut))
      got <- interval_locate_splits(k, on = kon)
      want <- ivs::iv_locate_splits(i, on = cut)
      expect_identical(to_ivs(got$key), want$key)
      expect_identical(as.list(got$loc), as.list(want$loc))
      expect_identical(lapply(interval_identify_splits(k, on = kon), to_ivs),
                       as.list(ivs::iv_identify_splits(i, on = cut)))
    }
    expect_identical(to_ivs(interval_containers(k)), ivs::iv_containers(i))
    got <- interval_locate_containers(k)
    want <- ivs::iv_locate_containers(i)
    expect_identical(to_ivs(got$key), want$key)
    expect_identical(as.list(got$loc), as.list(want$loc))
    expect_identical(lapply(interval_identify_containers(k), to_ivs),
                     as.list(ivs::iv_identify_containers(i)))
  }
})

test_that("groups and splits cover exactly the dates of the intervals", {
  for (seed in 1:20) {
    set.seed(500 + seed)
    k <- as_kronel_ivl(random_ends(sample(1:80, 1), odd = TRUE))
    g <- interval_groups(k)
    expect_identical(covered(g), covered(k))
    expect_identical(covered(interval_splits(k)), covered(k))
    # Minimal: sorted, and each group ends before the next starts.
    gs <- vctrs::vec_data(interval_start(g))
    ge <- vctrs::vec_data(interval_end(g))
    done <- !is.na(gs)
    expect_true(all(gs[done] < ge[done]))
    expect_true(all(utils::tail(gs[done], -1) > utils::head(ge[done], -1)))
    # Every non-empty interval lies in the group it is given.
    id <- interval_identify_group(k)
    usable <- interval_is_proper(k) & !interval_is_collapsed(k)
    expect_true(all(interval_pairwise_overlaps(k, id, type = "within")[usable]))
  }
})

test_that("empty intervals belong to nothing and reversed ones are missing", {
  skip_if_not_installed("ivs")
  for (seed in 1:10) {
    set.seed(600 + seed)
    p <- random_ends(50, odd = TRUE)
    k <- as_kronel_ivl(p)
    i <- as_ivs(p)
    keep <- which(!is_empty_end(p))
    expect_identical(to_ivs(interval_groups(k)), ivs::iv_groups(i))
    expect_identical(to_ivs(interval_splits(k)), ivs::iv_splits(i))
    expect_identical(to_ivs(interval_containers(k)), ivs::iv_containers(i))
    got <- interval_locate_groups(k)
    want <- ivs::iv_locate_groups(i)
    expect_identical(as.list(got$loc), lapply(want$loc, function(l) keep[l]))
    id <- interval_identify_group(k)
    expect_true(all(is.na(id[-keep])))
    expect_identical(to_ivs(id[keep]), ivs::iv_identify_group(i))
    held <- interval_identify_containers(k)
    expect_identical(as.list(held[keep]),
                     as.list(interval_identify_containers(k[keep])))
    expect_true(all(lengths(held[-keep]) == 0L))
    expect_identical(lengths(interval_identify_splits(k))[-keep],
                     integer(length(p$s) - length(keep)))
  }
  x <- ivl(c(5, 1, 9), c(5, 3, 4))   # empty, ordinary, reversed
  expect_identical(format(interval_groups(x)), c(format(x[2]), NA))
  expect_identical(format(interval_identify_group(x)), c(NA, format(x[2]), NA))
  expect_identical(as.list(interval_locate_groups(x)$loc), list(2L, 3L))
})

test_that("a vector with no usable interval has no groups, splits or containers", {
  for (x in list(ivl(integer(), integer()), ivl(c(4, 4), c(4, 4)))) {
    expect_length(interval_groups(x), 0L)
    expect_length(interval_splits(x), 0L)
    expect_length(interval_containers(x), 0L)
    expect_identical(nrow(interval_locate_groups(x)), 0L)
    expect_identical(nrow(interval_locate_splits(x)), 0L)
  }
})

test_that("an interval in several containers is refused by name", {
  x <- ivl(c(1, 2, 0), c(5, 3, 3))
  expect_error(interval_identify_container(x),
               "`x[2]` falls within multiple containers", fixed = TRUE)
  expect_error(interval_groups(x, abutting = NA), "`abutting` must be TRUE or FALSE.")
  expect_error(interval_splits(x, on = 3), "`on` must be a kronel vector.")
  expect_error(interval_groups(ticks(1)), "`x` must be a kronel_interval vector.")
})
