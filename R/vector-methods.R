# print(), `[` and c() of the three classes are one function each.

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
