# ISO 8601 date-times, read with two cuts of each text: the date goes whole
# to the compiled date reader and the clock text gives the day fraction.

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
    left <- unread_at(out, s, if (length(left) < length(s)) left)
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
  # Seconds and their fraction are checked and dropped: the clock time is
  # the minute the text shows (less the offset), at that minute's own tick.
  minutes <- cal_days(cal_parts(day)) * 1440 + hour * 60L + minute -
    sign * (off_hour * 60L + off_minute)
  minutes[!clock_ok] <- NA
  out[ok] <- kronel_from_clock_minutes(minutes)
  out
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
                        fraction = shown_minute_fraction(
                          clock_seconds(clock$values)),
                        end = 11L + nchar(clock$table[1L])))
}
