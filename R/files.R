#' Dates, durations and intervals in files
#'
#' Binary RDS files ([saveRDS()] and [readRDS()] with their defaults) and
#' [serialize()] keep `kronel`, `spanel` and `kronel_interval` columns
#' exactly, classes included. Text files keep them exactly when each of
#' these columns is written as its text and read back with its `as_*()`
#' function:
#'
#' * Write [format()] of each such column. Date, duration and interval text
#'   is exact: every date, duration and interval reads back to itself.
#'   The columns are then character columns, which [write.csv()] quotes, and
#'   which `data.table::fwrite()` quotes wherever they hold the separator.
#' * Read those columns as text (`colClasses`), so that durations such as
#'   `1.5` are not read as numbers first, and convert them with
#'   [as_kronel()], [as_spanel()] and [as_kronel_interval()].
#'   `data.table::fwrite()` writes a missing value as an empty field, which
#'   `data.table::fread()` reads as `""` in a text column: read it with
#'   `blank_is_NA = TRUE`.
#'
#' Written as they are, the columns do not survive text files.
#' [write.csv()] writes dates and durations as text but an interval column
#' without quotes, so the comma inside each interval splits it into two
#' fields and every later column shifts on reading. (The writer decides what
#' to quote from the column's storage, before any method of the class is
#' called, so kronel cannot make it quote intervals.) `data.table::fwrite()`
#' writes the numbers behind the classes: raw ticks for dates and durations,
#' and for intervals the packed doubles with 15 significant digits, which is
#' too few to keep both ends. [dput()] and `saveRDS(ascii = TRUE)` also
#' write interval doubles with too few digits, so the ends change when read
#' back; `dput(x, control = c("all", "hexNumeric"))` is exact.
#'
#' @examples
#' k <- as_kronel(c("2024-01-01", "2024-03-01.25", NA))
#' df <- data.frame(
#'   id = 1:3,
#'   when = k,
#'   span = spanel(c(1.5, -0.25, NA)),
#'   period = kronel_interval(k, as_kronel("2025-01-01"))
#' )
#' columns <- c("when", "span", "period")
#'
#' # Base R: write the text of each column, read it back as text.
#' path <- tempfile(fileext = ".csv")
#' text <- df
#' text[columns] <- lapply(df[columns], format)
#' write.csv(text, path, row.names = FALSE)
#' back <- read.csv(path, colClasses = c(when = "character",
#'                                       span = "character",
#'                                       period = "character"))
#' back$when <- as_kronel(back$when)
#' back$span <- as_spanel(back$span)
#' back$period <- as_kronel_interval(back$period)
#' identical(back, df)
#'
#' # data.table: the same, and blank fields are missing values.
#' if (requireNamespace("data.table", quietly = TRUE)) {
#'   data.table::fwrite(text, path)
#'   back <- data.table::fread(path, data.table = FALSE,
#'                             colClasses = list(character = columns))
#'   back$when <- as_kronel(back$when, blank_is_NA = TRUE)
#'   back$span <- as_spanel(back$span, blank_is_NA = TRUE)
#'   back$period <- as_kronel_interval(back$period, blank_is_NA = TRUE)
#'   print(identical(back, df))
#' }
#' unlink(path)
#' @name kronel-files
NULL

#' @name kronel
#' @rdname kronel
#' @section Files:
#' Binary RDS files keep dates exactly. In text files, write [format()] of
#' the column and read it back with [as_kronel()]: see [kronel-files] for
#' CSV files written by base R and by data.table, which otherwise writes the
#' raw ticks.
NULL

#' @name spanel
#' @rdname spanel
#' @section Files:
#' Binary RDS files keep durations exactly. In text files, write [format()]
#' of the column and read it back, as text, with [as_spanel()]: see
#' [kronel-files] for CSV files written by base R and by data.table, which
#' otherwise writes the raw ticks.
NULL
