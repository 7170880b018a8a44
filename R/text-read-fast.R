# Layouts made of fixed-width numbers, read by cutting each text into pieces
# and looking the pieces up in small tables, once per distinct text.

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
                     I = 1:12, p = 0:1, M = 0:59, S = 0:59, u = 1:7, w = 0:6)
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
    texts <- if (codes[j] == "p") {
      c("AM", "PM")
    } else {
      formatC(values, width = fixed_widths[[codes[j]]], flag = "0")
    }
    # On a 12-hour clock, 12 is 0 and PM adds 12 hours; "%p" without "%I"
    # adds nothing, as the general reader reads it.
    if (codes[j] == "I") values <- values %% 12L
    if (codes[j] == "p") values <- values * 12L * ("I" %in% codes)
    units[[length(units) + 1L]] <- list(
      table = paste0(prefix, texts),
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
# Seconds are checked (the table holds 00 to 59) and dropped, as the
# general reader drops them: the clock time is the minute the text shows.
clock_weights <- c(H = 3600L, I = 3600L, p = 3600L, M = 60L, S = 0L)
clock_seconds <- function(values) {
  clock <- intersect(names(values), names(clock_weights))
  Reduce(`+`, Map(`*`, values[clock], clock_weights[clock]))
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
    left <- unread_at(out, text)
    if (length(left) > 0L) {
      out[left] <- read_layout_fully(text[left], layout, day_fraction, FALSE,
                                     TRUE)
    }
  }
  out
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
  # Missing texts are no repeats: text with a few NA among all-distinct
  # dates is read whole.
  if (sum(duplicated(text[at], incomparables = NA)) < 2 * s^2 / n) {
    return(read(text))
  }
  distinct <- unique(text)
  read(distinct)[match_text(text, distinct)]
}
