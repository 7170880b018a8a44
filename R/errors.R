# Errors that say where. A strict conversion first asks the routine itself
# to be strict (`fast_or_explain()`): that costs nothing over the lenient
# call and, when every element is valid, is the whole job. Only when the
# routine stops does the R layer run the lenient call and look for the first
# NA that the input did not ask for, asking the strict routine, on that one
# element, for the library's reason (`stop_at_first_failure()`).

# `fast()` is the routine called in the mode that stops at what the R layer
# refuses (`strict = TRUE`, and for text readers also blank text);
# `explain()` the lenient call followed by the R layer's checks, which raise
# the error that users read (or return the value, where the R layer accepts
# what the routine refuses). With `use_fast` FALSE only `explain()` runs.
fast_or_explain <- function(use_fast, fast, explain) {
  if (use_fast) {
    out <- tryCatch(fast(), error = function(e) NULL)
    if (!is.null(out)) {
      return(out)
    }
  }
  explain()
}

# The common case: `run(strict)` calls the routine, and a strict failure is
# explained by running it leniently and handing the result to
# `find_failure(out)`, which raises the error (`stop_at_first_failure()`).
strictly <- function(strict, run, find_failure) {
  fast_or_explain(strict, function() run(TRUE), function() {
    out <- run(FALSE)
    if (strict) {
      find_failure(out)
    }
    out
  })
}

# `out`: the non-strict result; `expected_na`: TRUE where NA is the right
# answer (missing input), evaluated only when `out` holds an NA, or a
# function giving it for the positions it is passed; `arg`: the
# user's argument name; `reason_at(i)`: runs the strict routine on element i
# and so raises its message; `text`: the input as text, quoted in the
# message when given; `describe(i)`: when given, the description of element
# i that replaces `arg[i]` and `text` (for values built from several
# arguments).
stop_at_first_failure <- function(out, expected_na, arg, reason_at,
                                  text = NULL, describe = NULL) {
  if (!anyNA(out)) {
    return(invisible(out))
  }
  # Only the missing results are looked at, so that inputs with a few NA
  # cost a pass over the result, not masks as long as the input.
  missing_at <- which(is.na(out))
  expected <- if (is.function(expected_na)) {
    expected_na(missing_at)
  } else {
    expected_na[missing_at]
  }
  failed <- missing_at[!expected]
  if (length(failed) == 0L) {
    return(invisible(out))
  }
  i <- failed[1L]
  reason <- tryCatch(
    {
      reason_at(i)
      NULL
    },
    error = conditionMessage
  )
  if (is.null(reason)) {
    reason <- "the value is outside the range of valid values."
  }
  if (!is.null(describe)) {
    where <- describe(i)
  } else {
    where <- paste0("`", arg, "[", i, "]`")
    if (!is.null(text)) {
      where <- paste0(where, " (", quote_text(text[[i]]), ")")
    }
  }
  abort("Can't convert ", where, ": ", reason)
}

# Input text as the message shows it: escaped, and cut short when long, so
# that a huge string cannot push the reason out of the message.
quote_text <- function(text, width = 60L) {
  shown <- encodeString(text)
  if (nchar(shown) > width) {
    shown <- paste0(substr(shown, 1L, width - 3L), "...")
  }
  paste0("\"", shown, "\"")
}
