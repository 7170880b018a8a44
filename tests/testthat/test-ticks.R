# Values stored behind the methods' backs: out of range, as doubles, or
# handed back by data.table.

stored_kronel <- kronel:::new_kronel
stored_spanel <- kronel:::new_spanel

test_that("values stored out of range are NA in every operation", {
  k2024 <- 2024L * 534360L
  x <- stored_kronel(c(max_k + 1L, k2024, min_k - 5L, NA, min_k, -2147483647L))
  valid <- c(FALSE, TRUE, FALSE, FALSE, TRUE, FALSE)
  expect_identical(is.na(x), !valid)
  expect_true(anyNA(x))
  expect_identical(is.na(format(x)), !valid)
  expect_identical(x == x, ifelse(valid, TRUE, NA))
  expect_identical(x > stored_kronel(min_k), ifelse(valid, c(NA, TRUE, NA, NA, FALSE, NA), NA))
  expect_identical(raw_data(sort(x)), c(min_k, k2024))
  expect_identical(order(x), c(5L, 2L, 1L, 3L, 4L, 6L))
  expect_identical(raw_data(unique(x)), c(max_k + 1L, k2024, min_k))
  expect_identical(is.na(x + spanel(0)), !valid)
  expect_identical(is.na(x - stored_kronel(k2024)), !valid)
  expect_identical(raw_data(mean(x, na.rm = TRUE)), as.integer((k2024 + min_k) / 2))
  expect_identical(raw_data(max(x, na.rm = TRUE)), k2024)
  expect_identical(decimal_year(x), ifelse(valid, raw_data(x) / 534360, NA))
  expect_identical(is.na(as.Date(x)), !valid)

  # A sum of durations beyond 2000 years is missing, not large.
  s <- stored_spanel(c(3000L * 534360L, 1999L * 534360L, -max_s - 1L))
  expect_identical(s > spanel(1999), c(NA, FALSE, NA))
  expect_identical(sort(s), spanel(1999))
  expect_identical(is.na(s), c(TRUE, FALSE, TRUE))
  expect_identical(max(s, na.rm = TRUE), spanel(1999))
  expect_identical(as.double(s), c(NA, 1999, NA))
  expect_identical(is.na(s + spanel(0)), c(TRUE, FALSE, TRUE))
  expect_identical(format(s), c(NA, "1999", NA))
})

test_that("values stored as doubles read as the nearest tick", {
  k2024 <- 2024 * 534360
  x <- stored_kronel(c(k2024 + 0.4, k2024 + 1461.6, 1e12, NaN, Inf, NA, min_k - 0.4))
  ticks <- c(k2024, k2024 + 1462, NA, NA, NA, NA, min_k)
  same <- stored_kronel(as.integer(ticks))
  expect_identical(format(x), format(same))
  expect_output(print(x), "2024-01-02.0014", fixed = TRUE)
  expect_identical(is.na(x), is.na(ticks))
  expect_identical(as.Date(x), as.Date(same))
  expect_identical(as.POSIXct(x, tz = "UTC"), as.POSIXct(same, tz = "UTC"))
  expect_identical(decimal_year(x), decimal_year(same))
  expect_identical(x == same, same == same)
  expect_identical(x + spanel(1), same + spanel(1))
  expect_identical(mean(x, na.rm = TRUE), mean(same, na.rm = TRUE))
  expect_identical(get_year(x), get_year(same))

  s <- stored_spanel(c(1.4, 534360.5, 534361.5, 3e9, NaN))
  expect_identical(raw_data(s + spanel(0)), c(1L, 534360L, 534362L, NA, NA))
  expect_identical(format(s), c("0.000002", "1", "1.000004", NA, NA))
  expect_identical(as.double(s), c(1, 534360, 534362, NA, NA) / 534360)
  expect_identical(is.na(s), c(FALSE, FALSE, FALSE, TRUE, TRUE))
})

test_that("data.table's grouped fast path hands back values that work", {
  skip_if_not_installed("data.table")
  dt <- data.table::data.table(
    g = c(1, 1, 2, 2, 2),
    when = as_kronel(c("2024-01-01", "2024-01-02.5", "2020-01-01", "2020-03-01", NA)),
    dur = spanel(c(1, 2.5, 1500, 1500, 0))
  )
  # Evaluated where data.table knows itself called (as in a user's session).
  by_group <- eval(quote(
    dt[, list(m = mean(when), md = median(when, na.rm = TRUE), s = sum(dur)), by = g]
  ), list(dt = dt), globalenv())
  expect_type(vctrs::vec_data(by_group$m), "double")
  expect_identical(format(by_group$m),
                   format(c(mean(dt$when[1:2]), mean(dt$when[3:5]))))
  expect_identical(format(by_group$md),
                   format(c(median(dt$when[1:2]), median(dt$when[3:5], na.rm = TRUE))))
  expect_identical(format(by_group$s), c("3.5", NA))
  expect_identical(by_group$s > spanel(1999), c(FALSE, NA))
  expect_output(print(by_group), "2024-01-01.75", fixed = TRUE)
})

