# Argument checks shared by the three classes. Every message is a whole
# sentence that names the offending argument in backquotes, like the messages
# of the compiled routines, and is raised without a call so that users see
# the same kind of text whichever layer refused their input.

# The tick facts of the date and duration cores, the one copy the R layer
# uses. A year is 366 days of 1460 ticks or 365 days of 1464 ticks; dates run
# from the start of 1000 to the start of 3000; durations span at most 2000
# years either way.
ticks_per_year <- 366 * 1460 # = 365 * 1464 = 534360
# The same as an integer, for integer arithmetic on stored ticks.
year_ticks <- as.integer(ticks_per_year)
min_kronel <- 1000 * ticks_per_year
max_kronel <- 3000 * ticks_per_year
max_spanel <- 2000 * ticks_per_year
# The valid stored values of dates (TRUE) or durations (FALSE): lo and hi.
tick_bounds <- function(dates) {
  if (dates) c(min_kronel, max_kronel) else c(-max_spanel, max_spanel)
}

abort <- function(...) {
  stop_kronel(NULL, ...)
}

check_flag <- function(x, arg) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    abort("`", arg, "` must be TRUE or FALSE.")
  }
  invisible(x)
}

check_dots_empty <- function(...) {
  if (...length() > 0L) {
    dots <- names(list(...))
    if (is.null(dots) || !nzchar(dots[1])) {
      abort("Unexpected unnamed argument in `...`.")
    }
    abort("Unexpected argument `", dots[1], "`.")
  }
}

check_string <- function(x, arg) {
  if (!is.character(x) || length(x) != 1L || is.na(x)) {
    abort("`", arg, "` must be a single string.")
  }
  invisible(x)
}

# A logical vector holding nothing but NA stands for "missing" in any type,
# as it does throughout R (`kronel(NA, 1, 1)`, `c(x, NA)`).
is_all_na_logical <- function(x) {
  is.logical(x) && !is.object(x) && all(is.na(x))
}

# Year, month and day: integers, or doubles holding whole numbers. Doubles
# are left for the routines to check, which they do in the same pass that
# converts them; `whole_integers()` is the slow path that runs only when
# that check failed.
as_field <- function(x, arg) {
  if (is_all_na_logical(x)) {
    return(rep(NA_integer_, length(x)))
  }
  if (is.object(x) || !(is.integer(x) || is.double(x))) {
    abort("`", arg, "` must be an integer or double vector.")
  }
  x
}

# Runs `fast()`; if the routine refused anything (a double that is not an
# exact 32-bit integer, say), runs `slow()`, which checks its input on its
# own and raises the error users read, or repeats the routine's own. The
# refusal is never told apart by its text.
unless_inexact <- function(fast, slow) {
  tryCatch(fast(), error = function(e) slow())
}

# Fractions, NaN and infinities are refused with the field's name. Whole
# doubles beyond the 32-bit range are clamped to its ends, which are out of
# range for every field too, so they meet the same "out of range" rule (an
# error under `strict`, NA otherwise) as any other bad field value.
whole_integers <- function(x, arg) {
  if (!is.double(x)) {
    return(x)
  }
  if (!all((is.na(x) & !is.nan(x)) | (is.finite(x) & x == trunc(x)))) {
    abort("`", arg, "` must hold whole numbers.")
  }
  limit <- .Machine$integer.max
  cpp_asSafeIntegers(pmax(pmin(as.vector(x), limit), -limit))
}

field_integers <- function(x, arg) {
  if (!is.double(x)) {
    return(x)
  }
  unless_inexact(function() cpp_asSafeIntegers(x),
                 function() whole_integers(x, arg))
}

# Numbers such as day fractions: any integer or double vector, as doubles.
as_number <- function(x, arg) {
  if (is_all_na_logical(x)) {
    return(rep(NA_real_, length(x)))
  }
  if (is.object(x) || !(is.integer(x) || is.double(x))) {
    abort("`", arg, "` must be an integer or double vector.")
  }
  as.double(as.vector(x))
}

#' Recycling of arguments
#'
#' Every kronel function that takes several vectors, and every operator
#' between them, follows one rule: each argument has length 1 or the common
#' length, and an argument of length 1 is used for every element. Any other
#' length is an error that names the arguments and their lengths, even when
#' one length is a multiple of the other, so that a mistake in one argument
#' cannot pass unnoticed. An empty argument beside arguments of length 1
#' gives an empty result.
#'
#' This is the rule of vctrs and the tidyverse packages (clock and ivs
#' follow it too). Base R recycles shorter vectors whose length divides the
#' longer one silently, and others with a warning; kronel never does.
#' Subsetting is not recycling: `x[c(TRUE, FALSE)]` takes every other
#' element, as for base vectors.
#'
#' @examples
#' kronel(2024, 1:3, 1)
#' as_kronel("2024-01-01") + spanel(c(0, 0.5, 1))
#' try(kronel(2024, 1:2, 1:4))
#' @name kronel-recycling
NULL

# The recycling rule of every R function in the package (see
# ?kronel-recycling): every argument has length 1 or the common length.
# Lengths that are merely multiples of each other are refused, so that a
# mistake in one argument cannot pass unnoticed. `args` is a named list whose
# names are the labels used in the message. Returns the common length (0
# when an argument is empty and the others have length 1).
common_length <- function(args) {
  lens <- lengths(args)
  n <- if (any(lens == 0L)) 0L else max(lens)
  if (any(lens != 1L & lens != n)) {
    labels <- sprintf("%s (%d)", names(args), lens)
    listed <- if (length(labels) == 2L) {
      paste(labels, collapse = " and ")
    } else {
      paste0(paste(labels[-length(labels)], collapse = ", "), " and ",
             labels[length(labels)])
    }
    abort("Lengths of ", listed, " must be equal, or 1.")
  }
  n
}

