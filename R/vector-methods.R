# print(), `[` and c() of the three classes are one function each.

# ---- Behaviour shared by the vector classes
#
# print(), `[` and c() of the three classes are one function each.

# print(): `max` as base R's print() takes it; other arguments must be ones
# that the class's format() method knows, or printer arguments, which it
# ignores, so a misspelt one is an error rather than silently ignored.
print_vector <- function(x, max = NULL, ...) {
  format_method <- utils::getS3method("format", class(x)[1L])
  dots <- names(list(...))
  known <- c(setdiff(names(formals(format_method)), c("x", "...")),
             printer_arguments)
  if (...length() > 0L && (is.null(dots) || !all(dots %in% known))) {
    unknown <- if (is.null(dots)) "" else dots[!dots %in% known][1]
    stop_unexpected_argument(unknown)
  }
  if (is.null(max)) {
    max <- getOption("max.print", 99999L)
  }
  if (!is.numeric(max) || length(max) != 1L || is.na(max) || max < 0) {
    stop_arg_must("max", "be a single number, at least 0")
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

# `x[[i]]`: one element, by position or name. Base R would refuse a
# position past the end, a name `x` lacks or several of either with
# "subscript out of bounds" and the like; here the message says what `x`
# has. Negative positions are left to base R.
extract_vector <- function(x, i, ...) {
  if (!missing(i) && !is.object(i) &&
      (is.numeric(i) || is.logical(i) || is.character(i))) {
    n <- length(x)
    refuse <- function(has) {
      stop_subscript(deparse(i, width.cutoff = 60L, nlines = 1L), has)
    }
    if (length(i) != 1L) {
      refuse("`[[` takes one position or name; write `x[i]` for several")
    }
    positions <- if (n == 0L) {
      "`x` is empty"
    } else {
      paste0("write a position from 1 to ", n, ", the length of `x`")
    }
    if (is.character(i) && (is.na(i) || !i %in% names(x))) {
      refuse(if (is.null(names(x))) {
        paste0("`x` has no names; ", positions)
      } else {
        "`x` has no element of that name; write one of `names(x)`"
      })
    }
    if (!is.character(i) && (is.na(i) || (i >= 0 && (i < 1 || i >= n + 1)))) {
      refuse(positions)
    }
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
`[[.kronel` <- extract_vector

#' @export
`[[.spanel` <- extract_vector

#' @export
`[[.kronel_interval` <- extract_vector

#' @export
c.kronel <- combine_vector

#' @export
c.spanel <- combine_vector

#' @export
c.kronel_interval <- combine_vector
