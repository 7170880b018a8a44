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
