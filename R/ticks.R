# Reading the stored vector of a kronel, spanel or interval. A kronel or
# spanel holds whole ticks as integers, and every value outside its valid
# range (the class says which, see tick_bounds()) is missing, whatever is
# stored there. Tools that bypass S3 methods can hand back other shapes
# (data.table's grouped mean of a column keeps the class on a double), so
# nothing reads the stored vector except through the readers below, each
# named by what it gives:
#
#   stored_ticks(x)          Integers as stored: out-of-range values are
#                            kept (double storage becomes the nearest tick,
#                            NA outside the range). Free for integer
#                            storage, but only for the compiled routines,
#                            which treat every value outside the range as
#                            missing, and for R code whose every result
#                            comes from one of them (a year from
#                            cpp_kronelToY(), say).
#   ticks_or_na(x)           Integers, the valid ticks or NA: for anything
#                            that compares, sorts, matches or computes on
#                            them in R.
#   tick_doubles_or_na(x)    Doubles, the valid ticks or NA: for arithmetic,
#                            exact in doubles for every tick count and the
#                            sum of two.
#   plain_ticks_in_range(x)  The fast paths: the stored integers with their
#                            least and greatest, when x is stored as plain
#                            integers (no attribute but the class) that are
#                            all missing or in range; NULL otherwise.
#   interval_stored(x)       The packed doubles of intervals as stored (in
#                            R/interval.R), only for the routines: they test
#                            both ends of each, and a double without two
#                            valid ends is missing. The interval verbs take
#                            the ends from them, and dates through
#                            ticks_or_na() (R/interval-engine.R).
#
# The integer readers keep the names of x; the doubles carry none. The way
# back, for values computed in doubles:
#
#   ticks_from_doubles(v, lo, hi)  Whole tick counts in doubles to integers,
#                                  NA outside [lo, hi], so that arithmetic
#                                  never wraps into a wrong value.
#
# Tick counts that come from outside the package are read by whole_ticks()
# (R/ticks-exchange.R), which also refuses fractions.

# ---- Stored ticks

# The stored vector of a kronel, spanel or interval, class off. A class and
# names are all the attributes these classes carry: unclass() takes the
# class off in well under a microsecond without copying (R wraps the stored
# vector), where vctrs::vec_data() costs some microseconds a call. Anything
# else (dimensions, say) goes through vctrs.
payload <- function(x) {
  d <- unclass(x)
  a <- attributes(d)
  if (is.null(a) || identical(names(a), "names")) d else vctrs::vec_data(x)
}

# The valid range of the class of `x`.
tick_range <- function(x) {
  tick_bounds(inherits(x, "kronel"))
}

stored_ticks <- function(x) {
  d <- payload(x)
  if (is.integer(d)) {
    return(d)
  }
  if (!is.double(d)) {
    return(rep(NA_integer_, length(d)))
  }
  bounds <- tick_range(x)
  d <- round(d)
  poll_interrupt(d)
  d[!(d >= bounds[1L] & d <= bounds[2L])] <- NA
  poll_interrupt(d)
  storage.mode(d) <- "integer"
  d
}

# Nothing out of range is the usual case, which the extremes of integer
# storage settle without a copy; double storage has nothing out of range
# once read.
ticks_or_na <- function(x) {
  d <- payload(x)
  if (!is.integer(d)) {
    return(stored_ticks(x))
  }
  bounds <- tick_range(x)
  if (is.null(extremes_in_range(d, bounds[1L], bounds[2L]))) {
    d[d < bounds[1L] | d > bounds[2L]] <- NA_integer_
  }
  poll_interrupt(d)
  d
}

# Integers settled by their extremes need only the conversion. NaN stored
# in a double is missing too: NA, as an NA date or duration gives.
tick_doubles_or_na <- function(x) {
  d <- payload(x)
  bounds <- tick_range(x)
  if (is.integer(d) &&
      !is.null(extremes_in_range(d, bounds[1L], bounds[2L]))) {
    return(as.double(d))
  }
  t <- as.double(if (is.double(d)) round(d) else d)
  poll_interrupt(t)
  t[is.na(t) | t < bounds[1L] | t > bounds[2L]] <- NA
  poll_interrupt(t)
  t
}

ticks_from_doubles <- function(v, lo, hi) {
  poll_interrupt(v)
  v[!(v >= lo & v <= hi)] <- NA
  poll_interrupt(v)
  as.integer(v)
}

# The least and greatest of the integers `d`, when every one that is not
# missing lies within [lo, hi]; NULL otherwise. min() and max() read the
# vector in place, where range() would copy it. Each takes the other bound
# as an extra value, so that an empty or all-missing vector needs no
# special case (its least value then exceeds its greatest), and all are
# integers, which they scan fastest.
extremes_in_range <- function(d, lo, hi) {
  lo <- as.integer(lo)
  hi <- as.integer(hi)
  low <- min(d, hi, na.rm = TRUE)
  poll_interrupt(d)
  high <- max(d, lo, na.rm = TRUE)
  poll_interrupt(d)
  if (low < lo || high > hi) NULL else c(low, high)
}

# A list of the stored integers `d` (no names or other attributes), `low`
# and `high` (see extremes_in_range()).
plain_ticks_in_range <- function(x) {
  d <- unclass(x)
  if (!is.integer(d) || !is.null(attributes(d))) {
    return(NULL)
  }
  bounds <- tick_range(x)
  e <- extremes_in_range(d, bounds[1L], bounds[2L])
  if (is.null(e)) {
    return(NULL)
  }
  list(d = d, low = e[1L], high = e[2L])
}

# ---- The comparison fast path (R/ops.R)

# "kronel" or "spanel" when e1 and e2 are both of that class, stored as
# integers with no attribute but the class, of lengths that recycle; NULL
# otherwise.
plain_pair <- function(e1, e2) {
  cls <- if (inherits(e1, "kronel")) "kronel" else "spanel"
  n1 <- length(e1)
  n2 <- length(e2)
  if (inherits(e1, cls) && inherits(e2, cls) && plain_integers(e1) &&
      plain_integers(e2) && (n1 == n2 || n1 == 1L || n2 == 1L)) {
    cls
  }
}

plain_integers <- function(x) {
  is.integer(x) && identical(names(attributes(x)), "class")
}

# TRUE when every value of a plain kronel or spanel is missing or in range.
# The compiled test of missing values stops at the first one and settles a
# vector without any in one quick pass; only a vector that has some is
# scanned for its extremes.
plain_valid <- function(x, cls) {
  kronels <- cls == "kronel"
  any_missing <- if (kronels) cpp_kronelAnyNA(x) else cpp_spanelAnyNA(x)
  if (!any_missing) {
    return(TRUE)
  }
  !is.null(plain_ticks_in_range(x))
}
