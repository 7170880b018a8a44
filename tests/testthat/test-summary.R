# Statistics of dates and durations, checked against base R on the raw ticks:
# results are whole ticks (nearest, ties to even), NA where a total leaves
# the range, and NA handling as in base R.

new_k <- function(t) kronel:::new_kronel(as.integer(t))
new_s <- function(t) kronel:::new_spanel(as.integer(t))

random_spanels <- function(n) {
  new_s(c(-max_s, max_s, 0L, sample(-max_s:max_s, n - 3L)))
}

test_that("mean() is the mean of the ticks to the nearest tick, ties to even", {
  set.seed(301)
  for (n in c(1L, 2L, 999L, 5000L)) {
    x <- random_kronels(max(n, 2L))[seq_len(n)]
    expect_identical(raw_data(mean(x)), as.integer(round(mean(raw_data(x)))))
    s <- random_spanels(max(n, 3L))[seq_len(n)]
    expect_identical(raw_data(mean(s)), as.integer(round(mean(raw_data(s)))))
  }
  # Halves go to the even tick, either way and for negative durations too.
  cases <- list(
    list(c(min_k, min_k + 1L), min_k), list(c(min_k + 1L, min_k + 2L), min_k + 2L),
    list(c(max_k - 1L, max_k), max_k), list(c(min_k, min_k, min_k + 1L), min_k),
    list(c(min_k, min_k + 1L, min_k + 1L), min_k + 1L)
  )
  for (case in cases) {
    expect_identical(raw_data(mean(new_k(case[[1]]))), case[[2]])
  }
  expect_identical(raw_data(mean(new_s(c(-3L, -2L)))), -2L)
  expect_identical(raw_data(mean(new_s(c(-2L, -1L)))), -2L)
  expect_identical(raw_data(mean(new_s(c(-max_s, max_s, 1L)))), 0L)
})

test_that("mean() stays exact where a sum of ten million dates is not", {
  # The mean is a + 0.5 + 1e-7 ticks: a double holding it rounds to a + 0.5,
  # and a naive mean then rounds down to the even tick.
  a <- 1603000000L
  t <- rep(c(a, a + 1L), 5e6)
  t[1] <- a + 1L
  expect_identical(raw_data(mean(new_k(t))), a + 1L)
  expect_identical(raw_data(mean(new_s(t - 534360000L))), a + 1L - 534360000L)
})

test_that("mean() honours na.rm and trim as base R does", {
  set.seed(302)
  x <- random_kronels(2000)
  x[sample(2000, 100)] <- NA
  t <- as.double(raw_data(x))
  expect_identical(raw_data(mean(x)), NA_integer_)
  expect_identical(raw_data(mean(x, na.rm = TRUE)), as.integer(round(mean(t, na.rm = TRUE))))
  for (trim in c(0.1, 0.25, 0.5, 0.7, -1)) {
    expect_identical(raw_data(mean(x, trim = trim, na.rm = TRUE)),
                     as.integer(round(mean(t, trim = trim, na.rm = TRUE))),
                     info = trim)
  }
  expect_identical(raw_data(mean(x, trim = 0.1)), NA_integer_)
  expect_identical(raw_data(mean(x[0])), NA_integer_)
  expect_identical(raw_data(mean(x[is.na(x)], na.rm = TRUE)), NA_integer_)
  expect_error(mean(x, na.rm = NA), "`na.rm` must be TRUE or FALSE.", fixed = TRUE)
  expect_error(mean(x, trim = "a"), "`trim` must be a single number.", fixed = TRUE)
  expect_error(mean(x, 0, FALSE, 1), "Unexpected unnamed argument in `...`.", fixed = TRUE)
})

test_that("median() is the middle tick, or the midpoint of the two, ties to even", {
  set.seed(303)
  for (n in c(1L, 2L, 1000L, 1001L)) {
    x <- random_kronels(max(n, 2L))[seq_len(n)]
    expect_identical(raw_data(median(x)), as.integer(round(median(as.double(raw_data(x))))))
    s <- random_spanels(max(n, 3L))[seq_len(n)]
    expect_identical(raw_data(median(s)), as.integer(round(median(as.double(raw_data(s))))))
  }
  expect_identical(raw_data(median(new_k(c(min_k + 3L, min_k, min_k + 4L, min_k + 1L)))), min_k + 2L)
  expect_identical(raw_data(median(new_k(c(min_k + 1L, min_k + 2L)))), min_k + 2L)
  expect_identical(raw_data(median(new_s(c(-1L, -2L)))), -2L)
  y <- new_k(c(min_k, NA, max_k))
  expect_identical(raw_data(median(y)), NA_integer_)
  expect_identical(raw_data(median(y, na.rm = TRUE)), 1068720000L)
  expect_identical(raw_data(median(y[0])), NA_integer_)
})

