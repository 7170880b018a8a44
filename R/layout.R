# Date text in the library's own form ("2024-03-01.25") and in layouts of
# strftime-style conversions ("%d/%m/%Y %H:%M"). The own form goes straight
# to the compiled writer and readers; layouts are put together and taken
# apart with vectorised string functions, one pass per conversion.

#' @rdname kronel-conversion
#' @param format `NULL` for kronel's own date text, or a layout of
#'   strftime-style conversions, see [kronel-layouts].
#' @export
format.kronel <- function(x, format = NULL, with_fraction = NULL, ...) {
  check_format_dots(...)
  k <- kronel_data(x)
  if (!is.null(format)) {
    if (!is.null(with_fraction)) {
      abort("`with_fraction` applies to kronel's own date text, not to a ",
            "`format`; write the fraction with \"%f\".")
    }
    out <- format_layout(x, check_layout(format))
  } else {
    if (is.null(with_fraction)) {
      with_fraction <- has_fraction(k)
    } else {
      check_flag(with_fraction, "with_fraction")
    }
    out <- cpp_kronelToRString(k, with_fraction)
  }
  names(out) <- names(x)
  out
}

# Base R's data-frame printing and summaries hand these to the format() of
# every column (directly, or through the summary of a column); they have no
# meaning for dates. Anything else, and `digits` from a user, is a mistake.
check_format_dots <- function(...) {
  dots <- list(...)
  if (length(dots) == 0L) {
    return(invisible())
  }
  passed_on <- any(vapply(seq_len(sys.nframe()), function(i) {
    f <- sys.function(i)
    identical(f, base::format.data.frame) ||
      identical(f, base::summary.data.frame)
  }, TRUE))
  allowed <- c("justify", "na.encode", if (passed_on) "digits")
  given <- names(dots)
  if (is.null(given) || !all(nzchar(given))) {
    abort("Unexpected unnamed argument in `...`.")
  }
  unknown <- setdiff(given, allowed)
  if (length(unknown) > 0L) {
    abort("Unexpected argument `", unknown[1L], "`: kronel text has no ",
          "such option.")
  }
}

# Whether any date has a time of day. Day starts are the values that a new
# day fraction of 0 leaves alone, so a compiled pass and a comparison that
# stops at the first difference decide, block by block (`any_block()`).
# Values outside the range are NA in the starts only: not fractions.
has_fraction <- function(k) {
  any_block(k, function(part) {
    starts <- cpp_kronelWithNewDayFraction(part, 0, FALSE)
    !identical(starts, part) && any(starts != part, na.rm = TRUE)
  })
}

