# Layouts of strftime-style conversions ("%d/%m/%Y %H:%M"): the codes
# kronel knows, their check, and the regular expression that reads them.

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
#' | `%S`, `%OS` | second, and second with a decimal fraction: read and checked, then dropped; written as `00` |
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
#' reads back as the same tick and writes again as the same minute. Text
#' with seconds reads as the minute it shows: the seconds and their decimal
#' fraction are checked and dropped, so `"00:13:59.9"` reads as 00:13 and
#' the instant moves by less than a minute, as for the seconds of a
#' `POSIXct` (see [kronel-clock-time]). Finer time is kept as a day fraction: `%f` keeps the whole
#' precision, `format(x, "%F.%f")` is the date text with its fraction and
#' reads back exactly.
#'
#' When reading, a layout needs a year (`%Y` or `%y`); a missing month or
#' day is 1. `%j` gives month and day; weekday names and numbers are read
#' and ignored. `%H` (or `%I` and `%p`) and `%M` give the minute of the
#' day, read as that minute's own tick; `%f` gives a day fraction, read to
#' the nearest tick. Names are matched without regard to case. Each field
#' reads its own digits only, as many as it can: a number in the text is
#' never split between two fields, so `"2024-01-15"` does not match
#' `"%Y-%m-%d %H"`. Text that does not match the layout, or gives a date
#' that does not exist, is an error naming the first such element (and,
#' for text that does not match, where it stops matching) when `strict` is
#' `TRUE`, and `NA` otherwise.
#'
#' `format` may hold several layouts: each element is read with the first
#' that reads it, as clock's `date_parse()` does with a vector of formats.
#' Without a `format`, `as_kronel()` reads kronel's own text and ISO 8601
#' date-times ("2024-03-01 06:30", "2024-03-01T06:30:00Z",
#' "2024-03-01T06:30:00.5-05:00"); text with `Z` or an offset is an instant
#' and is read as its clock time in UTC, as lubridate and clock read it.
#'
#' Layouts made only of numbers of fixed width (`%Y`, `%y`, `%m`, `%d`,
#' `%H`, `%I`, `%M`, `%S`, `%u`, `%w`, and `%F`, `%T`, `%R`), `%p` and plain
#' ASCII text are read fastest (`AM` and `PM` in capitals), as are ISO 8601 date-times without an offset; a long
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

# The layout a writer's `format` asks for, checked, or NULL for kronel's own
# text (`NULL`, or "" as for format.Date()). `with_fraction` belongs to the
# own text (`what`: "date", "interval") and is refused beside a layout.
layout_asked <- function(format, with_fraction, what) {
  if (is.null(format) || identical(format, "")) {
    return(NULL)
  }
  if (!is.null(with_fraction)) {
    abort("`with_fraction` applies to kronel's own ", what, " text, not to ",
          "a `format`; write the fraction with \"%f\".")
  }
  check_layout(format)
}

check_layout <- function(format) {
  if (!is.character(format) || length(format) != 1L || is.na(format)) {
    stop_arg_must("format", "be a single string")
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

# Reading: the layout becomes one anchored regular expression with a group
# per conversion; the groups are cut out by their positions.
layout_pattern <- function(layout) {
  paste0("^", paste(layout_parts(layout), collapse = ""), "$")
}

# The regular expression of each token of the layout.
layout_parts <- function(layout) {
  alternatives <- function(names) {
    paste0("((?i)", paste(quote_regex(unique(names)), collapse = "|"), ")")
  }
  parts <- vapply(seq_along(layout$tokens), function(j) {
    code <- layout$codes[j]
    if (is.na(code)) {
      text <- quote_regex(layout$tokens[j])
      return(gsub("[[:space:]]+", "\\\\s*", text))
    }
    # Numbers are possessive: a field takes all the digits it can and never
    # gives some back to the next field, so that "2024-01-15" is no
    # "%Y-%m-%d %H" (day 1, hour 5) but fails, and goes to the next layout.
    switch(
      code,
      Y = "([0-9]{4})", y = "([0-9]{2})",
      m = , d = , H = , I = , M = , S = "([0-9]{1,2}+)",
      OS = "([0-9]{1,2}+(?:[.,][0-9]++)?+)", p = "((?i)AM|PM)",
      z = "(Z|[+-][0-9]{2}(?::?[0-9]{2})?+)",
      e = "( ?[0-9]{1,2}+)", j = "([0-9]{1,3}+)", f = "([0-9]++)",
      b = alternatives(month_names(TRUE)), B = alternatives(month_names(FALSE)),
      a = alternatives(weekday_names(TRUE)),
      A = alternatives(weekday_names(FALSE)),
      u = "([1-7])", w = "([0-6])", "%" = "%"
    )
  }, "")
}

# Why a text does not match a layout, for its error: the first token of the
# layout that the text does not match there, and what the text has in its
# place, or the text left over after the whole layout.
layout_mismatch <- function(text, layout) {
  parts <- layout_parts(layout)
  used <- 0L
  for (j in seq_along(parts)) {
    m <- regexpr(paste0("^", paste(parts[seq_len(j)], collapse = "")), text,
                 perl = TRUE)
    if (m < 0L) {
      rest <- substring(text, used + 1L)
      return(paste0(
        "where the layout has ", encodeString(layout$tokens[j], quote = "\""),
        ", the text has ", if (nzchar(rest)) quote_text(rest) else "nothing",
        if (used > 0L) paste0(" (after ", quote_text(substr(text, 1L, used)), ")"),
        "."
      ))
    }
    used <- attr(m, "match.length")
  }
  paste0("the text goes on after the layout ends: ",
         quote_text(substring(text, used + 1L)), " is left over.")
}

# Where each conversion's text starts and how long it is, for every element
# (`match` below 0 where the text does not match). A layout of fixed-width
# numbers and literal characters is matched by one plain pattern of digits
# on the texts of its length, and its numbers are cut out with substr() and
# strtoi() (`fixed`, `at`, `widths`); only the texts of another shape (a
# day written "1" for "01") go through the regular expression with groups.
fixed_widths <- c(Y = 4L, y = 2L, m = 2L, d = 2L, j = 3L, H = 2L, I = 2L,
                  M = 2L, S = 2L, u = 1L, w = 1L)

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
