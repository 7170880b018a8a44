# Argument checks shared by the three classes. Every message is a whole
# sentence that names the offending argument in backquotes, like the messages
# of the compiled routines, and is raised without a call so that users see
# the same kind of text whichever layer refused their input.

check_flag <- function(x, arg) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    stop_arg_must(arg, "be TRUE or FALSE")
  }
  invisible(x)
}

check_dots_empty <- function(...) {
  if (...length() > 0L) {
    dots <- names(list(...))
    stop_unexpected_argument(if (is.null(dots)) "" else dots[1])
  }
}

# The arguments that printers hand to the format() or print() of every
# column or element, whatever its class: those of format.default() and
# print.default(), which base R's data-frame printing and summaries, knitr's
# kable() and viewers pass on, and data.table's `timezone`. As format.Date()
# does, the three classes take and ignore them; an argument that is neither
# one of these nor a method's own is a mistake, misspelt most likely.
printer_arguments <- setdiff(
  c(names(formals(base::format.default)), names(formals(base::print.default)),
    "timezone"),
  c("x", "...")
)

# The `...` of format(): printer arguments only, all named.
check_format_dots <- function(...) {
  if (...length() == 0L) {
    return(invisible())
  }
  given <- names(list(...))
  if (is.null(given) || !all(nzchar(given))) {
    stop_unexpected_argument("")
  }
  unknown <- setdiff(given, printer_arguments)
  if (length(unknown) > 0L) {
    stop_unexpected_argument(unknown[1L], "kronel text has no such option")
  }
}

check_string <- function(x, arg) {
  if (!is.character(x) || length(x) != 1L || is.na(x)) {
    stop_arg_must(arg, "be a single string")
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
  x <- drop_ts(x)
  if (is.object(x) || !(is.integer(x) || is.double(x))) {
    stop_arg_must(arg, "be an integer or double vector")
  }
  x
}

# A `ts` of numbers is numbers with the times of a series attached, as
# `time(Nile)` is: they are taken as numbers, without the times.
drop_ts <- function(x) {
  if (inherits(x, "ts") && is.null(dim(x)) && is.numeric(x)) {
    return(as.vector(x))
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
    stop_arg_must(arg, "hold whole numbers")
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
  x <- drop_ts(x)
  if (is.object(x) || !(is.integer(x) || is.double(x))) {
    stop_arg_must(arg, "be an integer or double vector")
  }
  as.double(as.vector(x))
}

# Whole numbers of units as integers; NA allowed.
check_whole_numbers <- function(n, arg) {
  if (is_all_na_logical(n)) {
    return(rep(NA_integer_, length(n)))
  }
  if (is.object(n) || !(is.integer(n) || is.double(n))) {
    stop_arg_must(arg, "be an integer or double vector")
  }
  n <- as.vector(n)
  if (is.double(n)) {
    ok <- is.na(n) & !is.nan(n) | is.finite(n) & n == trunc(n)
    if (!all(ok)) {
      stop_arg_must(arg, "hold whole numbers")
    }
    # Beyond two billion minutes every shift leaves the range anyway.
    n <- as.integer(pmax(pmin(n, 2e9), -2e9))
  }
  n
}

# ---- Count arguments
#
# A count argument (`n` of the roundings; `missing`, `no_match` and
# `remaining` of the interval relations) passes through as_count(): a single
# whole number within [lo, hi] that is no classed object (finite, so that no
# later product or sum can overflow into NA), or NA where `na` allows it.
# The message names the argument and the accepted range; `also` lists what
# else the argument takes, such as '"drop", "error"', and `must` words the
# range otherwise. Gives an integer, or a double when the range goes beyond
# the integers. Not counts in this sense: `length.out` of seq(), which may
# be infinite so that its message can say the sequence is too long; the
# number in a `by` string, which units.R reads; `week_start` and `type`,
# choices among a few numbers; and the numbers of cells of cut() and
# hist(), bounded by the data.
as_count <- function(x, arg, lo = 0, hi = .Machine$integer.max,
                     na = FALSE, also = NULL, must = NULL) {
  one <- length(x) == 1L && !is.object(x)
  if (one && na && is.logical(x) && is.na(x)) {
    return(NA_integer_)
  }
  ok <- one && is.numeric(x) &&
    ((na && is.na(x) && !is.nan(x)) ||
       (is.finite(x) && x == trunc(x) && x >= lo && x <= hi))
  if (!isTRUE(ok) && !is.null(must)) {
    stop_arg_must(arg, must)
  }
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
    stop_arg_must(arg, "be ", listed)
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

check_choice <- function(x, choices, arg) {
  if (!is.character(x) || length(x) != 1L || is.na(x) || !x %in% choices) {
    stop_arg_must(arg, "be one of ",
                  paste0('"', choices, '"', collapse = ", "))
  }
  x
}

# One of `strings`, or a whole number (or NA) for a location or a count,
# checked by the package's one count check.
check_string_or_count <- function(x, arg, strings) {
  if (is_string_in(x, strings)) {
    return(x)
  }
  as_count(x, arg, lo = -.Machine$integer.max, na = TRUE,
              also = paste0('"', strings, '"'))
}

is_string_in <- function(x, choices) {
  is.character(x) && length(x) == 1L && !is.na(x) && x %in% choices
}

check_trim <- function(trim) {
  if (!is.numeric(trim) || length(trim) != 1L || is.na(trim)) {
    stop_arg_must("trim", "be a single number")
  }
  trim
}
