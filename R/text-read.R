# Reading date text: the entry point, kronel's own form, several layouts in
# turn, and the errors that say which element failed and why. The fast
# readers for common shapes are in R/text-read-iso.R and R/text-read-fast.R.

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
  read <- function(text) {
    if (!is.null(format)) {
      read_with_layouts(text, format, day_fraction, strict, blank_is_NA)
    } else if (is.null(day_fraction)) {
      with_layout_hint(text, read_or_say_where(
        text, NULL, strict, read_own_or_iso, blank_is_NA
      ))
    } else {
      n <- common_length(list("`x`" = text, "`day_fraction`" = day_fraction))
      text <- full_length(text, n)
      if (n == 0L) {
        return(integer())
      }
      read_or_say_where(
        text, day_fraction, strict,
        function(s, f, strict, blank) {
          cpp_kronelFromRStringAndDayFraction(s, f, strict, blank)
        },
        blank_is_NA
      )
    }
  }
  out <- read_valid_text(text, read)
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
  # Each level is read once. Where one fails, the text itself is read
  # instead: its error names the element of `x`, not the level, and a level
  # that no element uses fails nothing.
  levels <- tryCatch(as_kronel.character(levels(x), ...),
                     kronel_error = function(e) NULL)
  if (is.null(levels)) {
    return(with_names_of(as_kronel.character(as.character(x), ...), x))
  }
  with_names_of(levels[as.integer(x)], x)
}

# Text whose bytes are no characters in its encoding is no date, but R's
# string functions stop at it in their own words. It is looked for only
# when reading stops, so that valid text costs nothing more: it is then
# read as a text that no layout takes, and an error there says why.
read_valid_text <- function(text, read) {
  tryCatch(read(text), error = function(e) {
    bad <- which(!validEnc(text))
    if (length(bad) == 0L) {
      stop(e)
    }
    given <- text
    text[bad] <- "\001"
    tryCatch(read(text), kronel_error = function(e) {
      if (isTRUE(e$position %in% bad)) {
        stop_invalid_encoding(e$position, given[[e$position]])
      }
      stop(e)
    })
  })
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
  missing_at <- unread_at(out, s)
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

# Positions where `out` is missing and `text` is not (among `at`, when
# given): the missing results first, then the text at those alone, so that
# no mask is as long as the input.
unread_at <- function(out, text, at = NULL) {
  i <- if (is.null(at)) which(is.na(out)) else at[is.na(out[at])]
  i[!is.na(text[i])]
}

# Layouts that text often comes in; when the default reader fails, the
# error says which of them would read the text.
common_layouts <- c("%d/%m/%Y", "%m/%d/%Y", "%d.%m.%Y", "%Y/%m/%d",
                    "%Y%m%d", "%d-%m-%Y", "%d %B %Y", "%d %b %Y",
                    "%B %d, %Y", "%b %d, %Y", "%d/%m/%Y %H:%M",
                    "%m/%d/%Y %H:%M", "%Y/%m/%d %H:%M")

with_layout_hint <- function(text, reading) {
  tryCatch(reading, kronel_error_invalid_date = function(e) {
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
    # The element's own error, its reason followed by the layouts that fit.
    hint <- paste0(" The text reads with `format = ",
                   encodeString(fits[1L], quote = "\""), "`",
                   if (length(fits) > 1L) {
                     paste0(" (or ", paste(encodeString(fits[-1L],
                                                        quote = "\""),
                                           collapse = ", "), ")")
                   }, ".")
    stop_invalid_element("kronel_error_invalid_date", e$position,
                         paste0(e$reason, hint), input = e$input)
  })
}

# Several layouts are tried in turn: each element is read with the first
# that reads it.
read_with_layouts <- function(text, format, day_fraction, strict,
                              blank_is_NA) {
  if (!is.character(format) || length(format) == 0L || anyNA(format)) {
    stop_arg_must("format", "be a character vector of layouts, not NA")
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
    left <- unread_at(out, text)
    if (length(left) == 0L) break
    f <- if (length(day_fraction) > 1L) day_fraction[left] else day_fraction
    out[left] <- read_with_layout(text[left], layout, f, FALSE, TRUE)
  }
  left <- unread_at(out, text)
  if (length(left) > 0L) {
    # The first failure in order: blank text whatever `strict` says (unless
    # it reads as NA), other text under `strict`.
    blank <- !nzchar(text[left])
    first_blank <- if (blank_is_NA) NA_integer_ else left[blank][1L]
    first_other <- if (strict) left[!blank][1L] else NA_integer_
    if (!is.na(first_blank) &&
        (is.na(first_other) || first_blank < first_other)) {
      stop_blank_text(first_blank)
    }
    if (!is.na(first_other)) {
      i <- first_other
      stop_invalid_element(
        "kronel_error_invalid_date", i,
        paste0("none of the layouts ",
               paste(encodeString(format, quote = "\""), collapse = ", "),
               " reads it."),
        input = text[i]
      )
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
    expected <- expected | is.na(recycled_elements(day_fraction, missing_at))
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
              encodeString(layout$text, quote = "\""), ": ",
              layout_mismatch(text[i], layout))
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

read_layout <- function(text, layout, day_fraction) {
  codes <- layout$codes[!is.na(layout$codes) & layout$codes != "%"]
  if (!any(codes %in% c("Y", "y"))) {
    stop_arg_must("format", "hold a year, \"%Y\" or \"%y\"")
  }
  timed <- any(codes %in% c("H", "I", "M", "S", "OS", "f", "z"))
  if (timed) {
    check_no_day_fraction(day_fraction)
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
    # Missing values of the type the conversion gives.
    v <- convert(character())[rep(NA_integer_, length(text))]
    if (length(fixed) > 0L) {
      v[fixed] <- cut(text[fixed], found$at[j], found$at[j] + found$widths[j] - 1L)
    }
    rest <- found$rest
    if (length(rest) > 0L) {
      start <- found$start[, j]
      got <- substring(text[rest], start, start + found$len[, j] - 1L)
      # Only the texts that matched are converted: the others are NA.
      matched <- which(found$match[rest] >= 0L)
      v[rest[matched]] <- convert(got[matched])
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
    y <- year
    y[!(y >= 1000L & y <= 3000L)] <- NA_integer_
    yday_ok <- is.na(yday) | yday >= 1L & yday <= 365L + cal_leap[y]
    yday[!yday_ok] <- NA
    idx <- cal_offset[y] + yday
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
    # Seconds are checked and dropped: the clock time is the minute the
    # text shows, whose fraction of the day gives that minute's own tick
    # (minute_to_tick()).
    seconds <- hour * 3600 + minute * 60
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
    f <- shown_minute_fraction(seconds) + digits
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

# kronel integers from fields read by pieces, with the clock time as the
# day fraction the general reader gives, so the ticks agree.
dates_of_fields <- function(fields, day_fraction) {
  year <- fields$Y
  if (is.null(year)) {
    year <- fields$y + 1900L + 100L * (fields$y < 69L)
  }
  if (!is.null(fields$seconds)) {
    check_no_day_fraction(day_fraction)
  }
  fraction <- if (!is.null(fields$seconds)) {
    shown_minute_fraction(fields$seconds)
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

# Positions of texts in a table. vctrs refuses to compare text marked as
# bytes, which base R compares byte by byte (at a little more memory). `x`
# is made before trying, so that a failure to make it is not made twice.
match_text <- function(x, table) {
  force(x)
  tryCatch(vctrs::vec_match(x, table), error = function(e) match(x, table))
}
