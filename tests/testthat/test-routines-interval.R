# Intervals: packing, the per-interval rules, text and the interval routines.
# Expected values are computed here independently, on raw bytes and plain R
# arithmetic, never through the package.

iv <- kronel:::cpp_kronelInterval
iv_start <- kronel:::cpp_kronelIntervalStart
iv_end <- kronel:::cpp_kronelIntervalEnd
iv_duration <- kronel:::cpp_kronelIntervalDuration
iv_is_na <- kronel:::cpp_kronelIntervalIsNA
iv_proper <- kronel:::cpp_kronelIntervalIsProper
iv_collapsed <- kronel:::cpp_kronelIntervalIsCollapsed
iv_includes <- kronel:::cpp_kronelIntervalIncludes
iv_from_lgl <- kronel:::cpp_kronelIntervalFromLogical
iv_text <- kronel:::cpp_kronelIntervalToRString
iv_any_na <- kronel:::cpp_kronelIntervalAnyNA
iv_all_proper <- kronel:::cpp_kronelIntervalAllProper
iv_all_collapsed <- kronel:::cpp_kronelIntervalAllCollapsed
iv_any_collapsed <- kronel:::cpp_kronelIntervalAnyCollapsed

# The mask 0xFFF00000800007A2 as the little-endian bytes of a double.
mask_bytes <- as.raw(c(0xa2, 0x07, 0x00, 0x80, 0x00, 0x00, 0xf0, 0xff))

bytes_of <- function(x) writeBin(as.double(x), raw(), endian = "little")
hex_of <- function(x) {
  vapply(x, function(v) paste(rev(as.character(bytes_of(v))), collapse = ""), "")
}

# Packing by hand: the 64-bit word (start high, end low) XOR the mask.
pack_by_hand <- function(start, end) {
  ok <- valid_k(start) & valid_k(end)
  start[!ok] <- NA_integer_
  end[!ok] <- NA_integer_
  words <- writeBin(as.vector(rbind(end, start)), raw(), endian = "little")
  xor(words, rep(mask_bytes, length(start)))
}

# Unpacking by hand: each half of the XORed bits as a signed 32-bit value,
# kept in a double so that every pattern is representable.
unpack_by_hand <- function(x) {
  b <- matrix(as.integer(xor(bytes_of(x), rep(mask_bytes, length(x)))), nrow = 8)
  half <- function(rows) {
    u <- colSums(b[rows, , drop = FALSE] * 256^(0:3))
    ifelse(u >= 2^31, u - 2^32, u)
  }
  list(start = half(5:8), end = half(1:4))  # little-endian: low half first
}

valid_k <- function(k) !is.na(k) & k >= min_k & k <= max_k

# Ends drawn to hit every rule: valid dates, the range limits and one tick
# beyond them, NA, equal and reversed pairs.
random_tick_pairs <- function(n) {
  pool <- c(min_k, max_k, min_k - 1L, max_k + 1L, NA_integer_, 0L, -5L,
            .Machine$integer.max, 1068720000L)
  pick <- function() {
    k <- sample.int(max_k - min_k + 1L, n, replace = TRUE) + (min_k - 1L)
    odd <- runif(n) < 0.2
    k[odd] <- sample(pool, sum(odd), replace = TRUE)
    k
  }
  start <- pick()
  end <- pick()
  same <- runif(n) < 0.1
  end[same] <- start[same]
  near <- runif(n) < 0.1 & valid_k(start)  # short intervals both ways round
  end[near] <- start[near] + sample(-3:3, sum(near), replace = TRUE)
  list(start = start, end = end)
}

# Every kind of double: random bit patterns (NaN payloads, subnormals,
# infinities come up among them) and the special values named outright.
random_doubles <- function(n) {
  x <- readBin(as.raw(sample.int(256, 8 * n, replace = TRUE) - 1L), "double",
               n = n, size = 8, endian = "little")
  c(x, 0, -0, 1.5, -1.5, Inf, -Inf, NaN, -NaN, NA_real_, 5e-324, -5e-324,
    .Machine$double.xmin, .Machine$double.xmax, -.Machine$double.xmax)
}