#' Date layouts
#'
#' `format(x, format = )` writes dates in a layout of strftime-style
#' conversions and `as_kronel(x, format = )` reads them back. Everything
#' that is not a conversion is copied as it stands when writing and must be
#' there when reading, except that white space in the layout reads any
#' amount of white space, none included.
#'
#' | Conversion | Field |
#' |---|---|
#' | `%Y` | year, 4 digits |
#' | `%y` | year in the century, 2 digits (reading: 00-68 are 2000-2068, 69-99 are 1969-1999) |
#' | `%m` | month, 01-12 |
#' | `%d` | day of the month, 01-31 |
#' | `%e` | day of the month, space before single digits |
#' | `%j` | day of the year, 001-366 |
#' | `%H`, `%M`, `%S` | hour (00-23), minute, second of the time of day |
#' | `%f` | day fraction: the digits after the point of kronel's own text ("25" for a quarter day, "0" for none) |
#' | `%b`, `%h`, `%B` | abbreviated and full month name, in the session's language |
#' | `%a`, `%A` | abbreviated and full weekday name, in the session's language |
#' | `%u`, `%w` | weekday as a number: 1 (Monday) to 7, and 0 (Sunday) to 6 |
#' | `%F`, `%T`, `%R` | `%Y-%m-%d`, `%H:%M:%S`, `%H:%M` |
#' | `%%` | a percent sign |
#'
#' @section Clock time to the minute:
#' A tick is 86400/1460 (about 59.2) seconds in a leap year and 86400/1464
#' (about 59.0) seconds in a common year, a little shorter than a minute.
#' Clock time is written to the minute: `%H`, `%M`, `%R` and `%T` show the
#' whole minute nearest to the start of the tick, and `%S` always writes
#' `00`. Since a day has more ticks than minutes, every minute has a tick of
#' its own: every time written as `%H:%M`, in leap and in common years,
#' reads back as the same tick and writes again as the same minute. Seconds
#' in text that is read move the time to the nearest tick, and are not
#' written back. `%f` keeps the whole precision: `format(x, "%F.%f")` is the
#' date text with its fraction and reads back exactly.
#'
#' When reading, a layout needs a year (`%Y` or `%y`); a missing month or
#' day is 1. `%j` gives month and day; weekday names and numbers are read
#' and ignored. `%H`, `%M`, `%S` and `%f` together give the day fraction:
#' the time of day goes to the nearest tick. Names are matched without
#' regard to case. Text that does not match the layout, or gives a date
#' that does not exist, is an error naming the first such element when
#' `strict` is `TRUE`, and `NA` otherwise.
#'
#' Month and weekday names follow the session's language (`LC_TIME`), as
#' `format.Date()` does. Unlike base R's `strptime()`, reading is strict
#' about the whole text: nothing may follow the layout.
#'
#' @name kronel-layouts
#' @examples
#' x <- as_kronel(c("2024-03-01.25", "1999-12-31.75"))
#' format(x, "%d/%m/%Y %H:%M")
#' format(x, "%A %e %B %Y")
#' format(x, "%F.%f")
#' as_kronel(c("01/03/2024 06:00", "31/12/1999 18:00"), format = "%d/%m/%Y %H:%M")
#' as_kronel("2024-061", format = "%Y-%j")
NULL

layout_codes <- c("Y", "y", "m", "d", "e", "j", "H", "M", "S", "f", "b",
                  "h", "B", "a", "A", "u", "w", "F", "T", "R", "%")

check_layout <- function(format) {
  if (!is.character(format) || length(format) != 1L || is.na(format)) {
    abort("`format` must be a single string.")
  }
  tokens <- regmatches(format, gregexpr("%.?|[^%]+", format))[[1L]]
  # Shorthands become their parts.
  tokens <- unlist(lapply(tokens, function(t) switch(
    t,
    "%F" = c("%Y", "-", "%m", "-", "%d"),
    "%T" = c("%H", ":", "%M", ":", "%S"),
    "%R" = c("%H", ":", "%M"),
    "%h" = "%b",
    t
  )))
  codes <- ifelse(startsWith(tokens, "%"), substring(tokens, 2L), NA)
  bad <- !is.na(codes) & !codes %in% layout_codes
  if (any(bad)) {
    abort("`format` has an unknown conversion \"",
          tokens[bad][1L], "\"; see ?`kronel-layouts`.")
  }
  list(text = format, tokens = tokens, codes = codes)
}

# Month and weekday names in the session's language.
month_names <- function(abbreviated) {
  format(as.Date(sprintf("2000-%02d-01", 1:12)), if (abbreviated) "%b" else "%B")
}

weekday_names <- function(abbreviated) {
  # 2024-01-01 was a Monday.
  format(as.Date("2024-01-01") + 0:6, if (abbreviated) "%a" else "%A")
}

