# The one recycling rule of every function that takes several vectors.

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
  recycled_elements(x, i)[[1L]]
}

# The elements at positions `i` of a recycled argument.
recycled_elements <- function(x, i) {
  x[(i - 1L) %% length(x) + 1L]
}

# An argument of length 1 or n, brought to length n (without a copy when it
# has it already).
full_length <- function(x, n) {
  if (length(x) == n) x else rep_len(x, n)
}

# Operands of length 1 are recycled, other lengths must match.
check_operand_lengths <- function(x, y) {
  common_length(list("the left operand" = x, "the right operand" = y))
}
