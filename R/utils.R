# Small helpers with no kronel rule in them.

# R looks for an interrupt (Ctrl-C) or a time limit set with setTimeLimit()
# only once per thousand evaluations, and a vectorised pass over a long
# vector is a single one, so a call made of a few such passes would run to
# its end. Helpers call this between long passes: a thousand turns of an
# empty compiled loop make R look, in microseconds. Vectors under 2^20
# elements take milliseconds a pass and skip it.
poll_interrupt <- function(x) {
  if (length(x) > 1048576L) {
    for (i in seq_len(1001L)) NULL
  }
  invisible()
}

# Whether `test(part)` holds for some block `part` of the vector `x`.
# Blocks start small and grow: a question such as "has any date a time of
# day?" is nearly always answered by the first few elements, and the
# temporaries that a test makes never outgrow the largest block.
any_block <- function(x, test, first = 64L, largest = 65536L) {
  n <- length(x)
  from <- 1
  size <- first
  while (from <= n) {
    to <- min(n, from + size - 1)
    part <- if (from == 1 && to == n) x else x[from:to]
    if (test(part)) {
      return(TRUE)
    }
    from <- to + 1
    size <- min(size * 8L, largest)
  }
  FALSE
}

new_data_frame <- function(columns) {
  vctrs::new_data_frame(columns)
}

# Conversions keep the names of their input, as base R's do.
with_names_of <- function(out, x) {
  if (!is.null(names(x)) && length(out) == length(x)) {
    names(out) <- names(x)
  }
  out
}

# The left side unless it is NULL.
`%||%` <- function(x, y) if (is.null(x)) y else x
