# Every error the package raises itself is a condition of class
# "kronel_error", and of a more precise class where programs may want to
# tell kinds apart:
#
#   kronel_error_invalid_date      text, fields, numbers, base dates or
#                                  date-times that are no date
#   kronel_error_invalid_duration  text or numbers that are no duration
#   kronel_error_invalid_interval  text that is no interval
#   kronel_error_invalid_shift     a calendar shift that lands on no day
#   kronel_error_no_match          an interval lookup without an answer
#   kronel_error_missing_needle    an interval lookup with a missing needle
#   kronel_error_type              an argument that must be a kronel vector
#   kronel_error_argument          an argument kronel has no use for: a
#                                  unit or layout it cannot read, a location
#                                  outside its vector, a column named twice,
#                                  a required argument left out
#   kronel_error_subscript         `x[[i]]` of an element `x` does not have
#
# Errors about one element carry its `position`, the `input` as the user
# gave it (the text; NULL for fields, numbers and base dates) and the
# `reason` as fields of the condition. The constructors for them all live here, and
# every reader raises its element errors through stop_invalid_element().
#
# Two kinds of error come from elsewhere: vctrs raises its own classes
# (vctrs_error_incompatible_op, vctrs_error_cast) for arithmetic and casts
# that are not defined, and the compiled check of a spanel's `year_unit`
# stops with a plain error (a unit too long or holding control
# characters). The package raises no warnings.

# Raises an error of class `class` (most specific first, or NULL for the
# plain "kronel_error"), its message pasted from `...`; `.fields` are added
# to the condition. Like every message of the package it is raised without
# a call, so users see the same text whichever layer refused their input.
stop_kronel <- function(class, ..., .fields = list()) {
  message <- paste0(...)
  cnd <- structure(
    c(list(message = message, call = NULL), .fields),
    class = c(class, "kronel_error", "error", "condition")
  )
  stop(cnd)
}

abort <- function(...) {
  stop_kronel(NULL, ...)
}

# A function that wants a kronel was given something else: the message
# says how to make one.
stop_not_kronel <- function(x, arg) {
  hint <- if (inherits(x, c("Date", "POSIXt")) ||
              (is.character(x) && !is.object(x))) {
    " Convert it first, as in `as_kronel(x)`."
  } else {
    " Make one with `as_kronel()` or `kronel()`."
  }
  stop_kronel("kronel_error_type", "`", arg, "` must be a kronel vector.",
              hint, .fields = list(arg = arg))
}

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
                                  text = NULL, describe = NULL,
                                  class = "kronel_error_invalid_date") {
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
  input <- if (is.null(text)) NULL else text[[i]]
  stop_invalid_element(class, i, reason, arg, input,
                       if (!is.null(describe)) describe(i))
}

# The one error for an element that does not convert:
# "Can't convert `x[2]` (\"2024-13-01\"): reason", of the reader's class,
# with the element's position, its input (when there is text to show) and
# the reason as fields. `where` replaces `arg[i]` and the quoted input for
# elements described otherwise (values built from several arguments).
stop_invalid_element <- function(class, i, reason, arg = "x", input = NULL,
                                 where = NULL) {
  if (is.null(where)) {
    where <- describe_element(arg, i, if (!is.null(input)) quote_text(input))
  }
  stop_kronel(class, "Can't convert ", where, ": ", reason,
              .fields = list(position = i, input = input, reason = reason))
}

# Blank text is refused in one wording, naming the class: the one the
# compiled readers of dates and durations use themselves.
blank_text_reasons <- c(
  kronel_error_invalid_date = "Blank kronel text (and blank_is_NA is FALSE).",
  kronel_error_invalid_duration =
    "Blank spanel text (and blank_is_NA is FALSE).",
  kronel_error_invalid_interval =
    "Blank interval text (and blank_is_NA is FALSE)."
)

stop_blank_text <- function(i, class = "kronel_error_invalid_date") {
  stop_invalid_element(class, i, blank_text_reasons[[class]], input = "")
}

# Text whose bytes are no characters in its encoding: the reason says how
# to give the encoding.
stop_invalid_encoding <- function(i, input, class = "kronel_error_invalid_date") {
  stop_invalid_element(
    class, i,
    paste0("the text holds bytes that are no characters in its encoding. ",
           "Give its encoding first, as in ",
           "`iconv(x, from = \"latin1\", to = \"UTF-8\")`."),
    input = input
  )
}

