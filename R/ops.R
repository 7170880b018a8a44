# Operators of the three classes, and how they meet base R's date-time
# classes. One function serves as the Ops method of all three, so that R's
# group dispatch sees the same method on both sides of `kronel + spanel` and
# calls it (two different methods make R warn and fall back to raw numbers).
# Dates compare with base R's dates and with date text as instants, read
# strictly as as_kronel() reads them; arithmetic with base R's dates, clock
# times and plain numbers is refused with the spelling that works.

compare_ops <- c("==", "!=", "<", "<=", ">", ">=")

kronel_classes <- c("kronel", "spanel", "kronel_interval")

ops_method <- function(e1, e2) {
  if (missing(e2)) {
    return(vctrs::vec_arith(.Generic, e1, vctrs::MISSING()))
  }
  cls <- if (.Generic %in% compare_ops) plain_pair(e1, e2)
  if (!is.null(cls)) {
    # Two plain integer vectors of one class compare as R compares integers,
    # if every value is missing or in range (checked after; if not, the
    # answer is dropped and the general path decides). R's own comparison
    # reads the vectors where they are, where unclass() would hand it a view
    # that it copies in full first. An empty .Class sends NextMethod() to
    # that internal comparison, past vctrs' methods; it keeps no class and,
    # as there are no names, no attribute.
    .Class <- character()
    out <- NextMethod()
    if (plain_valid(e1, cls) && plain_valid(e2, cls)) {
      return(out)
    }
  }
  kronel_ops(.Generic, e1, e2)
}

#' @export
Ops.kronel <- ops_method

#' @export
Ops.spanel <- ops_method

#' @export
Ops.kronel_interval <- ops_method

# `op` between two operands, at least one of a kronel class.
kronel_ops <- function(op, e1, e2) {
  if (op %in% compare_ops) {
    if (inherits(e1, "kronel") || inherits(e2, "kronel")) {
      e1 <- as_compared_kronel(e1)
      e2 <- as_compared_kronel(e2)
    }
    return(compare_values(op, e1, e2))
  }
  refuse_base_operand(op, e1, e2)
  vctrs::vec_arith(op, e1, e2)
}

is_base_instant <- function(x) {
  inherits(x, c("Date", "POSIXct"))
}

is_plain_number <- function(x) {
  is.numeric(x) && !is.object(x)
}

# Base R's dates and date text become kronels, strictly.
as_compared_kronel <- function(x) {
  if (is_base_instant(x) || (is.character(x) && !is.object(x))) {
    as_kronel(x)
  } else {
    x
  }
}

compare_values <- function(op, e1, e2) {
  cls <- intersect(c(class(e1), class(e2)), kronel_classes)[1]
  fits <- function(x) inherits(x, cls) || is_all_na_logical(x)
  if (!fits(e1) || !fits(e2)) {
    abort("Can't compare ", operand_label(e1), " with ", operand_label(e2),
          ". Compare ", compare_hint(list(e1, e2)), ".")
  }
  check_operand_lengths(e1, e2)
  fast <- compare_ticks(op, e1, e2, cls)
  if (!is.null(fast)) {
    return(fast)
  }
  switch(
    op,
    "==" = vctrs::vec_equal(e1, e2),
    "!=" = !vctrs::vec_equal(e1, e2),
    "<" = vctrs::vec_compare(e1, e2) < 0L,
    "<=" = vctrs::vec_compare(e1, e2) <= 0L,
    ">" = vctrs::vec_compare(e1, e2) > 0L,
    ">=" = vctrs::vec_compare(e1, e2) >= 0L
  )
}

# match() and %in% compare what mtfrm() gives for each side that is an
# object, and leave text as it is. Dates are compared as comparisons compare
# them: when match() has a kronel on one side and date text, a Date or a
# POSIXct on the other, that side is read strictly (an error if it holds no
# date), and each date is given the other side's own form of the value it
# equals, so that the two meet exactly where `==` would say TRUE. Anything
# else beside a kronel is refused as `==` refuses it. The other side is
# found in the frame that holds match()'s arguments: that of match(), or of
# %in% and is.element(), into which R's compiler inlines match(). Called
# from anywhere else, the dates give their ticks. Registered in .onLoad, as R before 4.1 has no mtfrm().
mtfrm.kronel <- function(x) {
  ticks <- vec_proxy_equal.kronel(x)
  frame <- parent.frame()
  names <- ls(frame, sorted = FALSE)
  given <- intersect(c("x", "el"), names)
  if (!"table" %in% names || length(given) != 1L) {
    return(ticks)
  }
  needles <- get(given, envir = frame)
  other <- if (identical(needles, x)) frame$table else needles
  if (inherits(other, "kronel") || is_all_na_logical(other)) {
    return(if (is.logical(other)) as.character(ticks) else ticks)
  }
  if (!(is_base_instant(other) || (is.character(other) && !is.object(other)))) {
    abort("Can't match ", operand_label(x), " with ", operand_label(other),
          ". Match ", compare_hint(list(x)), ".")
  }
  other_dates <- vec_proxy_equal.kronel(
    read_dates_as(other, if (identical(needles, x)) "table" else given)
  )
  other_form <- if (is.object(other)) mtfrm(other) else as.vector(other)
  at <- match(ticks, other_dates)
  out <- as.character(other_form)[at]
  # Dates without a partner get a form that no text or base date has.
  unmatched <- is.na(at)
  out[unmatched] <- paste0("<kronel ", ticks[unmatched], ">")
  out
}