date_text_by_hand <- function(k, with_fraction) {
  year <- k %/% 534360L
  t <- k %% 534360L
  tpd <- ifelse(is_leap(year), 1460L, 1464L)
  date <- as.Date(sprintf("%04d-01-01", year)) + t %/% tpd
  text <- format(date, "%Y-%m-%d")
  if (!with_fraction) return(text)
  digits <- sprintf("%04d", as.integer(round_even(10000 * ((t %% tpd) / tpd))))
  paste0(text, ".", sub("(?<=.)0+$", "", digits, perl = TRUE))
}

test_that("packing matches the examples and an independent computation", {
  expect_equal(hex_of(iv(1068720000L, 1069254360L)), "c0435f80bfbb817a")
  expect_equal(iv(1068720000L, 1069254360L), -38.74611660628848, tolerance = 1e-15)
  expect_equal(hex_of(iv(min_k, max_k)), "e029afc0df8d08e2")
  expect_equal(iv_start(iv(min_k, max_k)), min_k)
  expect_equal(iv_end(iv(min_k, max_k)), max_k)

  set.seed(41)
  e <- random_tick_pairs(20000)
  x <- iv(e$start, e$end)
  expect_identical(bytes_of(x), pack_by_hand(e$start, e$end))

  ok <- valid_k(e$start) & valid_k(e$end)
  # Present intervals are finite, normal, negative doubles; every missing
  # one is exactly R's NA real.
  expect_true(all(is.finite(x[ok]) & x[ok] <= -.Machine$double.xmin))
  expect_true(all(is.na(x[!ok])))
  expect_true(all(iv_start(x[ok]) == e$start[ok] & iv_end(x[ok]) == e$end[ok]))
})

test_that("one missing end, or one tick outside the range, gives R's NA real", {
  cases <- list(c(NA, 1068720000L), c(1068720000L, NA), c(NA_integer_, NA_integer_),
                c(min_k - 1L, 1068720000L), c(1068720000L, max_k + 1L))
  for (case in cases) {
    x <- iv(case[1], case[2])
    expect_identical(hex_of(x), "7ff00000000007a2")
    expect_true(is.na(x))
    expect_identical(iv_start(x), NA_integer_)
    expect_identical(iv_end(x), NA_integer_)
  }
  # R's own NA in a double vector reads as the NA interval.
  expect_identical(iv_is_na(c(NA, iv(min_k, max_k))), c(TRUE, FALSE))
})

test_that("the rules agree with their definitions over random pairs", {
  set.seed(42)
  e <- random_tick_pairs(20000)
  x <- iv(e$start, e$end)
  s <- e$start
  t <- e$end
  ok <- valid_k(s) & valid_k(t)
  proper <- ok & s <= t
  expect_identical(iv_is_na(x), !ok)
  expect_identical(iv_proper(x), proper)
  expect_identical(iv_collapsed(x), !ok | s >= t)
  duration <- rep(NA_integer_, length(x))
  duration[proper] <- t[proper] - s[proper]
  expect_identical(iv_duration(x), duration)

  k <- random_tick_pairs(20000)$start
  expect_identical(iv_includes(x, k), ok & valid_k(k) & s <= k & k < t)
})