format_layout <- function(x, layout) {
  p <- cal_parts(x)
  idx <- cal_yday_index(p)
  minute <- cal_minute_of_day(p)
  day <- p$yday - cal_yday_month_start[idx] + 1L
  # One sprintf() call writes every element: each conversion becomes a
  # piece of the sprintf() template and its vector of values.
  piece <- function(code) switch(
    code,
    Y = list("%04d", p$y),
    y = list("%02d", p$y %% 100L),
    m = list("%02d", cal_yday_month[idx]),
    d = list("%02d", day),
    e = list("%2d", day),
    j = list("%03d", p$yday + 1L),
    H = list("%02d", minute %/% 60L),
    M = list("%02d", minute %% 60L),
    # Clock time is written to the minute: the seconds are always 00.
    S = list("%s", "00"),
    f = list("%s", fraction_digits(p)),
    b = list("%s", month_names(TRUE)[cal_yday_month[idx]]),
    B = list("%s", month_names(FALSE)[cal_yday_month[idx]]),
    a = list("%s", weekday_names(TRUE)[wday_of_days(cal_days(p), 1L)]),
    A = list("%s", weekday_names(FALSE)[wday_of_days(cal_days(p), 1L)]),
    u = list("%d", wday_of_days(cal_days(p), 1L)),
    w = list("%d", wday_of_days(cal_days(p), 7L) - 1L),
    "%" = list("%%", NULL)
  )
  templates <- character(length(layout$tokens))
  values <- list()
  for (j in seq_along(layout$tokens)) {
    if (is.na(layout$codes[j])) {
      templates[j] <- gsub("%", "%%", layout$tokens[j], fixed = TRUE)
    } else {
      piece_j <- piece(layout$codes[j])
      templates[j] <- piece_j[[1L]]
      if (!is.null(piece_j[[2L]])) values[[length(values) + 1L]] <- piece_j[[2L]]
    }
  }
  template <- paste(templates, collapse = "")
  out <- if (length(values) == 0L) {
    rep(sprintf(template), length(p$k))
  } else {
    do.call(sprintf, c(list(template), values))
  }
  out[is.na(p$y)] <- NA_character_
  out
}

# The digits after the point in kronel's own text: four, rounded, with
# trailing zeros dropped ("0" when there is no fraction).
fraction_digits <- function(p) {
  digits <- sprintf("%04d", as.integer(round(p$tick * 10000 / p$tpd)))
  digits <- sub("0+$", "", digits)
  digits[digits == ""] <- "0"
  digits
}

# Reading: the layout becomes one anchored regular expression with a group
# per conversion; the groups are cut out by their positions.
layout_pattern <- function(layout) {
  alternatives <- function(names) {
    paste0("((?i)", paste(quote_regex(unique(names)), collapse = "|"), ")")
  }
  parts <- vapply(seq_along(layout$tokens), function(j) {
    code <- layout$codes[j]
    if (is.na(code)) {
      text <- quote_regex(layout$tokens[j])
      return(gsub("[[:space:]]+", "\\\\s*", text))
    }
    switch(
      code,
      Y = "([0-9]{4})", y = "([0-9]{2})",
      m = , d = , H = , M = , S = "([0-9]{1,2})",
      e = "( ?[0-9]{1,2})", j = "([0-9]{1,3})", f = "([0-9]+)",
      b = alternatives(month_names(TRUE)), B = alternatives(month_names(FALSE)),
      a = alternatives(weekday_names(TRUE)),
      A = alternatives(weekday_names(FALSE)),
      u = "([1-7])", w = "([0-6])", "%" = "%"
    )
  }, "")
  paste0("^", paste(parts, collapse = ""), "$")
}

quote_regex <- function(text) {
  gsub("([][{}()^$.|*+?\\\\])", "\\\\\\1", text)
}