# Dates and durations held as plain integers of their valid range (the
# usual case) compare as those integers, at the cost of comparing Dates: one
# pass for the answer and one over each operand to rule out stored values
# outside the range, which count as missing. NULL when the general path
# must decide.
compare_ticks <- function(op, e1, e2, cls) {
  if (identical(cls, "kronel_interval")) {
    return(NULL)
  }
  a <- plain_ticks_in_range(e1)$d
  b <- plain_ticks_in_range(e2)$d
  if (is.null(a) || is.null(b)) {
    return(NULL)
  }
  switch(op,
    "==" = a == b, "!=" = a != b, "<" = a < b, "<=" = a <= b,
    ">" = a > b, ">=" = a >= b
  )
}

compare_hint <- function(operands) {
  if (any(vapply(operands, inherits, logical(1), "kronel"))) {
    "dates with kronel, Date or POSIXct values or date text"
  } else if (any(vapply(operands, inherits, logical(1), "spanel"))) {
    "durations with durations, such as `x > spanel(1)`"
  } else {
    "intervals with intervals"
  }
}

operand_label <- function(x) {
  cls <- c("kronel", "spanel", "kronel_interval", "Date", "POSIXct",
           "difftime")
  known <- cls[vapply(cls, function(c) inherits(x, c), logical(1))]
  paste0("<", if (length(known)) known[1] else vctrs::vec_ptype_full(x), ">")
}

# Arithmetic that base R's types would take but that means nothing here:
# the message says what to write instead.
refuse_base_operand <- function(op, e1, e2) {
  advice <- NULL
  kronel_side <- inherits(e1, "kronel") || inherits(e2, "kronel")
  spanel_side <- inherits(e1, "spanel") || inherits(e2, "spanel")
  other <- if (inherits(e1, kronel_classes)) e2 else e1
  moves <- op %in% c("+", "-")
  if (is_base_instant(other)) {
    advice <- if (kronel_side && op == "-") {
      if (inherits(e1, "kronel")) {
        "Convert the other date first, as in `x - as_kronel(y)`."
      } else {
        "Convert the other date first, as in `as_kronel(x) - y`."
      }
    } else if (spanel_side && moves) {
      paste0("Convert the date first, as in `as_kronel(x) ", op,
             " spanel(1)`.")
    } else {
      "Dates do not add up: move a date by a spanel, as in `x + spanel(1)`."
    }
  } else if (inherits(other, "difftime")) {
    advice <- if (kronel_side) {
      paste("A kronel moves by durations in years, as in `x + spanel(1)`;",
            "to move by clock time, write",
            "`as_kronel(as.POSIXct(x, tz = \"UTC\") + d)`.")
    } else {
      "A spanel counts years: make one from a number of years, as in `spanel(1)`."
    }
  } else if (kronel_side && inherits(other, c("Period", "Duration"))) {
    advice <- lubridate_advice(op, e1, e2)
  } else if (is_plain_number(other) && (kronel_side || moves)) {
    advice <- if (moves) {
      paste0("A number has no unit: write `spanel(n)` for n years, as in ",
             "`x ", op, " spanel(1)`.")
    } else {
      "Dates cannot be scaled; durations can, as in `spanel(1) * 2`."
    }
  }
  if (!is.null(advice)) {
    stop_not_permitted(paste(operand_label(e1), op, operand_label(e2)),
                       ". ", advice)
  }
  invisible()
}

