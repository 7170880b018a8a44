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
  # An empty layout means the default text, as for format.Date().
  if (identical(format, "")) {
    format <- NULL
  }
  if (!is.null(format)) {
    if (!is.null(with_fraction)) {
      abort("`with_fraction` applies to kronel's own date text, not to a ",
            "`format`; write the fraction with \"%f\".")
    }
    out <- format_layout(x, check_layout(format))
  } else {
    if (is.null(with_fraction)) {
      with_fraction <- has_fraction(k)
      out <- if (with_fraction && clock_time_text()) {
        format_layout(x, clock_layout)
      } else {
        cpp_kronelToRString(k, with_fraction)
      }
    } else {
      check_flag(with_fraction, "with_fraction")
      out <- cpp_kronelToRString(k, with_fraction)
    }
  }
  names(out) <- names(x)
  out
}

#' @rdname kronel-conversion
#' @export
as.character.kronel <- function(x, ...) {
  if (...length() > 0L) {
    return(format(x, ...))
  }
  # Each element on its own: a time of day only where that date has one.
  k <- kronel_data(x)
  out <- cpp_kronelToRString(k, FALSE)
  timed <- which(cpp_kronelWithNewDayFraction(k, 0, FALSE) != k)
  if (length(timed) > 0L) {
    out[timed] <- if (clock_time_text()) {
      format_layout(k[timed], clock_layout)
    } else {
      cpp_kronelToRString(k[timed], TRUE)
    }
  }
  names(out) <- names(x)
  out
}

clock_layout <- list(text = "%Y-%m-%d %H:%M",
                     tokens = c("%Y", "-", "%m", "-", "%d", " ", "%H", ":", "%M"),
                     codes = c("Y", NA, "m", NA, "d", NA, "H", NA, "M"))

# Whether dates with a time of day are written with clock time.
clock_time_text <- function() {
  isTRUE(getOption("kronel.clock_time", FALSE))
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
#' | `%H`, `%M` | hour (00-23) and minute of the clock time, to the nearest minute |
#' | `%S`, `%OS` | second, and second with a decimal fraction: read, and written as `00` |
#' | `%I`, `%p` | hour on a 12-hour clock (01-12) and `AM` or `PM` (any case when reading) |
#' | `%z`, `%Ez` | reading only: `Z` or an offset from UTC, `+hhmm`, `+hh:mm` or `+hh`; the text is an instant and is read as its clock time in UTC |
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
#' `format` may hold several layouts: each element is read with the first
#' that reads it, as clock's `date_parse()` does with a vector of formats.
#' Without a `format`, `as_kronel()` reads kronel's own text and ISO 8601
#' date-times ("2024-03-01 06:30", "2024-03-01T06:30:00Z",
#' "2024-03-01T06:30:00.5-05:00"); text with `Z` or an offset is an instant
#' and is read as its clock time in UTC, as lubridate and clock read it.
#'
#' Layouts made only of numbers of fixed width (`%Y`, `%y`, `%m`, `%d`,
#' `%H`, `%M`, `%S`, `%u`, `%w`, and `%F`, `%T`, `%R`) and plain ASCII text
#' are read fastest, as are ISO 8601 date-times without an offset; a long
#' vector with many repeated texts is read once per distinct text. Other
#' layouts and other shapes of text read the same, only more slowly.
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

layout_codes <- c("Y", "y", "m", "d", "e", "j", "H", "I", "p", "M", "S",
                  "OS", "z", "f", "b", "h", "B", "a", "A", "u", "w", "F",
                  "T", "R", "%")

check_layout <- function(format) {
  if (!is.character(format) || length(format) != 1L || is.na(format)) {
    abort("`format` must be a single string.")
  }
  tokens <- regmatches(format, gregexpr("%[OE][A-Za-z]|%.?|[^%]+",
                                        format))[[1L]]
  # Shorthands become their parts.
  tokens <- unlist(lapply(tokens, function(t) switch(
    t,
    "%F" = c("%Y", "-", "%m", "-", "%d"),
    "%T" = c("%H", ":", "%M", ":", "%S"),
    "%R" = c("%H", ":", "%M"),
    "%h" = "%b",
    "%Ez" = "%z",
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
    S = , OS = list("%s", "00"),
    I = list("%02d", (minute %/% 60L + 11L) %% 12L + 1L),
    p = list("%s", c("AM", "PM")[(minute >= 720L) + 1L]),
    z = abort("A kronel keeps no time zone, so `%z` cannot be written."),
    f = list("%s", fraction_digits(p)),
    b = list("%s", month_names(TRUE)[cal_yday_month[idx]]),
    B = list("%s", month_names(FALSE)[cal_yday_month[idx]]),
    a = list("%s", weekday_names(TRUE)[wday_of_days(cal_days(p), 1L)]),
    A = list("%s", weekday_names(FALSE)[wday_of_days(cal_days(p), 1L)]),
    u = list("%d", wday_of_days(cal_days(p), 1L)),
    w = list("%d", wday_of_days(cal_days(p), 7L) - 1L),
    "%" = list("%%", NULL)
  )
  n_tokens <- length(layout$tokens)
  templates <- character(n_tokens)
  values <- vector("list", n_tokens)
  for (j in seq_len(n_tokens)) {
    if (is.na(layout$codes[j])) {
      templates[j] <- gsub("%", "%%", layout$tokens[j], fixed = TRUE)
    } else {
      piece_j <- piece(layout$codes[j])
      templates[j] <- piece_j[[1L]]
      if (!is.null(piece_j[[2L]])) values[[j]] <- piece_j[[2L]]
    }
  }
  # sprintf() takes at most 100 arguments and a template of 8192 bytes, so
  # a long layout is written in parts that are pasted together.
  part <- integer(n_tokens)
  n_values <- 0L
  n_bytes <- 0L
  for (j in seq_len(n_tokens)) {
    has_value <- !is.null(values[[j]])
    bytes <- nchar(templates[j], "bytes")
    if (n_values + has_value > 90L || n_bytes + bytes > 4000L) {
      part[j:n_tokens] <- part[j] + 1L
      n_values <- 0L
      n_bytes <- 0L
    }
    n_values <- n_values + has_value
    n_bytes <- n_bytes + bytes
  }
  pieces <- lapply(split(seq_len(n_tokens), part), function(js) {
    used <- Filter(Negate(is.null), values[js])
    template <- paste(templates[js], collapse = "")
    if (length(used) == 0L) {
      rep(sprintf(template), length(p$k))
    } else {
      do.call(sprintf, c(list(template), used))
    }
  })
  out <- if (length(pieces) == 1L) pieces[[1L]] else do.call(paste0, unname(pieces))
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
      m = , d = , H = , I = , M = , S = "([0-9]{1,2})",
      OS = "([0-9]{1,2}(?:[.,][0-9]+)?)", p = "((?i)AM|PM)",
      z = "(Z|[+-][0-9]{2}(?::?[0-9]{2})?)",
      e = "( ?[0-9]{1,2})", j = "([0-9]{1,3})", f = "([0-9]+)",
      b = alternatives(month_names(TRUE)), B = alternatives(month_names(FALSE)),
      a = alternatives(weekday_names(TRUE)),
      A = alternatives(weekday_names(FALSE)),
      u = "([1-7])", w = "([0-6])", "%" = "%"
    )
  }, "")
  paste0("^", paste(parts, collapse = ""), "$")
}

