# The quick reader of layouts made of fixed-width numbers.

test_that("long text with repeats reads as lubridate reads it, failures named where they are", {
  skip_without_peer("lubridate")
  set.seed(405)
  t <- .POSIXct(round(runif(300, -30e9, 30e9)), tz = "UTC")
  picks <- sample(300, 20000, replace = TRUE)
  for (layout in c("%d/%m/%Y %H:%M:%S", "%Y-%m-%d %H:%M:%S", "%Y%m%d", "%m/%d/%y %H:%M")) {
    # The ISO date-times by the default reader, the others with their layout.
    reader <- function(x, ...) {
      if (startsWith(layout, "%Y-")) as_kronel(x, ...) else as_kronel(x, format = layout, ...)
    }
    text <- format(t, layout)[picks]
    text[c(5, 19000)] <- c(NA, "2024-02-30 10:00:00")
    read <- reader(text, strict = FALSE)
    # Seconds are dropped: the minute the text shows.
    minutes <- floor(as.double(lubridate::fast_strptime(text, layout, tz = "UTC")) / 60) * 60
    expect_identical(read, as_kronel(.POSIXct(minutes, tz = "UTC")), info = layout)
    # The same texts read a thousand at a time, without the shortcut.
    parts <- split(text, (seq_along(text) - 1L) %/% 1000L)
    expect_identical(read, do.call(c, unname(lapply(parts, reader, strict = FALSE))), info = layout)
    text[c(7000, 15000)] <- c(format(t[1], "%d/%m/%Y 24:00:00"), "")
    # A layout reader names a blank text first; the default reader names
    # the first text it cannot read.
    first <- if (startsWith(layout, "%Y-")) "`x[7000]`" else "`x[15000]` (\"\"): Blank"
    expect_error(reader(text), first, fixed = TRUE)
    expect_error(reader(text, blank_is_NA = TRUE), "Can't convert `x[7000]`", fixed = TRUE)
  }
})
