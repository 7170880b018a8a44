# Shared by the tests of the interval algebra. Intervals are drawn on a small
# grid of ticks from 2000-01-01 so that ends often touch and repeat; the same
# integers build the ivs intervals the results are compared with.

tick0 <- 1068720000L
ticks <- function(v) kronel:::new_kronel(tick0 + as.integer(v))
ivl <- function(s, e) kronel_interval(ticks(s), ticks(e))

# `n` intervals as integer offsets: widths 1 to 6, and with `odd = TRUE`
# also collapsed (width 0) and reversed (negative width) ones; about one in
# ten missing.
random_ends <- function(n, grid = 40L, odd = FALSE) {
  s <- sample.int(grid, n, replace = TRUE)
  w <- sample(if (odd) -2:6 else 1:6, n, replace = TRUE)
  e <- s + w
  na <- stats::runif(n) < 0.1
  s[na] <- NA
  e[na] <- NA
  list(s = s, e = e)
}

as_kronel_ivl <- function(p) ivl(p$s, p$e)

# What ivs sees of the same intervals: reversed ones become missing, and
# collapsed ones (which ivs refuses) are left out unless `keep_empty`,
# in which case they are replaced by missing too (the caller removes them).
as_ivs <- function(p, drop_empty = TRUE) {
  s <- p$s
  e <- p$e
  rev <- !is.na(s) & s > e
  s[rev] <- NA
  e[rev] <- NA
  keep <- if (drop_empty) is.na(s) | s != e else rep(TRUE, length(s))
  ivs::iv(s[keep], e[keep])
}

is_empty_end <- function(p) !is.na(p$s) & p$s == p$e

# kronel intervals back to the integer offsets, as an ivs vector.
to_ivs <- function(x) {
  ivs::iv(vctrs::vec_data(interval_start(x)) - tick0,
          vctrs::vec_data(interval_end(x)) - tick0)
}

# The grid points (offsets) that the intervals of `x` cover.
covered <- function(x) {
  s <- vctrs::vec_data(interval_start(x)) - tick0
  e <- vctrs::vec_data(interval_end(x)) - tick0
  ok <- !is.na(s) & s < e
  sort(unique(c(integer(), unlist(Map(function(a, b) a + seq_len(b - a) - 1L,
                                      s[ok], e[ok])))))
}