test_that("quantile() gives dates and durations of every type", {
  set.seed(304)
  x <- random_kronels(1500)
  s <- random_spanels(1500)
  probs <- c(0, 0.1, 0.25, 1 / 3, 0.5, 0.9, 1)
  for (type in 1:9) {
    for (v in list(x, s)) {
      expected <- round(quantile(as.double(raw_data(v)), probs, type = type))
      q <- quantile(v, probs, type = type)
      expect_identical(class(q), class(v))
      expect_identical(raw_data(q), setNames(as.integer(expected), names(expected)),
                       info = type)
    }
  }
  # Types 1 and 3 give observed values; the ends are the extremes.
  expect_true(all(raw_data(quantile(x, runif(500), type = 1)) %in% raw_data(x)))
  expect_true(all(raw_data(quantile(x, runif(500), type = 3)) %in% raw_data(x)))
  expect_identical(unname(quantile(x, c(0, 0.5, 1))), c(min(x), median(x), max(x)))
  expect_identical(names(quantile(x)), c("0%", "25%", "50%", "75%", "100%"))
  expect_null(names(quantile(x, names = FALSE)))
  # Interpolation rounds to the nearest tick, ties to even.
  expect_identical(raw_data(quantile(new_k(c(min_k, min_k + 1L)), 0.5, names = FALSE)), min_k)
  expect_identical(raw_data(quantile(new_k(c(min_k, min_k + 3L)), 0.5, names = FALSE)), min_k + 2L)
  expect_identical(raw_data(quantile(x, NA_real_, names = FALSE)), NA_integer_)
})

test_that("quantile() refuses NA without na.rm and bad arguments", {
  x <- new_k(c(min_k, NA, max_k))
  expect_error(quantile(x), "`x` must not hold NA when `na.rm` is FALSE.", fixed = TRUE)
  expect_identical(quantile(x, c(0, 1), na.rm = TRUE, names = FALSE), new_k(c(min_k, max_k)))
  expect_identical(raw_data(quantile(x[0], 0.5, names = FALSE)), NA_integer_)
  errors <- list(
    list(list(probs = 1.5), "`probs` must be numbers from 0 to 1."),
    list(list(probs = -0.1), "`probs` must be numbers from 0 to 1."),
    list(list(probs = "a"), "`probs` must be an integer or double vector."),
    list(list(type = 10), "`type` must be a whole number from 1 to 9."),
    list(list(type = 2.5), "`type` must be a whole number from 1 to 9."),
    list(list(names = NA), "`names` must be TRUE or FALSE."),
    list(list(foo = 1), "Unexpected argument `foo`.")
  )
  for (case in errors) {
    expect_error(do.call(quantile, c(list(x, na.rm = TRUE), case[[1]])), case[[2]], fixed = TRUE)
  }
})

test_that("min(), max() and range() take every argument and handle NA as base R", {
  set.seed(305)
  x <- random_kronels(3000)
  y <- random_kronels(700)
  t <- c(raw_data(x), raw_data(y))
  expect_identical(raw_data(min(x, y)), min(t))
  expect_identical(raw_data(max(y, x)), max(t))
  expect_identical(raw_data(range(x, y)), range(t))
  s <- random_spanels(3000)
  expect_identical(raw_data(range(s, -s)), c(-max_s, max_s))
  expect_identical(raw_data(min(s[5:10], s[11:3000])), min(raw_data(s[5:3000])))
  with_na <- c(x, NA)
  expect_identical(raw_data(min(with_na)), NA_integer_)
  expect_identical(raw_data(range(with_na)), c(NA_integer_, NA_integer_))
  expect_identical(raw_data(max(x[1:2], NA)), NA_integer_)
  expect_identical(min(with_na, na.rm = TRUE), min(x))
  expect_identical(range(s, NA, na.rm = TRUE), range(s))
  # Nothing left to compare: NA, not an infinity.
  expect_identical(raw_data(min(x[0])), NA_integer_)
  expect_identical(raw_data(range(new_k(NA), na.rm = TRUE)), c(NA_integer_, NA_integer_))
  expect_null(names(min(c(a = x[1], b = x[2]))))
  expect_error(min(x, s), "Can't combine argument 1 <kronel> and argument 2 <spanel>.", fixed = TRUE)
  expect_error(max(x, na.rm = 1), "`na.rm` must be TRUE or FALSE.", fixed = TRUE)
})