# lubridate's periods count calendar units and its durations seconds; a
# kronel moves by calendar units with kronel_add(), which asks what to do
# with a day that a month lacks, and keeps no seconds and no time zone. So
# rather than guess, the message writes the call that does the job.
lubridate_advice <- function(op, e1, e2) {
  kronel_first <- inherits(e1, "kronel")
  span <- if (kronel_first) e2 else e1
  if (!op %in% c("+", "-")) {
    return(paste0("Move a date with `kronel_add()`, as in ",
                  "`kronel_add(x, 1L, \"day\")`."))
  }
  if (!kronel_first && op == "-") {
    return(paste0("A date can't be subtracted from a ", class(span)[1L],
                  "; to move the date back write `kronel_add(x, -1L, ",
                  "\"day\")`."))
  }
  sign <- if (op == "-") -1 else 1
  # The count of each unit: the whole number where every element has the
  # same, else `n`.
  count <- function(v) {
    v <- unique(as.vector(v) * sign)
    if (length(v) == 1L && !is.na(v) && v %% 1 == 0) {
      paste0(format(v, scientific = FALSE), "L")
    } else {
      "n"
    }
  }
  nest <- function(units, counts) {
    call <- "x"
    for (i in seq_along(units)) {
      call <- paste0("kronel_add(", call, ", ", counts[i], ", \"", units[i],
                     "\"", if (units[i] %in% c("year", "month")) {
                       ", invalid = \"NA\""
                     }, ")")
    }
    call
  }
  if (inherits(span, "Period")) {
    slots <- list(year = span@year, month = span@month, day = span@day,
                  hour = span@hour, minute = span@minute + span@.Data / 60)
    used <- vapply(slots, function(v) any(v != 0, na.rm = TRUE), logical(1))
    if (!any(used)) used[["day"]] <- TRUE
    counts <- vapply(slots[used], count, "")
    whole <- all(unlist(slots[used]) %% 1 == 0, na.rm = TRUE)
    call <- nest(names(slots)[used], counts)
    paste0("Move a date by calendar units with `kronel_add()`: write `",
           call, "`", if (!whole) {
             ", `n` in whole minutes: a kronel keeps no seconds"
           } else if (any(counts == "n")) {
             ", `n` the counts of each element"
           },
           if (any(used[c("year", "month")])) {
             paste0(". `invalid = \"NA\"` gives NA for a day the month ",
                    "lacks, as `+ months()` does; lubridate's `%m+%` is ",
                    "`invalid = \"previous\"`")
           }, ".")
  } else {
    seconds <- span@.Data
    unit <- if (all(seconds %% 86400 == 0, na.rm = TRUE)) {
      c(day = 86400)
    } else if (all(seconds %% 3600 == 0, na.rm = TRUE)) {
      c(hour = 3600)
    } else if (all(seconds %% 60 == 0, na.rm = TRUE)) {
      c(minute = 60)
    }
    if (is.null(unit)) {
      paste0("A kronel keeps no seconds: move it by a duration in years, ",
             "as in `x ", op, " spanel(", format(seconds[1L]), " / 31556952)`.")
    } else {
      paste0("A kronel has no time zone: its days and hours are those of ",
             "the calendar and the clock, so write `",
             nest(names(unit), count(seconds / unit)), "`.")
    }
  }
}

# lubridate's periods take `+` and `-` with any other class in S4 methods,
# which run before any S3 method: kronel's own are set beside them when
# lubridate is loaded, in an environment of their own (the namespace is
# sealed by then).
lubridate_methods <- new.env()

register_lubridate_ops <- function(...) {
  if (!is.null(lubridate_methods$done)) {
    return(invisible())
  }
  lubridate_methods$done <- TRUE
  where <- lubridate_methods
  methods::setOldClass("kronel", where = where)
  method <- function(e1, e2) kronel_ops(.Generic, e1, e2)
  methods::setMethod("Arith", c("kronel", "Period"), method, where = where)
  methods::setMethod("Arith", c("Period", "kronel"), method, where = where)
  invisible()
}

# R 4.3 and later ask each side's class whether its Ops method may decide
# when the two sides have different methods (a kronel and a Date); without
# this, R warns "Incompatible methods" and computes on the raw numbers.
# Earlier versions decide before any package code runs (see ?kronel).
choose_kronel_ops <- function(x, y, mx, my, cl, reverse) {
  TRUE
}

register_ops_methods <- function() {
  if (getRversion() >= "4.3.0") {
    for (cls in kronel_classes) {
      registerS3method("chooseOpsMethod", cls, choose_kronel_ops,
                       envir = asNamespace("base"))
    }
  }
  invisible()
}

# Like Date and difftime, the three classes are not plain numbers.

#' @export
is.numeric.kronel <- function(x) {
  FALSE
}

#' @export
is.numeric.spanel <- function(x) {
  FALSE
}

#' @export
is.numeric.kronel_interval <- function(x) {
  FALSE
}
