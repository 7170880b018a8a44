# Argument checks shared by the three classes. Every message is a whole
# sentence that names the offending argument in backquotes, like the messages
# of the compiled routines, and is raised without a call so that users see
# the same kind of text whichever layer refused their input.

ticks_per_year <- 534360
min_kronel <- 534360000
max_kronel <- 1603080000
max_spanel <- 1068720000

abort <- function(...) {
  stop(paste0(...), call. = FALSE)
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

# Year, month and day: integers, or doubles holding whole numbers. Whole
# doubles beyond the 32-bit range are clamped to its ends, which are out of
# range for every field too, so they meet the same "out of range" rule (an
# error under `strict`, NA otherwise) as any other bad field value instead of
# a conversion error.
as_field <- function(x, arg) {
  if (is_all_na_logical(x)) {
    return(rep(NA_integer_, length(x)))
  }
  if (is.object(x) || !(is.integer(x) || is.double(x))) {
    abort("`", arg, "` must be an integer or double vector.")
  }
  x <- as.vector(x)
  if (is.integer(x)) {
    return(x)
  }
  if (!all((is.na(x) & !is.nan(x)) | (is.finite(x) & x == trunc(x)))) {
    abort("`", arg, "` must hold whole numbers.")
  }
  limit <- .Machine$integer.max
  pmax(pmin(x, limit), -limit)
}

fields_as_integers <- function(x) {
  if (is.double(x)) cpp_asSafeIntegers(x) else x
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

# The recycling rule of the R functions: every argument has length 1 or the
# common length. Lengths that are merely multiples of each other are refused,
# so that a mistake in one argument cannot pass unnoticed. `args` is a named
# list whose names are the labels used in the message. Returns the common
# length (0 when an argument is empty and the others have length 1).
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

# Doubles holding whole tick counts back to integers; anything outside
# [lo, hi] becomes NA, so arithmetic never wraps into a wrong value.
ticks_in_range <- function(v, lo, hi) {
  v[is.na(v) | v < lo | v > hi] <- NA
  as.integer(v)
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