test_that("sum() and cumsum() of durations are exact, NA beyond 2000 years", {
  set.seed(306)
  s <- new_s(sample(-1000000:1000000, 5000))
  t <- as.double(raw_data(s))
  expect_identical(raw_data(sum(s)), as.integer(sum(t)))
  expect_identical(sum(s[1:2000], s[2001:5000]), sum(s))
  totals <- cumsum(t)
  expect_identical(raw_data(cumsum(s)), as.integer(totals))
  # Large durations: totals wander outside the range and back.
  big <- random_spanels(5000)
  totals <- cumsum(as.double(raw_data(big)))
  inside <- abs(totals) <= max_s
  expect_true(any(inside) && any(!inside))
  expect_identical(raw_data(cumsum(big)), as.integer(ifelse(inside, totals, NA)))
  total <- sum(as.double(raw_data(big)))
  expect_identical(raw_data(sum(big)), if (abs(total) <= max_s) as.integer(total) else NA_integer_)
  # Exactly at the ends, one tick beyond, and back.
  expect_identical(sum(spanel(c(1500, 500))), spanel(2000))
  expect_identical(raw_data(sum(spanel(c(1500, 500)), new_s(1L))), NA_integer_)
  expect_identical(raw_data(sum(spanel(c(-2000, -2000)))), NA_integer_)
  expect_identical(sum(spanel(c(2000, 2000, -2000))), spanel(2000))
  expect_identical(raw_data(cumsum(spanel(c(2000, 1e-5, -1)))), c(max_s, NA, max_s - 534360L + 5L))
  # NA: the sum is NA unless removed; cumsum is NA from the first NA on.
  with_na <- spanel(c(1, NA, 2))
  expect_identical(raw_data(sum(with_na)), NA_integer_)
  expect_identical(sum(with_na, na.rm = TRUE), spanel(3))
  expect_identical(raw_data(cumsum(with_na)), c(534360L, NA, NA))
  expect_identical(sum(spanel(numeric())), spanel(0))
  expect_identical(cumsum(spanel(numeric())), spanel(numeric()))
  expect_error(sum(with_na, na.rm = NA), "`na.rm` must be TRUE or FALSE.", fixed = TRUE)
  expect_error(sum(with_na, 1), "Can't combine argument 1 <spanel> and argument 2 <double>.", fixed = TRUE)
})

test_that("abs() of durations keeps names and NA", {
  set.seed(307)
  s <- random_spanels(3000)
  s[7] <- NA
  names(s) <- paste0("d", 1:3000)
  a <- abs(s)
  expect_identical(raw_data(a), setNames(abs(raw_data(s)), names(s)))
  expect_identical(names(cumsum(s)), names(s))
})

test_that("summary() gives the six statistics and the NA count, as text too", {
  set.seed(308)
  x <- random_kronels(2000)
  x[c(3, 50)] <- NA
  sm <- summary(x)
  expect_s3_class(sm, "kronel_summary")
  present <- x[!is.na(x)]
  expected <- c(min(present), quantile(present, 0.25, names = FALSE), median(present),
                mean(present), quantile(present, 0.75, names = FALSE), max(present))
  expect_identical(unname(raw_data(sm)), raw_data(expected))
  expect_identical(names(sm), c("Min.", "1st Qu.", "Median", "Mean", "3rd Qu.", "Max."))
  expect_identical(attr(sm, "NAs"), 2L)
  # Values taken out are plain dates.
  expect_identical(sm[["Median"]], median(present))
  expect_identical(class(sm[1:2]), class(x))
  text <- format(sm)
  expect_identical(names(text), c(names(sm), "NA's"))
  expect_identical(unname(text), c(format(unname(expected)), "2"))
  out <- capture.output(print(sm))
  expect_match(out[2], format(min(present), with_fraction = TRUE), fixed = TRUE)
  expect_false(any(grepl("\"", out, fixed = TRUE)))
  # No NA count without NA, and all statistics NA without values.
  expect_null(attr(summary(present), "NAs"))
  empty <- summary(x[is.na(x)])
  expect_identical(unname(raw_data(empty)), rep(NA_integer_, 6))
  expect_identical(attr(empty, "NAs"), 2L)
})

test_that("summary() of durations, and in a data frame", {
  s <- spanel(c(1, -1, NA, 5, 3))
  sm <- summary(s)
  expect_s3_class(sm, "spanel_summary")
  expect_identical(format(sm), c(Min. = "-1", "1st Qu." = "0.5", Median = "2",
                                 Mean = "2", "3rd Qu." = "3.5", Max. = "5", "NA's" = "1"))
  df <- data.frame(date = as_kronel(c("2024-01-01", "2024-01-03", NA, "2024-01-05", "2024-01-02")),
                   span = s)
  table <- summary(df)
  expect_identical(dim(table), c(7L, 2L))
  expect_identical(trimws(unname(table[, 1])),
                   c("Min.   :2024-01-01.0", "1st Qu.:2024-01-01.75", "Median :2024-01-02.5",
                     "Mean   :2024-01-02.75", "3rd Qu.:2024-01-03.5", "Max.   :2024-01-05.0",
                     "NA's   :1"))
  expect_identical(trimws(unname(table[3, 2])), "Median :2")
})