# The one way a message says where: "`x[2]`", followed by the element as
# the user wrote it ("`x[2]` (\"2024-13-01\")") when it is shown.
describe_element <- function(arg, i, shown = NULL) {
  where <- paste0("`", arg, "[", i, "]`")
  if (!is.null(shown)) {
    where <- paste0(where, " (", shown, ")")
  }
  where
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

# ---- The recurring shapes of messages
#
# Each shape is built in one place, so that callers give only what differs
# and a message can't drift from its siblings.

# "`arg` must be TRUE or FALSE.": `...` is what `arg` must do, without the
# final full stop.
stop_arg_must <- function(arg, ..., class = NULL) {
  stop_kronel(class, "`", arg, "` must ", ..., ".")
}

# The same shape for an argument of class kronel_error_argument.
stop_bad_argument <- function(arg, ...) {
  stop_arg_must(arg, ..., class = "kronel_error_argument")
}

# A required argument left out; `example` is a call that gives it.
stop_missing_argument <- function(arg, example) {
  stop_bad_argument(arg, "be given, as in `", example, "`")
}

# cut() of dates given `breaks` it cannot read.
stop_cut_breaks <- function() {
  stop_bad_argument("breaks", "be a calendar unit such as \"month\", a ",
                    "number of cells, or a kronel vector")
}

# `x[[i]]` where `x` has no such element: `i` as the user wrote it
# (deparsed), and what `x` does have.
stop_subscript <- function(i, has) {
  stop_kronel("kronel_error_subscript", "Can't extract `x[[", i, "]]`: ",
              has, ".")
}

# "`arg` can't be empty.", the same way.
stop_arg_cant <- function(arg, ...) {
  abort("`", arg, "` can't ", ..., ".")
}

# An argument in `...` that nothing takes; `name` "" for an unnamed one.
# `why`, when given, follows the name after a colon.
stop_unexpected_argument <- function(name, why = NULL) {
  if (!nzchar(name)) {
    abort("Unexpected unnamed argument in `...`.")
  }
  abort("Unexpected argument `", name, "`", if (!is.null(why)) ": ", why,
        ".")
}

# `x` of a class (`cls`, "Date") that has no conversion to `to` ("a
# kronel"); `unless` names the exception, when there is one.
stop_cannot_convert <- function(cls, to, unless = NULL) {
  abort("`x` of class <", cls, "> cannot be converted to ", to,
        if (!is.null(unless)) " ", unless, ".")
}

# An operation the classes refuse: `what` is the call as the user would
# write it ("mean(<kronel>)"), `...` what follows (". Advice.", or ": why."),
# or just the full stop.
stop_not_permitted <- function(what, ...) {
  rest <- if (...length() > 0L) paste0(...) else "."
  abort(what, " is not permitted", rest)
}

# vctrs restores any bare vector into a class built on new_vctr(), so
# `x[1] <- 5L` would hide a raw integer inside a kronel. Casts from bare
# vectors are refused instead; a logical NA still fills in as missing.
refuse_cast <- function(x, to, ..., x_arg = "", to_arg = "") {
  vctrs::stop_incompatible_cast(x, to, x_arg = x_arg, to_arg = to_arg)
}

# vctrs names the arguments of c(), min(), sum() and the like `..1`, `..2`,
# which the user never wrote. These primitives hand their methods values,
# not expressions, so the arguments are named by position instead.
with_argument_names <- function(expr) {
  tryCatch(expr, vctrs_error_incompatible_type = function(e) {
    abort(gsub("`\\.\\.([0-9]+)`", "argument \\1", conditionMessage(e)))
  })
}

stop_at_invalid_day <- function(x, n, unit, i, reason, arg) {
  xi <- if (length(x) == 1L) 1L else i
  ni <- if (length(n) == 1L) n else n[i]
  stop_kronel(
    "kronel_error_invalid_shift",
    "Can't add ", ni, " ", unit, if (abs(ni) != 1L) "s", " to ",
    describe_element(arg, xi, format(x[xi])), ": ", reason,
    " Choose another `invalid`: ",
    "\"previous\", \"next\", \"overflow\" or \"NA\".",
    .fields = list(position = i, input = x[xi])
  )
}

# No single element is allowed to leave the range; the last one is the
# farthest, so it is checked, in doubles, before the result is allocated.
stop_past_range <- function() {
  abort("`length.out` is too long: the sequence would leave the range of ",
        "dates, 1000-01-01.0 to 3000-01-01.0.")
}

stop_no_match <- function(i) {
  stop_kronel("kronel_error_no_match",
              "Each value of `needles` must have a match in `haystack`.\n",
              "x ", describe_element("needles", i), " does not have a match.",
              .fields = list(position = i))
}

# `missing = "error"` refuses the first missing needle before any search:
# the join engine can let one through when other needles tie with it.
refuse_missing_needles <- function(nd, missing) {
  if (nd$any_miss && identical(missing, "error")) {
    stop_missing_needle(which(nd$miss)[1L])
  }
  invisible()
}

stop_missing_needle <- function(i) {
  stop_kronel("kronel_error_missing_needle",
              "`needles` can't contain missing values.\n",
              "x ", describe_element("needles", i), " is missing.",
              .fields = list(position = i))
}

not_permitted <- function(fn, class) {
  stop_not_permitted(paste0(fn, "(<", class, ">)"))
}

# ---- Statistics: only those that order intervals mean anything

interval_not_permitted <- function(fn) {
  stop_not_permitted(paste0(fn, "(<kronel_interval>)"),
                     ". Intervals are no numbers: use interval_start(), ",
                     "interval_end() or interval_duration().")
}

abort_pairwise <- function(i, what) {
  m <- pairwise_messages[[what]]
  m[-1L] <- paste("i", sprintf(m[-1L], i))
  abort(paste(m, collapse = "\n"))
}

# Stops at the first TRUE of `bad`, naming its position in the full vector.
refuse_where <- function(bad, rows, what) {
  if (any(bad)) {
    abort_pairwise(rows[which(bad)[1L]], what)
  }
}