# Where each conversion's text starts and how long it is, for every element
# (`match` below 0 where the text does not match). A layout of fixed-width
# numbers and literal characters is matched by one plain pattern of digits
# on the texts of its length, and its numbers are cut out with substr() and
# strtoi() (`fixed`, `at`, `widths`); only the texts of another shape (a
# day written "1" for "01") go through the regular expression with groups.
fixed_widths <- c(Y = 4L, y = 2L, m = 2L, d = 2L, j = 3L, H = 2L, M = 2L,
                  S = 2L, u = 1L, w = 1L)

match_layout <- function(text, layout) {
  n <- length(text)
  is_code <- !is.na(layout$codes) & layout$codes != "%"
  widths <- ifelse(is_code, fixed_widths[layout$codes],
                   ifelse(is.na(layout$codes), nchar(layout$tokens), 1L))
  literal <- ifelse(is.na(layout$codes), layout$tokens, "%")
  groups <- sum(is_code)
  out <- list(match = rep(-1L, n), fixed = integer(), rest = seq_len(n))
  if (!anyNA(widths) && !any(grepl("[[:space:]]", literal[!is_code]))) {
    pattern <- paste0("^", paste(ifelse(is_code, paste0("[0-9]{", widths, "}"),
                                        quote_regex(literal)), collapse = ""), "$")
    sized <- which(nchar(text, "bytes") == sum(widths))
    fixed <- sized[grepl(pattern, text[sized], perl = TRUE, useBytes = TRUE)]
    out$fixed <- fixed
    out$at <- (cumsum(widths) - widths + 1L)[is_code]
    out$widths <- widths[is_code]
    out$match[fixed] <- 1L
    out$rest <- if (length(fixed) == n) integer() else setdiff(out$rest, fixed)
  }
  rest <- out$rest
  if (length(rest) > 0L) {
    m <- regexpr(layout_pattern(layout), text[rest], perl = TRUE)
    out$match[rest] <- m
    out$start <- attr(m, "capture.start")
    out$len <- attr(m, "capture.length")
  }
  out
}