test_that("other mathematical functions are refused; finiteness is not NA", {
  x <- as_kronel(c("2024-01-01", NA))
  s <- spanel(c(1, NA))
  expect_identical(is.finite(x), c(TRUE, FALSE))
  expect_identical(is.infinite(x), c(FALSE, FALSE))
  expect_identical(is.nan(s), c(FALSE, FALSE))
  expect_identical(is.finite(s), c(TRUE, FALSE))
  cases <- list(
    list(quote(sum(x)), "sum(<kronel>) is not permitted."),
    list(quote(cumsum(x)), "cumsum(<kronel>) is not permitted."),
    list(quote(abs(x)), "abs(<kronel>) is not permitted."),
    list(quote(floor(x)), "floor(<kronel>) is not permitted."),
    list(quote(prod(s)), "prod(<spanel>) is not permitted."),
    list(quote(sqrt(s)), "sqrt(<spanel>) is not permitted."),
    list(quote(any(s)), "any(<spanel>) is not permitted.")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE)
  }
})

test_that("var() of durations is in squared years, like sd() in years", {
  set.seed(311)
  years <- c(runif(500, -1000, 1000), NA)
  s <- spanel(years)
  y <- as.double(s)
  expect_equal(var(s, na.rm = TRUE), stats::var(y, na.rm = TRUE))
  expect_equal(sqrt(var(s, na.rm = TRUE)), sd(s, na.rm = TRUE))
  expect_identical(var(s), NA_real_)
  expect_equal(var(s[1:10], s[11:20]), stats::var(y[1:10], y[11:20]))
  # Every other class is base R's var().
  expect_identical(var(c(1, 2, 4)), stats::var(c(1, 2, 4)))
  m <- matrix(1:6, 3)
  expect_identical(var(m), stats::var(m))
  expect_identical(var(c(1, NA, 4), use = "complete.obs"), stats::var(c(1, 4)))
  expect_error(var(as_kronel("2024-01-01")), "var(<kronel>) is not permitted",
               fixed = TRUE)
})

test_that("grouped min(), max() and range() give each group's own answer", {
  skip_if_not_installed("dplyr")
  skip_if_not_installed("data.table")
  set.seed(417)
  n <- 3000
  df <- data.frame(g = sample.int(40, n, replace = TRUE), k = random_kronels(n),
                   s = random_spanels(n))
  df$k[sample.int(n, 60)] <- NA
  df$s[sample.int(n, 60)] <- NA
  # One group of nothing but missing values, one of a single value.
  df$g[df$g == 40] <- 39L
  df$k[df$g == 1] <- NA
  df$s[df$g == 1] <- NA
  df <- rbind(df, data.frame(g = 41L, k = df$k[2], s = df$s[2]))
  groups <- sort(unique(df$g))
  each <- function(col, f, ...) {
    vctrs::vec_c(!!!lapply(groups, function(i) f(df[[col]][df$g == i], ...)))
  }
  by_dplyr <- dplyr::arrange(dplyr::summarise(
    dplyr::group_by(df, g),
    k_min = min(k), k_max = max(k, na.rm = TRUE), k_lo = range(k, na.rm = TRUE)[1],
    s_min = min(s, na.rm = TRUE), s_hi = range(s)[2]
  ), g)
  dt <- data.table::as.data.table(df)
  # data.table's own grouped min() and max() skip S3 methods; for the group
  # of nothing but NA they warn and store Inf, which kronel reads as NA.
  by_dt <- suppressWarnings(eval(
    quote(dt[, list(k_min = min(k), k_max = max(k, na.rm = TRUE),
                    s_min = min(s, na.rm = TRUE)), keyby = g]),
    list(dt = dt), globalenv()
  ))
  expected <- list(
    k_min = each("k", min), k_max = each("k", max, na.rm = TRUE),
    k_lo = each("k", function(v) range(v, na.rm = TRUE)[1]),
    s_min = each("s", min, na.rm = TRUE), s_hi = each("s", function(v) range(v)[2])
  )
  for (col in names(expected)) {
    expect_identical(by_dplyr[[col]], expected[[col]], info = col)
  }
  for (col in c("k_min", "k_max", "s_min")) {
    expect_identical(format(by_dt[[col]]), format(expected[[col]]), info = col)
  }
  expect_identical(raw_data(expected$k_max[1]), NA_integer_)
})

test_that("statistics of recent dates still work on the ticks", {
  # Two tick counts of dates after 2009 add up beyond the 32-bit range.
  x <- as_kronel(c("2020-01-01", "2021-01-01"))
  expect_identical(median(x), as_kronel("2020-07-02"))
  expect_identical(mean(x), median(x))
})
