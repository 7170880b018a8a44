#' Dates, durations and intervals in files
#'
#' Binary RDS files ([saveRDS()] and [readRDS()] with their defaults) and
#' [serialize()] keep `kronel`, `spanel` and `kronel_interval` columns
#' exactly, classes included. Text files keep them exactly when each of
#' these columns is written as its text and read back with its `as_*()`
#' function:
#'
#' * Write [format()] of each such column: `kronel_columns_to_text()` does
#'   that for every one of them, so `data.table::fwrite(
#'   kronel_columns_to_text(data), file)` writes a data frame as text in one
#'   line. Date, duration and interval text is exact: every date, duration
#'   and interval reads back to itself. The columns are then character
#'   columns, which [write.csv()] quotes, and which `data.table::fwrite()`
#'   quotes wherever they hold the separator.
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
#' too few to keep both ends; it formats only the classes it knows, and calls
#' no method of any other, so only `kronel_columns_to_text()` before it
#' gives text. [dput()] and `saveRDS(ascii = TRUE)` also
#' write interval doubles with too few digits, so the ends change when read
#' back; `dput(x, control = c("all", "hexNumeric"))` is exact.
#'
#' @section Databases:
#' A database keeps dates and durations exactly as the integers of their
#' ticks (see [kronel_ticks()]), and an interval as two integer columns, its
#' start and its end. `kronel_columns_to_ticks()` turns every date and
#' duration column of a data frame into an integer column of ticks, and
#' every interval column `name` into the two integer columns `name_start`
#' and `name_end`, in its place; the result goes to
#' `DBI::dbWriteTable()` as it is, and every column is stored as `INTEGER`.
#' `kronel_columns_from_ticks()` is the way back: it is told which columns
#' hold dates, durations and intervals (by the interval's name, whose
#' `_start` and `_end` columns it puts back together), since the database
#' holds plain integers. The two calls give back an identical data frame.
#'
#' Written without them, dates and durations go to SQLite (RSQLite) as
#' their ticks all the same and come back as plain numbers that
#' [kronel_from_ticks()] and [spanel_from_ticks()] turn back into values.
#' Other drivers would write their text (PostgreSQL's `COPY`), so a new
#' table with such a column is refused there, with a message that names
#' `kronel_columns_to_ticks()`; so is an interval column anywhere, whose
#' ends are two columns. With DBI loaded, `DBI::dbQuoteLiteral()`, and so
#' `DBI::sqlInterpolate()`, `glue::glue_sql()` (glue 1.7.0 and later) and
#' the `INSERT`s of `DBI::dbAppendTable(copy = FALSE)`, write a date or a
#' duration as the integer of its ticks. Parameters bound with `params =`
#' go as the ticks in SQLite; RPostgres sends them as text, which
#' PostgreSQL refuses for an integer column: bind `kronel_ticks(x)` there.
#' In queries, the tick columns take kronel values as literals and give
#' calendar fields with dbplyr: see [kronel-sql], and
#' [kronel_sql_install()] for the calendar as functions in the database.
#'
#' @section Arrow:
#' With the nanoarrow package loaded, dates and durations are Arrow arrays
#' of the extension types `kronel.kronel` and `kronel.spanel`, stored as
#' `int32` ticks, and intervals are `kronel.interval`, a struct of two
#' `int32` ends named `start` and `end`; missing values are nulls. So
#' `nanoarrow::write_nanoarrow()` and `nanoarrow::read_nanoarrow()` of a
#' data frame with such columns give back an identical data frame (an Arrow
#' IPC stream). A reader without kronel gets the storage, with a warning
#' that names the extension type, so no value is lost.
#'
#' Parquet files and the arrow package keep the extension name and the
#' storage in the Arrow schema, so they would hold the same columns; the
#' arrow package would need the three types registered with it as well
#' (its own `ExtensionType` classes) to give kronel classes back, and reads
#' them as their storage until then. kronel registers no types with the
#' arrow package, which cannot be tested here. DuckDB, given the integer
#' tick columns, runs the queries of [kronel-sql] as they are.
#'
#' @param data A data frame.
#' @param kronel,spanel Names of the columns of `data` that hold the ticks
#'   of dates and of durations.
#' @param interval Names of intervals whose ends are in the columns
#'   `<name>_start` and `<name>_end` of `data`.
#' @return A data frame of the same kind as `data`, with the same rows.
#'   `kronel_columns_to_text()` gives every date, duration and interval
#'   column as a character column of its [format()], and keeps every other
#'   column as it is.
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
#' text <- kronel_columns_to_text(df)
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
#'
#' # Databases: one call each way.
#' if (requireNamespace("RSQLite", quietly = TRUE)) {
#'   con <- DBI::dbConnect(RSQLite::SQLite(), ":memory:")
#'   DBI::dbWriteTable(con, "events", kronel_columns_to_ticks(df))
#'   print(DBI::dbGetQuery(con, "SELECT * FROM events"))
#'   back <- kronel_columns_from_ticks(DBI::dbReadTable(con, "events"),
#'                                     kronel = "when", spanel = "span",
#'                                     interval = "period")
#'   print(identical(back, df))
#'   DBI::dbDisconnect(con)
#' }
#'
#' # Arrow IPC streams, through nanoarrow.
#' if (requireNamespace("nanoarrow", quietly = TRUE)) {
#'   path <- tempfile(fileext = ".arrows")
#'   nanoarrow::write_nanoarrow(df, path)
#'   back <- as.data.frame(nanoarrow::read_nanoarrow(path))
#'   print(identical(back, df))
#'   unlink(path)
#' }
#' @name kronel-files
NULL

#' @rdname kronel-files
#' @export
kronel_columns_to_text <- function(data) {
  check_data_frame(data)
  columns <- as.list(data)
  for (i in seq_along(columns)) {
    column <- columns[[i]]
    if (is_kronel(column) || is_spanel(column) || is_kronel_interval(column)) {
      columns[[i]] <- format(column)
    }
  }
  restore_frame(columns, data)
}

#' @name kronel
#' @rdname kronel
#' @section Files:
#' Binary RDS files keep dates exactly. In text files, write [format()] of
#' the column and read it back with [as_kronel()]: see [kronel-files] for
#' CSV files written by base R and by data.table, which otherwise writes the
#' raw ticks, and for databases and Arrow files.
NULL

#' @name spanel
#' @rdname spanel
#' @section Files:
#' Binary RDS files keep durations exactly. In text files, write [format()]
#' of the column and read it back, as text, with [as_spanel()]: see
#' [kronel-files] for CSV files written by base R and by data.table, which
#' otherwise writes the raw ticks.
NULL