# A value stored outside the valid range, as tools that bypass the class's
# methods can leave it, is missing in every verb: each verb gives for it
# exactly what it gives for NA in the same place.

forge <- function(v, cls) structure(v, class = c(cls, "vctrs_vctr"))

# An interval as the package packs it but with `end` in place of its end,
# whatever that is. Packing XORs each end into its half of the double, the
# end's half being the first four bytes in little-endian order.
with_end <- function(x, end) {
  bytes <- writeBin(unclass(x), raw(), endian = "little")
  half <- readBin(bytes[1:4], "integer", endian = "little")
  old <- raw_data(interval_end(x))
  bytes[1:4] <- writeBin(bitwXor(bitwXor(half, old), end), raw(),
                         endian = "little")
  kronel:::new_kronel_interval(readBin(bytes, "double", endian = "little"))
}

# Results as values: dates and durations by their ticks, intervals by their
# ends, so that a forged value that a verb passes through (as sort() does)
# compares as the NA it stands for. Errors and warnings are outcomes too.
as_values <- function(x) {
  if (inherits(x, c("kronel", "spanel"))) {
    return(list(class(x), kronel_ticks(x)))
  }
  if (inherits(x, "kronel_interval")) {
    return(list(class(x), names(x), as_values(interval_start(x)),
                as_values(interval_end(x))))
  }
  if (is.list(x)) {
    return(lapply(x, as_values))
  }
  # The comparison takes NaN for NA; what stands for NA must be NA.
  if (is.double(x) && anyNA(x)) {
    return(list(x, nan = is.nan(x)))
  }
  x
}

outcome <- function(f, x) {
  tryCatch(as_values(f(x)),
           error = function(e) paste("error:", conditionMessage(e)),
           warning = function(w) paste("warning:", conditionMessage(w)))
}

# Every verb on `valid` with `bad` stored at `at`, against the same with NA
# there, in integer and in double storage.
expect_missing_everywhere <- function(verbs, valid, at, bad, cls, info) {
  for (storage in names(bad)) {
    as_storage <- if (storage == "integer") as.integer else as.double
    forged <- as_storage(valid)
    forged[at] <- bad[[storage]]
    na <- as_storage(valid)
    na[at] <- NA
    for (verb in names(verbs)) {
      expect_identical(outcome(verbs[[verb]], forge(forged, cls)),
                       outcome(verbs[[verb]], forge(na, cls)),
                       info = paste(info, storage, verb))
    }
  }
}

test_that("dates stored out of range are NA in every verb", {
  set.seed(41)
  haystack <- as_kronel_ivl(random_ends(12L, odd = TRUE))
  ref <- ticks(sample(0:44, 20L, replace = TRUE))
  ref[3] <- NA
  verbs <- list(
    is.na = is.na, format = format, as.character = as.character,
    layout = function(x) format(x, "%Y-%m-%d %H:%M %u %j"),
    year = get_year, wday = get_wday, hour = get_hour, quarter = get_quarter,
    iso_week = get_iso_week, days_in_month = get_days_in_month,
    leap = is_leap_year, decimal_year = decimal_year, as.Date = as.Date,
    posixct = function(x) as.POSIXct(x, tz = "America/New_York"),
    ticks = kronel_ticks,
    equal = function(x) x == ref, less = function(x) x < ref,
    difference = function(x) x - ref, moved = function(x) x + spanel(0.001),
    sort = function(x) sort(x, na.last = TRUE), order = order,
    unique = unique, duplicated = duplicated, rank = rank,
    match = function(x) match(x, ref), matched = function(x) match(ref, x),
    in_ref = function(x) x %in% ref, table = function(x) table(x),
    range = function(x) range(x, na.rm = TRUE), min = min,
    mean = function(x) mean(x, na.rm = TRUE),
    median = function(x) median(x, na.rm = TRUE),
    quantile = function(x) quantile(x, na.rm = TRUE), summary = summary,
    floor_month = function(x) kronel_floor(x, "month"),
    ceiling_hour = function(x) kronel_ceiling(x, "hour"),
    round_week = function(x) kronel_round(x, "week"),
    add_month = function(x) kronel_add(x, 1, "month"),
    add_minute = function(x) kronel_add(x, 90, "minute"),
    count_days = function(x) kronel_count_between(x, ref, "day"),
    interval_to = function(x) kronel_interval(x, ref),
    includes = function(x) interval_includes(haystack[1:4], x),
    between = function(x) interval_between(x, haystack),
    between_missing = function(x) interval_between(x, haystack, missing = NA),
    locate_between = function(x) interval_locate_between(x, haystack),
    locate_between_drop = function(x) {
      interval_locate_between(x, haystack, missing = "drop")
    },
    needles_missing = function(x) {
      interval_locate_between(x, haystack, missing = "error")
    },
    count_between = function(x) interval_count_between(x, haystack),
    pairwise_between = function(x) interval_pairwise_between(x, ref_ivl(x)),
    locate_includes = function(x) interval_locate_includes(haystack, x),
    count_includes = function(x) interval_count_includes(haystack, x),
    pairwise_includes = function(x) interval_pairwise_includes(ref_ivl(x), x),
    splits_on = function(x) interval_splits(haystack, on = x),
    lower = function(x) interval_set_complement(haystack, lower = x[2]),
    upper = function(x) interval_set_complement(haystack, upper = x[2]),
    diff = interval_diff
  )
  ref_ivl <- function(x) rep_len(haystack, length(x))
  bad <- list(
    integer = c(max_k + 1L, min_k - 1L, 5L, -.Machine$integer.max,
                .Machine$integer.max),
    double = c(max_k + 1, -1e12, Inf, -Inf, NaN)
  )
  for (seed in 1:6) {
    set.seed(seed)
    valid <- tick0 + sample(0:44, 20L, replace = TRUE)
    valid[sample(20L, 2L)] <- NA
    at <- c(2L, sample(3:20, 3L))
    picked <- lapply(bad, function(b) sample(b, 4L, replace = TRUE))
    expect_missing_everywhere(verbs, valid, at, picked, "kronel",
                              paste("seed", seed))
    # Strictly increasing but for the missing values, for interval_diff().
    expect_missing_everywhere(verbs["diff"], tick0 + 1:20, at, picked,
                              "kronel", paste("seed", seed, "increasing"))
  }
})