quote_regex <- function(text) {
  gsub("([][{}()^$.|*+?\\\\])", "\\\\\\1", text)
}

read_layout <- function(text, layout, day_fraction) {
  codes <- layout$codes[!is.na(layout$codes) & layout$codes != "%"]
  if (!any(codes %in% c("Y", "y"))) {
    abort("`format` must hold a year, \"%Y\" or \"%y\".")
  }
  timed <- any(codes %in% c("H", "I", "M", "S", "OS", "f", "z"))
  if (timed && !is.null(day_fraction)) {
    abort("Give the time of day either in the text (`format` has it) or ",
          "in `day_fraction`, not both.")
  }
  found <- match_layout(text, layout)
  match <- found$match
  field <- function(code, convert = as.integer) {
    j <- match(code, codes)
    if (is.na(j)) {
      return(NULL)
    }
    cut <- function(s, from, to) {
      if (identical(convert, as.integer)) strtoi(substr(s, from, to), 10L)
      else convert(substr(s, from, to))
    }
    fixed <- found$fixed
    if (length(fixed) == length(text)) {
      return(cut(text, found$at[j], found$at[j] + found$widths[j] - 1L))
    }
    v <- rep(NA, length(text))
    if (length(fixed) > 0L) {
      v[fixed] <- cut(text[fixed], found$at[j], found$at[j] + found$widths[j] - 1L)
    }
    rest <- found$rest
    if (length(rest) > 0L) {
      start <- found$start[, j]
      got <- substring(text[rest], start, start + found$len[, j] - 1L)
      got[found$match[rest] < 0L] <- NA
      v[rest] <- convert(got)
    }
    v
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
    twelve <- field("I")
    if (!is.null(twelve)) {
      # 12 AM is midnight, 12 PM noon; without "%p" the morning.
      pm <- field("p", function(v) toupper(v) == "PM") %||% FALSE
      hour <- twelve %% 12L + 12L * pm
      hour[!(twelve >= 1L & twelve <= 12L)] <- 99L
    }
    minute <- field("M") %||% zero
    second <- field("S") %||%
      field("OS", function(v) as.double(chartr(",", ".", v))) %||% zero
    digits <- field("f", function(v) as.double(paste0("0.", v))) %||% zero
    clock_ok <- hour <= 23L & minute <= 59L & second < 60
    seconds <- hour * 3600 + minute * 60 + second
    offset <- field("z", offset_seconds)
    if (!is.null(offset)) {
      # An offset makes the text an instant: its clock time in UTC, which
      # may be the day before or after.
      seconds <- seconds - offset
      shift <- floor(seconds / 86400)
      seconds <- seconds - shift * 86400
      moved <- which(shift != 0)
      if (length(moved) > 0L) {
        start <- cpp_kronelFromYMDF(year[moved], month[moved], day[moved], 0,
                                    FALSE)
        fields <- cpp_kronelToYMDF(shift_days(start, as.integer(shift[moved])))
        year[moved] <- fields$year
        month[moved] <- fields$month
        day[moved] <- fields$day
      }
    }
    f <- seconds / 86400 + digits
    # A fraction from digits alone may be 1 or more only by rounding; a
    # clock time past the day is invalid.
    f[!clock_ok | f > 1] <- NaN
    f
  }
  list(match = match >= 0L, year = year, month = month, day = day,
       fraction = fraction, yday_ok = rep_len(yday_ok, n))
}