test_that("the rules give the documented answers on chosen intervals", {
  cases <- data.frame(
    start = c(1068720000L, 1069254360L, 1068720000L, min_k),
    end = c(1069254360L, 1068720000L, 1068720000L, max_k),
    proper = c(TRUE, FALSE, TRUE, TRUE),
    collapsed = c(FALSE, TRUE, TRUE, FALSE),
    duration = c(534360L, NA, 0L, 1068720000L),
    text = c("[2000-01-01, 2001-01-01)", "[2001-01-01, 2000-01-01)",
             "[2000-01-01, 2000-01-01)", "[1000-01-01, 3000-01-01)")
  )
  x <- iv(cases$start, cases$end)
  expect_identical(iv_is_na(x), rep(FALSE, 4))
  expect_identical(iv_proper(x), cases$proper)
  expect_identical(iv_collapsed(x), cases$collapsed)
  expect_identical(iv_duration(x), cases$duration)
  expect_identical(iv_text(x, FALSE), cases$text)
  expect_identical(iv_start(x), cases$start)
  expect_identical(iv_end(x), cases$end)

  # Start included, end excluded; reversed and empty intervals hold nothing.
  year2000 <- x[1]
  expect_identical(
    iv_includes(year2000, c(1068720000L, 1069254359L, 1069254360L,
                            1068719999L, NA, max_k + 1L)),
    c(TRUE, TRUE, FALSE, FALSE, FALSE, FALSE))
  expect_identical(iv_includes(x[2], c(1068720000L, 1069000000L, 1069254360L)),
                   rep(FALSE, 3))
  expect_identical(iv_includes(x[3], 1068720000L), FALSE)
  expect_identical(iv_includes(NA_real_, c(min_k, 1068720000L)), c(FALSE, FALSE))
})

test_that("any double is a legal element and gives the missing answers", {
  set.seed(43)
  x <- random_doubles(20000)
  h <- unpack_by_hand(x)
  ok <- valid_k(h$start) & valid_k(h$end)
  # Random bit patterns with a set sign bit do unpack to some present ones.
  expect_gt(sum(ok), 100)
  expect_gt(sum(!ok), 100)

  expect_identical(iv_is_na(x), !ok)
  expect_identical(iv_proper(x), ok & h$start <= h$end)
  expect_identical(iv_collapsed(x), !ok | h$start >= h$end)
  proper <- ok & h$start <= h$end
  duration <- rep(NA_integer_, length(x))
  duration[proper] <- as.integer(h$end[proper] - h$start[proper])
  expect_identical(iv_duration(x), duration)
  expect_identical(is.na(iv_text(x, TRUE)), !ok)
  expect_identical(iv_includes(x, 1068720000L),
                   ok & h$start <= 1068720000 & 1068720000 < h$end)

  # Ends pass unchanged; both ends of a missing interval are NA.
  reported <- function(v) {
    v[!ok] <- NA
    as.integer(v)
  }
  expect_identical(iv_start(x), reported(h$start))
  expect_identical(iv_end(x), reported(h$end))

  # The documented special doubles.
  special <- c(0, 1.5, Inf, NaN, -Inf, 5e-324)
  expect_identical(iv_is_na(special), rep(TRUE, 6))
  expect_identical(iv_text(special, TRUE), rep(NA_character_, 6))
  expect_identical(iv_start(special), rep(NA_integer_, 6))
  expect_identical(iv_end(special), rep(NA_integer_, 6))
})

test_that("a missing interval with one valid half gives NA for both ends", {
  # Start 2000-01-01.0 packed against an end of 0, which is not a date.
  bytes <- pack_by_hand(1068720000L, min_k)
  bytes[1:4] <- mask_bytes[1:4]  # the low half XOR the mask is 0
  x <- readBin(bytes, "double", endian = "little")
  expect_true(iv_is_na(x))
  expect_identical(iv_start(x), NA_integer_)
  expect_identical(iv_end(x), NA_integer_)
  expect_identical(iv_text(x, FALSE), NA_character_)
})