read_layout <- function(text, layout, day_fraction) {
  codes <- layout$codes[!is.na(layout$codes) & layout$codes != "%"]
  if (!any(codes %in% c("Y", "y"))) {
    abort("`format` must hold a year, \"%Y\" or \"%y\".")
  }
  timed <- any(codes %in% c("H", "M", "S", "f"))
  if (timed && !is.null(day_fraction)) {
    abort("Give the time of day either in the text (`format` has it) or ",
          "in `day_fraction`, not both.")
  }
  match <- regexpr(layout_pattern(layout), text, perl = TRUE)
  start <- attr(match, "capture.start")
  len <- attr(match, "capture.length")
  field <- function(code, convert = as.integer) {
    j <- match(code, codes)
    if (is.na(j)) {
      return(NULL)
    }
    v <- substring(text, start[, j], start[, j] + len[, j] - 1L)
    v[match < 0L] <- NA
    convert(v)
  }
  n <- length(text)
  year <- field("Y")
  if (is.null(year)) {
    year <- field("y")
    year <- year + ifelse(year < 69L, 2000L, 1900L)
  }
  month <- field("m")
  names_to_month <- function(names) function(v) {
    match(tolower(v), tolower(names))
  }
  if (is.null(month)) month <- field("b", names_to_month(month_names(TRUE)))
  if (is.null(month)) month <- field("B", names_to_month(month_names(FALSE)))
  day <- field("d")
  if (is.null(day)) day <- field("e", function(v) as.integer(trimws(v)))
  yday <- field("j")
  yday_ok <- TRUE
  if (!is.null(yday)) {
    # The day of the year gives month and day in that year's calendar.
    i <- year - 998L
    i[!(i >= 2L & i <= 2002L)] <- NA
    yday_ok <- is.na(yday) | yday >= 1L & yday <= 365L + cal_leap[i]
    yday[!yday_ok] <- NA
    idx <- cal_offset[i] + yday
    month <- cal_yday_month[idx]
    day <- yday - cal_yday_month_start[idx]
  }
  zero <- rep_len(0L, n)
  if (is.null(month)) month <- zero + 1L
  if (is.null(day)) day <- zero + 1L
  fraction <- if (!is.null(day_fraction)) {
    rep_len(day_fraction, n)
  } else {
    hour <- field("H") %||% zero
    minute <- field("M") %||% zero
    second <- field("S") %||% zero
    digits <- field("f", function(v) as.double(paste0("0.", v))) %||% zero
    clock_ok <- hour <= 23L & minute <= 59L & second <= 59L
    f <- (hour * 3600 + minute * 60 + second) / 86400 + digits
    # A fraction from digits alone may be 1 or more only by rounding; a
    # clock time past the day is invalid.
    f[!clock_ok | f > 1] <- NaN
    f
  }
  list(match = match >= 0L, year = year, month = month, day = day,
       fraction = fraction, yday_ok = rep_len(yday_ok, n))
}

#' @rdname as_kronel
#' @param format For character input: `NULL` to read kronel's own date text,
#'   or a layout of strftime-style conversions such as `"%d/%m/%Y %H:%M"`;
#'   see [kronel-layouts].
#' @section Errors that say where:
#' A strict conversion that fails names the first failing element and its
#' text, and gives the reason: `` Can't convert `x[2]` ("2024-13-01"):
#' `month` must be 1 to 12 inclusive. ``
#' @examples
#' as_kronel("01/03/2024 18:00", format = "%d/%m/%Y %H:%M")
#' try(as_kronel(c("2024-01-01", "2024-13-01")))
#' @export
as_kronel.character <- function(x, day_fraction = NULL, strict = TRUE,
                                blank_is_NA = FALSE, format = NULL, ...) {
  check_dots_empty(...)
  check_flag(strict, "strict")
  check_flag(blank_is_NA, "blank_is_NA")
  text <- as.vector(x)
  if (!is.null(day_fraction)) {
    day_fraction <- as_number(day_fraction, "day_fraction")
  }
  if (!is.null(format)) {
    out <- read_with_layout(text, check_layout(format), day_fraction, strict,
                            blank_is_NA)
  } else if (is.null(day_fraction)) {
    out <- read_or_say_where(
      text, NULL, strict,
      function(s, strict, blank) cpp_kronelFromRStringOnly(s, strict, blank),
      blank_is_NA
    )
  } else {
    n <- common_length(list("`x`" = text, "`day_fraction`" = day_fraction))
    text <- full_length(text, n)
    out <- if (n == 0L) integer() else read_or_say_where(
      text, day_fraction, strict,
      function(s, f, strict, blank) {
        cpp_kronelFromRStringAndDayFraction(s, f, strict, blank)
      },
      blank_is_NA
    )
  }
  with_names_of(new_kronel(out), x)
}