# Element i of an argument of length 1 or the common length.
element <- function(x, i) {
  elements_at(x, i)[[1L]]
}

# The elements at positions `i` of a recycled argument.
elements_at <- function(x, i) {
  x[(i - 1L) %% length(x) + 1L]
}

# An argument of length 1 or n, brought to length n (without a copy when it
# has it already).
full_length <- function(x, n) {
  if (length(x) == n) x else rep_len(x, n)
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

# vctrs restores any bare vector into a class built on new_vctr(), so
# `x[1] <- 5L` would hide a raw integer inside a kronel. Casts from bare
# vectors are refused instead; a logical NA still fills in as missing.
refuse_cast <- function(x, to, ..., x_arg = "", to_arg = "") {
  vctrs::stop_incompatible_cast(x, to, x_arg = x_arg, to_arg = to_arg)
}

# ---- Behaviour shared by the vector classes
#
# print(), `[` and c() of the three classes are one function each.

# print(): `max` as base R's print() takes it; other arguments must be ones
# that the class's format() method knows, so a misspelt one is an error
# rather than silently ignored.
print_vector <- function(x, max = NULL, ...) {
  format_method <- utils::getS3method("format", class(x)[1L])
  dots <- names(list(...))
  known <- setdiff(names(formals(format_method)), c("x", "..."))
  if (...length() > 0L && (is.null(dots) || !all(dots %in% known))) {
    unknown <- if (is.null(dots)) "" else dots[!dots %in% known][1]
    if (!nzchar(unknown)) {
      abort("Unexpected unnamed argument in `...`.")
    }
    abort("Unexpected argument `", unknown, "`.")
  }
  if (is.null(max)) {
    max <- getOption("max.print", 99999L)
  }
  if (!is.numeric(max) || length(max) != 1L || is.na(max) || max < 0) {
    abort("`max` must be a single number, at least 0.")
  }
  n <- length(x)
  cat("<", vctrs::vec_ptype_full(x), "[", n, "]>\n", sep = "")
  if (n > 0L) {
    shown <- if (n > max) x[seq_len(max)] else x
    if (length(shown) > 0L) {
      print(format(shown, ...), quote = FALSE)
    }
    if (n > max) {
      cat(" [ reached getOption(\"max.print\") -- omitted", n - max,
          "entries ]\n")
    }
  }
  invisible(x)
}

# `x[i]` with a logical `i` shorter than `x` recycles it, as for base
# vectors (`x[c(TRUE, FALSE)]` takes every other element, `x[logical()]`
# nothing); vctrs refuses both.
subset_vector <- function(x, i, ...) {
  if (!missing(i) && is.logical(i) && !is.object(i) &&
      length(i) < length(x)) {
    i <- if (length(i) == 0L) integer() else rep_len(i, length(x))
  }
  NextMethod()
}

combine_vector <- function(...) {
  with_argument_names(NextMethod())
}

#' @export
print.kronel <- print_vector

#' @export
print.spanel <- print_vector

#' @export
print.kronel_interval <- print_vector

#' @export
`[.kronel` <- subset_vector

#' @export
`[.spanel` <- subset_vector

#' @export
`[.kronel_interval` <- subset_vector

#' @export
c.kronel <- combine_vector

#' @export
c.spanel <- combine_vector

#' @export
c.kronel_interval <- combine_vector

# vctrs names the arguments of c(), min(), sum() and the like `..1`, `..2`,
# which the user never wrote. These primitives hand their methods values,
# not expressions, so the arguments are named by position instead.
with_argument_names <- function(expr) {
  tryCatch(expr, vctrs_error_incompatible_type = function(e) {
    abort(gsub("`\\.\\.([0-9]+)`", "argument \\1", conditionMessage(e)))
  })
}

# The left side unless it is NULL.
`%||%` <- function(x, y) if (is.null(x)) y else x

# ---- Count arguments
#
# Every count a user gives (`n`, `length.out`, the number in a `by` string,
# a `missing` or `no_match` value) passes through as_count(): a single
# whole number within [lo, hi] (finite, so that no later product or sum can
# overflow into NA), or NA where `na` allows it. The one message form names
# the argument and the accepted range; `also` lists what else the argument
# takes, such as '"drop", "error"'. Gives an integer, or a double when the
# range goes beyond the integers.
as_count <- function(x, arg, lo = 0, hi = .Machine$integer.max,
                        na = FALSE, also = NULL) {
  one <- length(x) == 1L && !is.object(x)
  if (one && na && is.logical(x) && is.na(x)) {
    return(NA_integer_)
  }
  ok <- one && is.numeric(x) &&
    ((na && is.na(x) && !is.nan(x)) ||
       (is.finite(x) && x == trunc(x) && x >= lo && x <= hi))
  if (!isTRUE(ok)) {
    number <- function(v) format(v, scientific = FALSE, trim = TRUE)
    range <- paste0("a whole number from ", number(lo), " to ", number(hi))
    choices <- c(also, range, if (na) "NA")
    listed <- if (length(choices) == 1L) {
      choices
    } else {
      paste(paste(choices[-length(choices)], collapse = ", "), "or",
            choices[length(choices)])
    }
    abort("`", arg, "` must be ", listed, ".")
  }
  if (is.na(x)) {
    return(NA_integer_)
  }
  if (hi <= .Machine$integer.max && lo >= -.Machine$integer.max) {
    as.integer(x)
  } else {
    as.double(x)
  }
}
