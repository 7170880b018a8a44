# Intervals as text, "[start, end)": read here, and written here in a
# layout of the dates' own (R/text-layout.R).

#' @rdname as_kronel_interval
#' @export
as_kronel_interval.character <- function(x, strict = TRUE, blank_is_NA = FALSE,
                                         ...) {
  check_dots_empty(...)
  check_flag(strict, "strict")
  check_flag(blank_is_NA, "blank_is_NA")
  text <- as.vector(x)
  out <- read_interval_text(text)
  # Only a result with NA can hold a failure: the search for it, and for
  # blank texts, is paid for by inputs that have one.
  if (anyNA(out)) {
    blank <- !nzchar(text)
    if (!blank_is_NA && any(blank)) {
      stop_blank_text(which(blank)[1L], "kronel_error_invalid_interval")
    }
    if (strict) {
      stop_at_first_failure(out, is.na(text) | blank, "x", function(i) {
        interval_text_reason(text[[i]])
      }, text, class = "kronel_error_invalid_interval")
    }
  }
  with_names_of(new_kronel_interval(out), x)
}

# Interval text is ASCII, and each of its dates at most 100 bytes long.
interval_text_min <- 24L
interval_text_max <- 204L

# The two date texts inside "[start, end)", or NA where the text has another
# shape. Texts that cannot be interval text (too short, too long, invalid
# UTF-8) are never cut up, so no input costs more than its own length.
split_interval_text <- function(text) {
  len <- nchar(text, "bytes")
  sep <- regexpr(", ", text, fixed = TRUE, useBytes = TRUE)
  shaped <- len >= interval_text_min & len <= interval_text_max & sep > 0L &
    startsWith(text, "[") & endsWith(text, ")") & validUTF8(text)
  if (!all(shaped, na.rm = TRUE)) {
    text[!shaped] <- NA_character_
  }
  list(
    start = substr(text, 2L, sep - 1L),
    end = substr(text, sep + 2L, len - 1L)
  )
}

# Reads every text without stopping: NA wherever it is missing, blank or no
# interval text. Blank dates inside the brackets read as NA here too, and so
# count as failures of the whole text.
read_interval_text <- function(text) {
  ends <- split_interval_text(text)
  cpp_kronelInterval(
    cpp_kronelFromRStringOnly(ends$start, FALSE, TRUE),
    cpp_kronelFromRStringOnly(ends$end, FALSE, TRUE)
  )
}

# Raises what is wrong with one text that did not read: its shape, or the
# reason the date reader gives for its start or its end.
interval_text_reason <- function(text) {
  ends <- split_interval_text(text)
  if (is.na(ends$start)) {
    abort("Invalid kronel_interval text. Should be \"[start, end)\", both ",
          "dates written \"YYYY-MM-DD[.F..]\".")
  }
  for (which in c("start", "end")) {
    tryCatch(
      cpp_kronelFromRStringOnly(ends[[which]], TRUE, FALSE),
      error = function(e) abort("its ", which, ": ", conditionMessage(e))
    )
  }
}

# "[start, end)" with both ends written in `layout` (checked); NA where the
# interval is missing.
interval_text_in_layout <- function(d, layout) {
  start <- format_layout(new_kronel(cpp_kronelIntervalStart(d)), layout)
  end <- format_layout(new_kronel(cpp_kronelIntervalEnd(d)), layout)
  out <- paste0("[", start, ", ", end, ")")
  out[cpp_kronelIntervalIsNA(d)] <- NA_character_
  out
}
