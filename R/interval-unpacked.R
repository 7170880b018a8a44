# Intervals unpacked into their two ends as integer vectors, the form in
# which the relations (R/interval-relations.R), the structure within a
# vector (R/interval-groups.R) and the set operations work on them, and
# packed back.

# The two ends of each interval as integer vectors, with what the algebra
# makes of it: `miss` for missing and reversed intervals (whose ends are set
# to NA), `empty` for collapsed ones. `special` says whether there is any of
# either, so that ordinary vectors take the short path everywhere.
unpack_intervals <- function(x, arg) {
  check_interval(x, arg)
  d <- as.vector(interval_data(x))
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

# Dates as needles or haystack values: only missing ones are special.
unpack_dates <- function(x, arg) {
  check_kronel(x, arg)
  v <- as.vector(kronel_data(x))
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