# Runs a compiled reader as asked; when it stops (an invalid text under
# `strict`, or a blank one that is not NA), runs it again without `strict`,
# blanks read as NA, and reports the first NA that the input did not ask
# for, with its position.
read_or_say_where <- function(text, day_fraction, strict, reader,
                              blank_is_NA) {
  call_reader <- function(s, f, strict, blank) {
    if (is.null(day_fraction)) reader(s, strict, blank)
    else reader(s, f, strict, blank)
  }
  fast_or_explain(
    TRUE,
    function() call_reader(text, day_fraction, strict, blank_is_NA),
    function() explain_reading(text, day_fraction, strict, call_reader,
                               blank_is_NA)
  )
}

explain_reading <- function(text, day_fraction, strict, call_reader,
                            blank_is_NA) {
  out <- call_reader(text, day_fraction, FALSE, TRUE)
  if (!anyNA(out)) {
    return(out)
  }
  # Only the missing results are looked at: a few NA in a long input cost
  # a pass over the result, not masks as long as the input.
  missing_at <- which(is.na(out))
  t <- text[missing_at]
  expected <- is.na(t)
  if (!is.null(day_fraction)) {
    expected <- expected | is.na(elements_at(day_fraction, missing_at))
  }
  if (blank_is_NA || !strict) {
    blank <- !expected & !nzchar(t)
    if (blank_is_NA) {
      expected <- expected | blank
    } else if (any(blank)) {
      # Not strict, but blank text is never read as a date.
      i <- missing_at[which(blank)[1L]]
      abort("Can't convert `x[", i, "]` (\"\"): Blank kronel text (and ",
            "blank_is_NA is FALSE).")
    }
  }
  if (strict) {
    f <- day_fraction
    expected_at <- function(i) expected[match(i, missing_at)]
    stop_at_first_failure(out, expected_at, "x", function(i) {
      call_reader(text[i], if (!is.null(f)) element(f, i),
                  TRUE, blank_is_NA)
    }, text = text)
  }
  out
}

read_with_layout <- function(text, layout, day_fraction, strict,
                             blank_is_NA) {
  if (!is.null(day_fraction) && length(day_fraction) != 1L) {
    common_length(list("`x`" = text, "`day_fraction`" = day_fraction))
  }
  f <- read_layout(text, layout, day_fraction)
  out <- cpp_kronelFromYMDF(f$year, f$month, f$day, f$fraction, FALSE)
  if (!anyNA(out)) {
    return(out)
  }
  missing <- is.na(text)
  blank <- !missing & !nzchar(text)
  if (any(blank) && !blank_is_NA) {
    i <- which(blank)[1L]
    abort("Can't convert `x[", i, "]` (\"\"): Blank kronel text (and ",
          "blank_is_NA is FALSE).")
  }
  expected <- missing | blank
  if (!is.null(day_fraction)) {
    expected <- expected | is.na(rep_len(day_fraction, length(text)))
  }
  if (strict) {
    stop_at_first_failure(out, expected, "x", function(i) {
      if (!f$match[i]) {
        abort("the text does not match the layout ",
              encodeString(layout$text, quote = "\""), ".")
      }
      if (!f$yday_ok[i]) {
        abort("the day of the year does not exist in that year.")
      }
      if (is.nan(f$fraction[i])) {
        abort("the time of day is not a time on a clock (00:00:00 to ",
              "23:59:59).")
      }
      cpp_kronelFromYMDF(f$year[i], f$month[i], f$day[i], f$fraction[i],
                         TRUE)
    }, text = text)
  }
  out
}