# "Z", "+hh", "+hhmm" or "+hh:mm" as seconds east of UTC; NaN for an
# offset past 23:59.
offset_seconds <- function(v) {
  v <- sub(":", "", v, fixed = TRUE)
  sign <- ifelse(startsWith(v, "-"), -1, 1)
  hours <- strtoi(substr(v, 2L, 3L), 10L)
  minutes <- strtoi(substr(v, 4L, 5L), 10L)
  minutes[nchar(v) == 3L] <- 0L
  out <- sign * (hours * 3600 + minutes * 60)
  out[v == "Z"] <- 0
  out[hours > 23L | minutes > 59L] <- NaN
  out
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
  # An empty layout reads the default text, as format() writes it.
  if (identical(format, "")) {
    format <- NULL
  }
  if (!is.null(format)) {
    out <- read_with_layouts(text, format, day_fraction, strict, blank_is_NA)
  } else if (is.null(day_fraction)) {
    out <- with_layout_hint(text, read_or_say_where(
      text, NULL, strict, read_own_or_iso, blank_is_NA
    ))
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

#' @rdname as_kronel
#' @section Factors and numbers:
#' A factor is read as its text: each level once, then spread to the
#' elements. Numbers are no dates by themselves: numbers such as 20081028
#' are read with a layout, `as_kronel(20081028L, format = "%Y%m%d")`, and
#' decimal years with [from_decimal_year()].
#' @examples
#' as_kronel(factor(c("2024-01-01", "2024-06-30", "2024-01-01")))
#' as_kronel(c(20081028L, 19991231L), format = "%Y%m%d")
#' @export
as_kronel.factor <- function(x, ...) {
  levels <- as_kronel.character(levels(x), ...)
  with_names_of(levels[as.integer(x)], x)
}

#' @rdname as_kronel
#' @export
as_kronel.numeric <- function(x, format = NULL, ...) {
  if (is.null(format)) {
    abort("`x` is a number, and numbers are no dates by themselves. For ",
          "numbers such as 20081028 give their layout, ",
          "`as_kronel(x, format = \"%Y%m%d\")`; for decimal years use ",
          "`from_decimal_year(x)`.")
  }
  if (is.object(x)) {
    abort("`x` of class <", class(x)[1L], "> cannot be converted to a kronel.")
  }
  text <- formatC(x, format = "f", digits = 0L, width = 1L)
  text[is.na(x)] <- NA_character_
  with_names_of(as_kronel.character(text, format = format, ...), x)
}

# kronel's own date text, and where that fails, ISO 8601 date-times. The
# compiled reader alone does the whole job for the library's own text; the
# ISO reader looks only at the elements it refused.
read_own_or_iso <- function(s, strict, blank) {
  # Text that starts with date-times (longer than any of the library's own
  # texts) is most likely date-times throughout: then the ISO reader goes
  # first and the compiled reader looks only at what it left. Each reads
  # only its own shapes, so the order changes nothing but the time.
  head <- s[seq_len(min(length(s), 16L))]
  iso_first <- !anyNA(head) && all(nchar(head, "bytes") > 15L)
  first <- if (iso_first) {
    function(s) each_distinct(s, read_iso)
  } else {
    function(s) cpp_kronelFromRStringOnly(s, FALSE, TRUE)
  }
  second <- if (iso_first) {
    function(s) cpp_kronelFromRStringOnly(s, FALSE, TRUE)
  } else {
    function(s) each_distinct(s, read_iso)
  }
  out <- first(s)
  if (!anyNA(out)) {
    return(out)
  }
  missing_at <- which(is.na(out) & !is.na(s))
  if (length(missing_at) > 0L) {
    out[missing_at] <- second(s[missing_at])
  }
  if (strict || !blank) {
    # What neither reader took: the compiled reader, strict, says why.
    still <- if (anyNA(out)) missing_at[is.na(out[missing_at])] else integer()
    if (!strict) still <- still[!nzchar(s[still])]
    if (length(still) > 0L) {
      cpp_kronelFromRStringOnly(s[still], TRUE, blank)
    }
  }
  out
}

# ISO 8601 date-times: "YYYY-MM-DD", then " " or "T" and "hh:mm",
# optionally ":ss" and a decimal fraction of the second, then optionally
# "Z" or an offset "+hh:mm", "+hhmm" or "+hh". An offset (or "Z") makes the
# text an instant, which is read as its clock time in UTC; without one the
# clock time is read as it stands. Each text is told apart by its shape
# (every digit a 0, "+" a "-"), looked up in a table of the shapes read, so
# the work is a few vectorised passes of substr() and strtoi().
iso_shapes <- local({
  fraction <- c("", paste0(".", strrep("0", 1:9)))
  time <- c("00:00", paste0("00:00:00", fraction))
  zone <- c("", "Z", "-00:00", "-0000", "-00")
  grid <- expand.grid(zone = zone, time = time, sep = c(" ", "T"),
                      stringsAsFactors = FALSE)
  shape <- c("0000-00-00", paste0("0000-00-00", grid$sep, grid$time, grid$zone))
  data.frame(shape = shape, time = c(0L, nchar(grid$time)),
             zone = c("", grid$zone), stringsAsFactors = FALSE)
})
iso_lengths <- unique(nchar(iso_shapes$shape))

iso_layouts <- lapply(c("%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S",
                        "%Y-%m-%d %H:%M", "%Y-%m-%dT%H:%M"), check_layout)
iso_widths <- c(19L, 19L, 16L, 16L)

# The common shapes of ISO date-times, without offset, as the date text and
# the clock text (see iso_clock_piece()); the rest by the shapes below. A
# shape is tried only when one of the first texts left has its length: its
# tables cost a little to look in, whatever the number of texts.
read_iso <- function(s) {
  out <- NULL
  left <- seq_along(s)
  for (j in seq_along(iso_layouts)) {
    texts <- if (is.null(out)) s else s[left]
    head <- texts[seq_len(min(length(texts), 16L))]
    if (!any(nchar(head, "bytes") == iso_widths[j], na.rm = TRUE)) {
      next
    }
    read <- read_by_pieces(texts, layout_pieces(iso_layouts[[j]]), NULL)
    if (is.null(out)) out <- read else out[left] <- read
    if (!anyNA(out)) {
      return(out)
    }
    left <- left[is.na(out[left]) & !is.na(s[left])]
    if (length(left) == 0L) {
      return(out)
    }
  }
  if (is.null(out)) {
    return(read_iso_shapes(s))
  }
  out[left] <- read_iso_shapes(s[left])
  out
}

read_iso_shapes <- function(s) {
  out <- rep(NA_integer_, length(s))
  # Only texts of an ISO length are looked at: the lengths come without
  # translating or copying the text.
  sized <- which(nchar(s, "bytes") %in% iso_lengths)
  # Text marked as bytes is not ASCII, so no ISO shape, and chartr() below
  # would refuse it.
  sized <- sized[Encoding(s[sized]) != "bytes"]
  row <- match(chartr("123456789+", "000000000-", s[sized]), iso_shapes$shape)
  ok <- sized[!is.na(row)]
  row <- row[!is.na(row)]
  if (length(ok) == 0L) {
    return(out)
  }
  s <- s[ok]
  digits <- function(from, to) strtoi(substr(s, from, to), 10L)
  time <- iso_shapes$time[row]
  zone <- iso_shapes$zone[row]
  day <- cpp_kronelFromYMDF(digits(1L, 4L), digits(6L, 7L), digits(9L, 10L),
                            0, FALSE)
  # Missing parts are 0: substr() past the end gives "", which strtoi()
  # reads as NA, and the parts of a shape are either all there or not.
  part <- function(value, there) {
    value[!there] <- 0L
    value
  }
  hour <- part(digits(12L, 13L), time > 0L)
  minute <- part(digits(15L, 16L), time > 0L)
  second <- part(digits(18L, 19L), time >= 8L)
  fraction <- numeric(length(s))
  long <- which(time > 9L)
  fraction[long] <- as.double(paste0("0", substr(s[long], 20L, 10L + time[long])))
  # The offset: sign, hours and minutes, from the end of the text.
  end <- nchar(s)
  width <- nchar(zone)
  zoned <- which(width >= 3L)
  sign <- off_hour <- off_minute <- integer(length(s))
  zs <- s[zoned]
  first <- end[zoned] - width[zoned] + 1L
  sign[zoned] <- 1L - 2L * (substr(zs, first, first) == "-")
  off_hour[zoned] <- strtoi(substr(zs, first + 1L, first + 2L), 10L)
  off_minute[zoned] <- part(strtoi(substr(zs, end[zoned] - 1L, end[zoned]), 10L),
                            width[zoned] >= 5L)
  clock_ok <- hour <= 23L & minute <= 59L & second <= 59L & off_hour <= 23L &
    off_minute <= 59L
  wall <- cal_days(cal_parts(day)) * 86400 + hour * 3600 + minute * 60 +
    second + fraction - sign * (off_hour * 3600 + off_minute * 60)
  wall[!clock_ok] <- NA
  days <- floor(wall / 86400)
  out[ok] <- kronel_from_days(days, (wall - days * 86400) / 86400, FALSE)
  out
}

# Layouts that text often comes in; when the default reader fails, the
# error says which of them would read the text.
common_layouts <- c("%d/%m/%Y", "%m/%d/%Y", "%d.%m.%Y", "%Y/%m/%d",
                    "%Y%m%d", "%d-%m-%Y", "%d %B %Y", "%d %b %Y",
                    "%B %d, %Y", "%b %d, %Y", "%d/%m/%Y %H:%M",
                    "%m/%d/%Y %H:%M", "%Y/%m/%d %H:%M")

with_layout_hint <- function(text, reading) {
  tryCatch(reading, error = function(e) {
    failed <- text[!is.na(text) & nzchar(text)]
    failed <- utils::head(failed[is.na(suppressWarnings(
      cpp_kronelFromRStringOnly(failed, FALSE, TRUE)
    ))], 100L)
    fits <- Filter(function(layout) {
      length(failed) > 0L &&
        !anyNA(read_with_layout(failed, check_layout(layout), NULL, FALSE,
                                TRUE))
    }, common_layouts)
    if (length(fits) == 0L) {
      stop(e)
    }
    abort(conditionMessage(e), " The text reads with `format = ",
          encodeString(fits[1L], quote = "\""), "`",
          if (length(fits) > 1L) {
            paste0(" (or ", paste(encodeString(fits[-1L], quote = "\""),
                                  collapse = ", "), ")")
          }, ".")
  })
}

# Several layouts are tried in turn: each element is read with the first
# that reads it.
read_with_layouts <- function(text, format, day_fraction, strict,
                              blank_is_NA) {
  if (!is.character(format) || length(format) == 0L || anyNA(format)) {
    abort("`format` must be a character vector of layouts, not NA.")
  }
  if (!all(nzchar(format))) {
    abort("`format` holds an empty layout; leave `format` out to read the ",
          "default text.")
  }
  # Far beyond any real layout; the matcher built from a layout grows with it.
  if (any(nchar(format, "bytes") > 4096L)) {
    abort("`format` is too long to read with: a layout has at most 4096 bytes.")
  }
  if (length(format) == 1L) {
    return(read_with_layout(text, check_layout(format), day_fraction, strict,
                            blank_is_NA))
  }
  layouts <- lapply(format, check_layout)
  out <- read_with_layout(text, layouts[[1L]], day_fraction, FALSE, TRUE)
  for (layout in layouts[-1L]) {
    left <- which(is.na(out) & !is.na(text))
    if (length(left) == 0L) break
    f <- if (length(day_fraction) > 1L) day_fraction[left] else day_fraction
    out[left] <- read_with_layout(text[left], layout, f, FALSE, TRUE)
  }
  left <- which(is.na(out) & !is.na(text))
  if (length(left) > 0L) {
    i <- left[1L]
    if (!nzchar(text[i]) && !blank_is_NA) {
      abort("Can't convert `x[", i, "]` (\"\"): Blank kronel text (and ",
            "blank_is_NA is FALSE).")
    }
    blank <- !nzchar(text[left])
    if (strict && !all(blank)) {
      i <- left[!blank][1L]
      abort("Can't convert `x[", i, "]` (", encodeString(text[i], quote = "\""),
            "): none of the layouts ",
            paste(encodeString(format, quote = "\""), collapse = ", "),
            " reads it.")
    }
  }
  out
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
      stop_blank_text(i)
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
  if (length(day_fraction) <= 1L) {
    out <- each_distinct(text, function(t) {
      read_layout_quickly(t, layout, day_fraction)
    })
    # Done when every text that is there was read, or when nothing is to
    # be explained; anything else goes the whole way below, which raises
    # the errors with their positions.
    if (!anyNA(out) || (!strict && blank_is_NA) ||
        all(is.na(text[which(is.na(out))]))) {
      return(out)
    }
  }
  read_layout_fully(text, layout, day_fraction, strict, blank_is_NA)
}

# The whole reader: every text through the general layout matcher, failures
# explained with their positions.
read_layout_fully <- function(text, layout, day_fraction, strict,
                              blank_is_NA) {
  f <- read_layout(text, layout, day_fraction)
  out <- cpp_kronelFromYMDF(f$year, f$month, f$day, f$fraction, FALSE)
  if (!anyNA(out)) {
    return(out)
  }
  missing <- is.na(text)
  blank <- !missing & !nzchar(text)
  if (any(blank) && !blank_is_NA) {
    i <- which(blank)[1L]
    stop_blank_text(i)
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

# Reading fast. A layout of numbers of fixed width and literal text
# ("%d/%m/%Y", "%Y-%m-%d %H:%M:%S") is read in pieces: each piece is a few
# neighbouring fields with the literal text after them ("dd/mm/", "yyyy"),
# cut out with one substr() and looked up in a table of all its valid
# texts. The pieces of real text have few distinct values, which R keeps
# once, so a piece costs one pass and the lookup finds numbers and checks
# digits and separators at once. The last piece takes one character more
# than the layout has, so that longer text finds no entry. What the tables
# lack (other shapes, out-of-range numbers, blanks, NA) is NA here and goes
# to the general reader, so results and errors are the general reader's.
piece_fields <- list(Y = 1000:3000, y = 0:99, m = 1:12, d = 1:31, H = 0:23,
                     M = 0:59, S = 0:59, u = 1:7, w = 0:6)
# Tables up to this many entries: a year and a month (24012) in one piece.
# Larger pieces have more distinct texts, and R finds each one more slowly
# (a day with hour and minute, 44640 texts, took 40% longer than a day with
# hour and then minute and second).
piece_table_limit <- 25000L
piece_cache <- new.env(parent = emptyenv())

layout_pieces <- function(layout) {
  key <- paste(layout$tokens, collapse = "\r")
  cached <- piece_cache[[key]]
  if (!is.null(cached)) {
    return(if (isFALSE(cached)) NULL else cached)
  }
  pieces <- build_pieces(layout)
  assign(key, if (is.null(pieces)) FALSE else pieces, envir = piece_cache)
  pieces
}

build_pieces <- function(layout) {
  iso <- iso_clock_piece(layout)
  if (!is.null(iso)) {
    return(iso)
  }
  codes <- layout$codes
  if (!any(codes %in% c("Y", "y"))) {
    return(NULL)
  }
  units <- layout_units(codes, layout$tokens)
  if (is.null(units)) {
    return(NULL)
  }
  # Neighbouring units share a piece while its table stays small.
  pieces <- list(units[[1L]])
  for (u in units[-1L]) {
    last <- length(pieces)
    if (length(pieces[[last]]$table) * length(u$table) <= piece_table_limit) {
      pieces[[last]] <- merge_units(pieces[[last]], u)
    } else {
      pieces[[last + 1L]] <- u
    }
  }
  end <- cumsum(vapply(pieces, function(p) nchar(p$table[1L]), 1L))
  lapply(seq_along(pieces), function(i) {
    p <- pieces[[i]]
    # Hours, minutes and seconds become the seconds of the day they add.
    clock <- intersect(names(p$values), names(clock_weights))
    if (length(clock) > 0L) {
      p$seconds <- clock_seconds(p$values)
      p$values <- p$values[setdiff(names(p$values), clock)]
    }
    p$start <- c(1L, end + 1L)[i]
    # The last piece takes one character more: longer text finds no entry.
    p$end <- end[i] + (i == length(pieces))
    # A single field of consecutive values is its position plus an offset.
    if (length(p$values) == 1L && is.null(p$seconds)) {
      p$offset <- p$values[[1L]][1L] - 1L
    }
    p
  })
}

# One unit per field of a layout (its codes and tokens): the field's texts,
# with the literal text before the first field and the literal text after
# each field attached, and its values. NULL when a field has no fixed width
# or the literal text is not plain ASCII.
layout_units <- function(codes, tokens) {
  is_field <- !is.na(codes) & codes != "%"
  literal <- ifelse(is.na(codes), tokens, "%")
  if (!all(codes[is_field] %in% names(piece_fields)) ||
      any(grepl("[^ -~]", literal[!is_field]))) {
    return(NULL)
  }
  units <- list()
  prefix <- ""
  for (j in seq_along(codes)) {
    if (!is_field[j]) {
      if (length(units) == 0L) {
        prefix <- paste0(prefix, literal[j])
      } else {
        last <- length(units)
        units[[last]]$table <- paste0(units[[last]]$table, literal[j])
      }
      next
    }
    values <- piece_fields[[codes[j]]]
    units[[length(units) + 1L]] <- list(
      table = paste0(prefix, formatC(values, width = fixed_widths[[codes[j]]],
                                     flag = "0")),
      values = stats::setNames(list(values), codes[j])
    )
    prefix <- ""
  }
  units
}

# Two neighbouring units as one: every text of the first followed by every
# text of the second, the first varying slowest.
merge_units <- function(p, u) {
  np <- length(p$table)
  nu <- length(u$table)
  list(table = paste0(rep(p$table, each = nu), u$table),
       values = c(lapply(p$values, rep, each = nu),
                  lapply(u$values, rep, times = np)))
}

# The seconds of the day that the clock fields among `values` add up to.
clock_weights <- c(H = 3600L, M = 60L, S = 1L)
clock_seconds <- function(values) {
  clock <- intersect(names(values), names(clock_weights))
  Reduce(`+`, Map(`*`, values[clock], clock_weights[clock]))
}

# A layout that starts with an ISO date, "%Y-%m-%d", and goes on with clock
# fields only: the date text goes as it stands to the compiled reader of
# date text, which takes the day fraction beside it, and the clock text is
# one piece of up to a day's 86400 seconds. Two cuts and one lookup, where
# the fields of the date would take two pieces and three lookups more.
iso_clock_piece <- function(layout) {
  tokens <- layout$tokens
  if (length(tokens) < 6L ||
      !identical(tokens[1:5], c("%Y", "-", "%m", "-", "%d"))) {
    return(NULL)
  }
  rest <- layout$codes[-(1:5)]
  fields <- rest[!is.na(rest) & rest != "%"]
  if (length(fields) == 0L || !all(fields %in% names(clock_weights)) ||
      anyDuplicated(fields) > 0L) {
    return(NULL)
  }
  units <- layout_units(rest, tokens[-(1:5)])
  if (is.null(units)) {
    return(NULL)
  }
  clock <- Reduce(merge_units, units)
  # The clock text takes one character more: longer text finds no entry.
  list(iso_clock = list(table = clock$table,
                        fraction = clock_seconds(clock$values) / 86400,
                        end = 11L + nchar(clock$table[1L])))
}

# The dates of the texts that the layout's pieces read, NA elsewhere.
read_by_pieces <- function(text, pieces, day_fraction) {
  iso <- pieces$iso_clock
  if (is.null(iso)) {
    return(dates_of_fields(read_pieces(text, pieces), day_fraction))
  }
  check_no_day_fraction(day_fraction)
  fraction <- iso$fraction[match_text(substr(text, 11L, iso$end), iso$table)]
  # The same day fraction, so the same tick, as the fields would give.
  cpp_kronelFromRStringAndDayFraction(substr(text, 1L, 10L), fraction,
                                      FALSE, TRUE)
}

check_no_day_fraction <- function(day_fraction) {
  if (!is.null(day_fraction)) {
    abort("Give the time of day either in the text (`format` has it) or ",
          "in `day_fraction`, not both.")
  }
}

# The fields of every text that has the layout's exact shape, NA elsewhere,
# and (for clock time) the seconds of the day.
read_pieces <- function(text, pieces) {
  fields <- list()
  for (p in pieces) {
    at <- match_text(substr(text, p$start, p$end), p$table)
    if (!is.null(p$offset)) {
      fields[[names(p$values)]] <- at + p$offset
      next
    }
    for (code in names(p$values)) {
      fields[[code]] <- p$values[[code]][at]
    }
    if (!is.null(p$seconds)) {
      fields$seconds <- if (is.null(fields$seconds)) {
        p$seconds[at]
      } else {
        fields$seconds + p$seconds[at]
      }
    }
  }
  fields
}

# The dates of the texts that the layout's pieces read, NA elsewhere; text
# of another shape (and layouts without pieces) through the general reader
# without errors.
read_layout_quickly <- function(text, layout, day_fraction) {
  pieces <- layout_pieces(layout)
  if (is.null(pieces)) {
    return(read_layout_fully(text, layout, day_fraction, FALSE, TRUE))
  }
  out <- read_by_pieces(text, pieces, day_fraction)
  if (anyNA(out)) {
    left <- which(is.na(out) & !is.na(text))
    if (length(left) > 0L) {
      out[left] <- read_layout_fully(text[left], layout, day_fraction, FALSE,
                                     TRUE)
    }
  }
  out
}

# kronel integers from fields read by pieces, with the clock time (to the
# second) as the day fraction the general reader gives, so the ticks agree.
dates_of_fields <- function(fields, day_fraction) {
  year <- fields$Y
  if (is.null(year)) {
    year <- fields$y + 1900L + 100L * (fields$y < 69L)
  }
  if (!is.null(fields$seconds)) {
    check_no_day_fraction(day_fraction)
  }
  fraction <- if (!is.null(fields$seconds)) {
    fields$seconds / 86400
  } else {
    day_fraction %||% 0
  }
  # Weekday fields are read and ignored, as the general reader does; an NA
  # there (a weekday out of range) leaves the element to it.
  for (code in c("u", "w")) {
    if (!is.null(fields[[code]])) fraction <- fraction + 0L * fields[[code]]
  }
  cpp_kronelFromYMDF(year, fields$m %||% 1L, fields$d %||% 1L, fraction,
                     FALSE)
}

# Text with many repeats (dates of events, a date per row of a panel) is
# read once per distinct value. A sample decides: among s texts from n, a
# text repeated on average n / D times gives about s^2 / (2 D) repeats, so
# that the distinct texts are at most a quarter of all when the sample has
# 2 s^2 / n repeats or more.
each_distinct <- function(text, read) {
  n <- length(text)
  s <- 2048L
  if (n < 8L * s) {
    return(read(text))
  }
  # Evenly spread over the input by the golden ratio, without touching the
  # random number generator.
  at <- as.integer((seq_len(s) * 0.6180339887498949) %% 1 * n) + 1L
  if (sum(duplicated(text[at])) < 2 * s^2 / n) {
    return(read(text))
  }
  distinct <- unique(text)
  read(distinct)[match_text(text, distinct)]
}

# Positions of texts in a table. vctrs refuses to compare text marked as
# bytes, which base R compares byte by byte (at a little more memory).
match_text <- function(x, table) {
  tryCatch(vctrs::vec_match(x, table), error = function(e) match(x, table))
}