test_that("the whole-vector questions agree with all() and any()", {
  set.seed(44)
  e <- random_tick_pairs(400)
  pool <- c(iv(e$start, e$end), random_doubles(50))
  draws <- replicate(500, sample(pool, sample(0:6, 1), replace = TRUE),
                     simplify = FALSE)
  answers <- function(f) vapply(draws, f, TRUE)
  expect_identical(answers(iv_any_na), answers(function(x) any(iv_is_na(x))))
  expect_identical(answers(iv_all_proper), answers(function(x) all(iv_proper(x))))
  expect_identical(answers(iv_all_collapsed),
                   answers(function(x) all(iv_collapsed(x))))
  expect_identical(answers(iv_any_collapsed),
                   answers(function(x) any(iv_collapsed(x))))
  # Long vectors decided only by their last element.
  proper <- rep(iv(min_k, max_k), 5000)
  collapsed <- rep(c(NA, iv(max_k, min_k), iv(min_k, min_k), 0), 1250)
  for (last in list(NA_real_, iv(max_k, min_k), iv(min_k, min_k), 0,
                    iv(min_k, max_k))) {
    x <- c(proper, last)
    expect_identical(iv_any_na(x), any(iv_is_na(x)))
    expect_identical(iv_all_proper(x), all(iv_proper(x)))
    expect_identical(iv_any_collapsed(x), any(iv_collapsed(x)))
    y <- c(collapsed, last)
    expect_identical(iv_all_collapsed(y), all(iv_collapsed(y)))
  }
  expect_false(iv_all_collapsed(c(collapsed, iv(min_k, max_k))))

  expect_identical(
    c(iv_any_na(double()), iv_all_proper(double()),
      iv_all_collapsed(double()), iv_any_collapsed(double())),
    c(FALSE, TRUE, TRUE, FALSE))
  equal <- iv(min_k, min_k)
  expect_identical(
    c(iv_any_na(equal), iv_all_proper(equal),
      iv_all_collapsed(equal), iv_any_collapsed(equal)),
    c(FALSE, TRUE, TRUE, TRUE))
  expect_identical(
    c(iv_any_na(NA_real_), iv_all_proper(NA_real_),
      iv_all_collapsed(NA_real_), iv_any_collapsed(NA_real_)),
    c(TRUE, FALSE, TRUE, TRUE))
})

test_that("interval text writes both dates, with or without fractions", {
  set.seed(45)
  e <- random_tick_pairs(5000)
  x <- iv(e$start, e$end)
  ok <- valid_k(e$start) & valid_k(e$end)
  for (with_fraction in c(FALSE, TRUE)) {
    expected <- rep(NA_character_, length(x))
    expected[ok] <- paste0(
      "[", date_text_by_hand(e$start[ok], with_fraction), ", ",
      date_text_by_hand(e$end[ok], with_fraction), ")")
    expect_identical(iv_text(x, with_fraction), expected)
  }
  expect_identical(iv_text(iv(1068720000L, 1069254360L), TRUE),
                   "[2000-01-01.0, 2001-01-01.0)")
  widths <- nchar(iv_text(x[ok], TRUE))
  expect_true(all(widths >= 28 & widths <= 34))
  # A flag of NA writes no fractions; a missing interval is NA either way.
  expect_identical(iv_text(x[1:50], NA), iv_text(x[1:50], FALSE))
  expect_identical(iv_text(NA_real_, TRUE), NA_character_)
  expect_identical(iv_text(double(), TRUE), character())
})

test_that("intervals from logicals", {
  x <- iv_from_lgl(rep(c(TRUE, FALSE, NA), 1000))
  expect_identical(hex_of(x[1:3]), c("e029afc0df8d08e2", "7ff00000000007a2",
                                     "7ff00000000007a2"))
  expect_identical(iv_is_na(x), rep(c(FALSE, TRUE, TRUE), 1000))
  expect_identical(iv_duration(x[1]), 1068720000L)
  expect_identical(iv_from_lgl(logical()), double())
})

