# Dates as text: kronel's own form ("2024-03-01.25") goes straight to the
# compiled writer; layouts of strftime-style conversions are put together
# with vectorised string functions, one pass per conversion.

#' @rdname kronel-conversion
#' @param format `NULL` for kronel's own date text, or a layout of
#'   strftime-style conversions, see [kronel-layouts].
#' @export
format.kronel <- function(x, format = NULL, with_fraction = NULL, ...) {
  check_format_dots(...)
  k <- stored_ticks(x)
  layout <- layout_asked(format, with_fraction, "date")
  if (!is.null(layout)) {
    out <- format_layout(x, layout)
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
  # Printers' arguments alone leave each element on its own.
  dots <- if (...length() > 0L) names(list(...))
  if (...length() > 0L && (is.null(dots) || !all(dots %in% printer_arguments))) {
    return(format(x, ...))
  }
  # Each element on its own: a time of day only where that date has one.
  k <- stored_ticks(x)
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

format_layout <- function(x, layout) {
  p <- cal_parts(x)
  idx <- cal_yday_index(p)
  minute <- cal_minute_of_day(p)
  day <- p$yday - cal_yday_month_start[idx] + 1L
  # Each conversion becomes a vector of text looked up in a small table of
  # its written values (no number is formatted twice), and paste0() puts
  # the pieces and the literal text together in one pass.
  piece <- function(code) switch(
    code,
    Y = written_years[p$y + 1L],
    y = two_digits[p$y %% 100L + 1L],
    m = two_digits[cal_yday_month[idx] + 1L],
    d = two_digits[day + 1L],
    e = sprintf("%2d", 0:31)[day + 1L],
    j = sprintf("%03d", 0:366)[p$yday + 2L],
    H = two_digits[minute %/% 60L + 1L],
    M = two_digits[minute %% 60L + 1L],
    # Clock time is written to the minute: the seconds are always 00.
    S = , OS = "00",
    I = two_digits[(minute %/% 60L + 11L) %% 12L + 2L],
    p = c("AM", "PM")[(minute >= 720L) + 1L],
    z = abort("A kronel keeps no time zone, so `%z` cannot be written."),
    f = fraction_digits(p),
    b = month_names(TRUE)[cal_yday_month[idx]],
    B = month_names(FALSE)[cal_yday_month[idx]],
    a = weekday_names(TRUE)[wday_of_days(cal_days(p), 1L)],
    A = weekday_names(FALSE)[wday_of_days(cal_days(p), 1L)],
    u = as.character(wday_of_days(cal_days(p), 1L)),
    w = as.character(wday_of_days(cal_days(p), 7L) - 1L),
    "%" = "%"
  )
  codes <- layout$codes
  tokens <- layout$tokens
  pieces <- list()
  j <- 1L
  while (j <= length(tokens)) {
    if (identical(codes[j], "H") && j + 2L <= length(tokens) &&
        is.na(codes[j + 1L]) && identical(codes[j + 2L], "M")) {
      # Hour, text and minute ("%H:%M") at once, from the day's 1440 minutes.
      clock <- paste0(two_digits[0:1439 %/% 60L + 1L], tokens[j + 1L],
                      two_digits[0:1439 %% 60L + 1L])
      pieces[[length(pieces) + 1L]] <- clock[minute + 1L]
      j <- j + 3L
      next
    }
    pieces[[length(pieces) + 1L]] <- if (is.na(codes[j])) tokens[j] else piece(codes[j])
    j <- j + 1L
  }
  n <- length(p$k)
  out <- if (n == 0L) character() else do.call(paste0, pieces)
  # A layout of literal text alone gives one text for every date.
  if (length(out) != n) out <- rep_len(out, n)
  out[is.na(p$y)] <- NA_character_
  out
}

# The written forms of two-digit numbers and of the years, looked up by
# value instead of formatted for every date.
two_digits <- sprintf("%02d", 0:99)
written_years <- sprintf("%04d", 0:3000)

# The digits after the point in kronel's own text: four, rounded, with
# trailing zeros dropped ("0" when there is no fraction).
fraction_digits <- function(p) {
  digits <- sprintf("%04d", as.integer(round(p$tick * 10000 / p$tpd)))
  digits <- sub("0+$", "", digits)
  digits[digits == ""] <- "0"
  digits
}