test_that("durations stored out of range are NA in every verb", {
  ref <- kronel:::new_spanel(c(3L, -534360L, NA, 0L, 1464L, 7L))
  verbs <- list(
    is.na = is.na, format = format, as.double = as.double,
    ticks = kronel_ticks, equal = function(x) x == ref,
    less = function(x) x < ref, sum_ref = function(x) x + ref,
    from_date = function(x) kronel(2000, 1, 1) + x,
    times = function(x) x * 2, ratio = function(x) x / ref,
    negated = function(x) -x, sum = function(x) sum(x, na.rm = TRUE),
    cumsum = cumsum, abs = abs, sort = function(x) sort(x, na.last = TRUE),
    unique = unique, match = function(x) match(x, ref),
    in_ref = function(x) x %in% ref, table = function(x) table(x),
    max = function(x) max(x, na.rm = TRUE),
    mean = function(x) mean(x, na.rm = TRUE), var = function(x) {
      var(x, na.rm = TRUE)
    },
    label = function(x) kronel:::spanel_label_text(x)
  )
  bad <- list(integer = c(max_s + 1L, -max_s - 1L, -.Machine$integer.max),
              double = c(1e12, -Inf, NaN))
  valid <- c(100L, 534360L, -5000L, NA, 1464L, 7L)
  for (i in seq_along(bad$integer)) {
    expect_missing_everywhere(verbs, valid, c(2L, 5L),
                              lapply(bad, `[`, i), "spanel", paste("bad", i))
  }
})

test_that("intervals with an end stored out of range are NA in every verb", {
  set.seed(43)
  other <- as_kronel_ivl(random_ends(15L, odd = TRUE))
  verbs <- list(
    is.na = is.na, format = format, start = interval_start,
    duration = interval_duration, proper = interval_is_proper,
    includes = function(x) interval_includes(x, ticks(c(1:14, NA))),
    overlaps = function(x) interval_overlaps(x, other),
    locate = function(x) interval_locate_overlaps(x, other),
    count = function(x) interval_count_precedes(x, other),
    pairwise = function(x) interval_pairwise_overlaps(x, other),
    relates = function(x) {
      interval_locate_relates(x, other, type = "starts")
    },
    union = interval_set_union, groups = interval_groups,
    splits = interval_splits, containers = interval_containers,
    span = function(x) interval_span(x, missing = "drop"),
    intersect = function(x) interval_pairwise_set_intersect(x, other),
    sort = function(x) sort(x, na.last = TRUE), unique = unique,
    equal = function(x) x == other
  )
  for (seed in 1:4) {
    set.seed(seed)
    x <- as_kronel_ivl(random_ends(15L, odd = TRUE))
    at <- sample(15L, 3L)
    forged <- x
    for (i in at) {
      forged[i] <- with_end(ivl(seed, seed + 3L),
                            sample(c(max_k + 1L, min_k - 1L, 5L), 1L))
    }
    na <- x
    na[at] <- NA
    expect_true(all(is.na(forged[at])))
    for (verb in names(verbs)) {
      expect_identical(outcome(verbs[[verb]], forged),
                       outcome(verbs[[verb]], na),
                       info = paste("seed", seed, verb))
    }
  }
})
