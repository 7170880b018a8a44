# Reading the stored vector of a kronel, spanel or interval. Everything that
# hands stored values to a routine or to arithmetic goes through the readers
# here, so that values outside the valid range are missing everywhere.

# ---- Stored ticks

# The stored vector of a kronel, spanel or interval, for the routines. A
# class and names are all the attributes these classes carry: unclass()
# takes the class off in well under a microsecond without copying (R wraps
# the stored vector), where vctrs::vec_data() costs some microseconds a
# call. Anything else (dimensions, say) goes through vctrs.
payload <- function(x) {
  d <- unclass(x)
  a <- attributes(d)
  if (is.null(a) || identical(names(a), "names")) d else vctrs::vec_data(x)
}
#
# A kronel or spanel holds whole ticks as integers, and every value outside
# its valid range [lo, hi] is missing. Tools that bypass S3 methods can hand
# back other shapes (data.table's grouped mean of a column keeps the class
# on a double), so every reader goes through these helpers.

# The stored values as integers for the routines: double storage becomes the
# nearest tick, NA outside [lo, hi]. Integer storage is passed as it is (the
# routines treat out-of-range integers as missing), at no cost.
stored_integers <- function(data, lo, hi) {
  if (is.integer(data)) {
    return(data)
  }
  if (!is.double(data)) {
    return(rep(NA_integer_, length(data)))
  }
  data <- round(data)
  poll_interrupt(data)
  data[!(data >= lo & data <= hi)] <- NA
  poll_interrupt(data)
  storage.mode(data) <- "integer"
  data
}

# The least and greatest of the integers `d`, when every one that is not
# missing lies within [lo, hi]; NULL otherwise. min() and max() read the
# vector in place, where range() would copy it. Each takes the other bound
# as an extra value, so that an empty or all-missing vector needs no
# special case (its least value then exceeds its greatest), and all are
# integers, which they scan fastest.
bounded_extremes <- function(d, lo, hi) {
  lo <- as.integer(lo)
  hi <- as.integer(hi)
  low <- min(d, hi, na.rm = TRUE)
  poll_interrupt(d)
  high <- max(d, lo, na.rm = TRUE)
  poll_interrupt(d)
  if (low < lo || high > hi) NULL else c(low, high)
}

# The stored values as integers in which every missing value is NA, for
# vctrs' equality, comparison and ordering; nothing out of range is the
# usual case.
integers_or_na <- function(data, lo, hi) {
  data <- stored_integers(data, lo, hi)
  poll_interrupt(data)
  if (is.null(bounded_extremes(data, lo, hi))) {
    data[data < lo | data > hi] <- NA_integer_
  }
  poll_interrupt(data)
  data
}

# The ticks as bare doubles, NA wherever the value is missing: ready for
# exact arithmetic, since every tick count and sum of two is exact in doubles.
ticks_or_na <- function(data, lo, hi) {
  t <- as.double(if (is.double(data)) round(data) else data)
  poll_interrupt(t)
  t[t < lo | t > hi] <- NA
  poll_interrupt(t)
  t
}

# Doubles holding whole tick counts back to integers; anything outside
# [lo, hi] becomes NA, so arithmetic never wraps into a wrong value.
ticks_in_range <- function(v, lo, hi) {
  poll_interrupt(v)
  v[!(v >= lo & v <= hi)] <- NA
  poll_interrupt(v)
  as.integer(v)
}

# The stored dates as integers for the routines, whatever stored them.
kronel_data <- function(x) {
  stored_integers(payload(x), min_kronel, max_kronel)
}

# The dates as tick counts in doubles, NA where missing.
tick_doubles <- function(x) {
  ticks_or_na(payload(x), min_kronel, max_kronel)
}

# The stored integers of a date vector without its names, which arithmetic
# would otherwise carry into the field.
bare_ticks <- function(x) {
  k <- kronel_data(x)
  if (is.null(attributes(k))) k else as.vector(k)
}

# The stored durations as integers for the routines, whatever stored them.
spanel_data <- function(x) {
  stored_integers(payload(x), -max_spanel, max_spanel)
}

# The durations as tick counts in doubles, NA where missing.
spanel_ticks <- function(x) {
  ticks_or_na(payload(x), -max_spanel, max_spanel)
}

# The stored integers of a kronel or spanel without names or other
# attributes, with their least and greatest values (see bounded_extremes()),
# when every one of them is missing or within [lo, hi]; NULL otherwise.
tick_extremes <- function(x, lo, hi) {
  d <- unclass(x)
  if (!is.integer(d) || !is.null(attributes(d))) {
    return(NULL)
  }
  e <- bounded_extremes(d, lo, hi)
  if (is.null(e)) {
    return(NULL)
  }
  list(d = d, low = e[1L], high = e[2L])
}

plain_ticks <- function(x, lo, hi) {
  tick_extremes(x, lo, hi)$d
}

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
  bounds <- tick_bounds(kronels)
  !is.null(tick_extremes(x, bounds[1L], bounds[2L]))
}