test_that("building recycles `start` and `end` with its two messages", {
  expect_identical(iv(integer(), integer()), double())
  expect_error(iv(integer(), 1:3),
               "If one of `start` and `end` has a non-zero length then all must.",
               fixed = TRUE)
  expect_error(iv(1:2, 1:3),
               "Lengths of `start` and `end` must be multiples of each other.",
               fixed = TRUE)
  # All-NA arguments are still checked for length.
  expect_error(iv(rep(NA_integer_, 2), rep(NA_integer_, 3)),
               "Lengths of `start` and `end` must be multiples of each other.",
               fixed = TRUE)

  set.seed(46)
  starts <- random_tick_pairs(6)$start
  ends <- random_tick_pairs(3000)$end
  for (lens in list(c(1, 3000), c(3000, 1), c(6, 3000), c(3000, 6))) {
    s <- rep_len(starts, lens[1])
    t <- rep_len(ends, lens[2])
    n <- max(lens)
    expect_identical(iv(s, t), iv(rep_len(s, n), rep_len(t, n)))
    expect_identical(bytes_of(iv(s, t)), pack_by_hand(rep_len(s, n), rep_len(t, n)))
  }
})

test_that("includes recycles `interval` and `kronel` with its two messages", {
  expect_identical(iv_includes(double(), integer()), logical())
  expect_error(iv_includes(double(), 1:2),
               "If one of `interval` and `kronel` has a non-zero length then all must.",
               fixed = TRUE)
  expect_error(iv_includes(c(1, 2, 3), 1:2),
               "Lengths of `interval` and `kronel` must be multiples of each other.",
               fixed = TRUE)

  x <- iv(c(1068720000L, 1069254360L), c(1069254360L, 1069788720L))
  k <- c(1068720000L, 1069254360L, 1069788719L, 1069788720L)
  expect_identical(iv_includes(x, k), c(TRUE, TRUE, FALSE, FALSE))
  expect_identical(iv_includes(rep(x[1], 3), 1068720000L), rep(TRUE, 3))

  set.seed(47)
  e <- random_tick_pairs(12)
  xs <- iv(e$start, e$end)
  ks <- random_tick_pairs(2400)$start
  for (lens in list(c(12, 2400), c(2400, 12), c(1, 2400), c(2400, 1))) {
    a <- rep_len(xs, lens[1])
    b <- rep_len(ks, lens[2])
    n <- max(lens)
    expect_identical(iv_includes(a, b), iv_includes(rep_len(a, n), rep_len(b, n)))
  }
})

test_that("arguments: types, flags, attributes and ALTREP vectors", {
  expect_error(iv_start(1L), "Invalid input type, expected 'double' actual 'integer'",
               fixed = TRUE)
  expect_error(iv(1, 2), "Invalid input type, expected 'integer' actual 'double'",
               fixed = TRUE)
  expect_error(iv_from_lgl(1L), "Invalid input type, expected 'logical' actual 'integer'",
               fixed = TRUE)
  for (flag in list(c(TRUE, TRUE), logical(), 1L, NULL)) {
    expect_error(iv_text(0, flag), "Expected single logical value", fixed = TRUE)
  }

  x <- structure(iv(min_k, max_k), names = "a", class = "whatever")
  for (f in list(iv_start, iv_end, iv_duration, iv_is_na, iv_proper, iv_collapsed)) {
    expect_null(attributes(f(x)))
  }
  expect_null(attributes(iv_text(x, TRUE)))
  expect_null(attributes(iv(c(a = min_k), structure(max_k, class = "k"))))

  # Compact sequences are read element by element, never expanded.
  s <- min_k:(min_k + 2999L)
  t <- (max_k - 2999L):max_k
  expect_identical(iv(s, t), iv(s + 0L, t + 0L))
  d <- as.double(1:3000)
  expect_identical(iv_is_na(d), rep(TRUE, 3000))
  expect_identical(iv_any_collapsed(d), TRUE)
  expect_identical(iv_includes(iv(min_k, max_k), s), rep(TRUE, 3000))
})
