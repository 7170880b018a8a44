# Dates and durations inside databases, through dbplyr. A date column in a
# database holds the ticks of each date (see kronel_columns_to_ticks()), so
# literals become integers, and the calendar is computed with integer
# arithmetic and floor() alone, which every SQL engine has. Every division
# in these expressions has a dividend of at least zero, so an engine that
# divides integers by truncation and one that divides them into a decimal
# number both give the same floor.

#' Dates and durations in dbplyr queries
#'
#' Once a data frame is in a database with [kronel_columns_to_ticks()], its
#' date and duration columns hold ticks, and dbplyr queries on them work
#' with kronel values in two ways:
#'
#' * **Literals.** A `kronel` or `spanel` value injected with `!!` becomes
#'   the integer literal of its ticks (a vector becomes a list of them, for
#'   `%in%`), and `NA` becomes `NULL`, so
#'   `filter(tbl, when >= !!as_kronel("2020-01-01"))` returns the rows that
#'   the same filter returns in R. An interval is refused: its two ends are
#'   two integer columns in the database, so compare `interval_start()` and
#'   `interval_end()` of it with those. (Injecting `as.double()` of a date
#'   or duration instead would compare years with ticks: wrong rows, with
#'   no error.)
#' * **Calendar fields and floors.** `kronel_sql_year()`,
#'   `kronel_sql_quarter()`, `kronel_sql_month()`, `kronel_sql_day()` and
#'   `kronel_sql_yday()` give the expression for a field of the dates in a
#'   column, and `kronel_sql_floor()` the expression for the start of their
#'   day, month, quarter or year. Inject them with `!!`:
#'   `mutate(tbl, year = !!kronel_sql_year(when))`. The expressions are
#'   integer arithmetic with `floor()` and a final cast to integer, which
#'   dbplyr writes for any backend; the answers are those of [get_year()],
#'   [get_quarter()], [get_month()], [get_day()], [get_yday()] and
#'   [kronel_floor()], and `NULL` where the date is missing. A floor is a
#'   date column again: read it back with [kronel_from_ticks()].
#'
#' Write the `!!`. A call such as `mutate(tbl, y = get_year(when))` is not
#' run by kronel: dbplyr translates it by name. dbplyr 2.4 and later know
#' clock's `get_year()`, `get_month()` and `get_day()` on Postgres, DuckDB,
#' Spark SQL, Snowflake, SQL Server and other backends and write
#' `DATE_PART('year', when)` or the like, which fails on an integer column;
#' dbplyr 2.3 passes the call on as a function that the database does not
#' have. lubridate's `year()`, `month()`, `day()`, `yday()` and `quarter()`
#' are translated the same way. With `!!`, kronel's expression takes the
#' place of the call before dbplyr translates anything.
#'
#' The rendered SQL is plain arithmetic. dbplyr writes the year of a column
#' `when` as `CAST(FLOOR(when / 534360) AS INTEGER)` on SQLite and on
#' Postgres, with the name quoted as each connection quotes names; the
#' month and the floors are longer sums of such terms. dbplyr's Spark SQL
#' backend (in versions after 2.3) would write the same with casts to
#' `INT`, and DuckDB's with casts to `INTEGER`; both engines divide
#' integers into decimal numbers, whose floor is the same, and the cast
#' comes after `FLOOR()`, so DuckDB's rounding cast has nothing to round.
#'
#' Arithmetic on tick columns in SQL is plain integer arithmetic: a date
#' plus a duration that passes 3000-01-01.0 gives a number that is no date,
#' where R gives `NA`, and read back with [kronel_from_ticks()] it becomes
#' `NA`. The field expressions assume valid ticks or `NULL` in the column,
#' which is what [kronel_columns_to_ticks()] writes.
#'
#' @param x A bare column name (`when`), or the name as a string
#'   (`"when"`), or `.data$when`.
#' @param unit `"day"`, `"month"`, `"quarter"` or `"year"` (plurals
#'   accepted).
#' @return An R expression (a call) for dbplyr, to inject with `!!`.
#' @examples
#' kronel_sql_year(when)
#' kronel_sql_floor("when", "month")
#'
#' if (requireNamespace("dbplyr", quietly = TRUE) &&
#'     requireNamespace("dplyr", quietly = TRUE) &&
#'     requireNamespace("RSQLite", quietly = TRUE)) {
#'   con <- DBI::dbConnect(RSQLite::SQLite(), ":memory:")
#'   df <- data.frame(
#'     when = as_kronel(c("2023-05-17.5", "2024-02-29", "2024-12-31.75", NA))
#'   )
#'   DBI::dbWriteTable(con, "events", kronel_columns_to_ticks(df))
#'   events <- dplyr::tbl(con, "events")
#'   query <- dplyr::mutate(events,
#'     year = !!kronel_sql_year(when),
#'     month = !!kronel_sql_month(when),
#'     start = !!kronel_sql_floor(when, "month")
#'   )
#'   query <- dplyr::filter(query, when >= !!as_kronel("2024-01-01"))
#'   out <- dplyr::collect(query)
#'   out$when <- kronel_from_ticks(out$when)
#'   out$start <- kronel_from_ticks(out$start)
#'   print(out)
#'   DBI::dbDisconnect(con)
#' }
#' @name kronel-sql
NULL

#' @rdname kronel-sql
#' @export
kronel_sql_year <- function(x) {
  col <- column_name(substitute(x))
  integer_result(sql_parts(col)$year)
}

#' @rdname kronel-sql
#' @export
kronel_sql_quarter <- function(x) {
  col <- column_name(substitute(x))
  integer_result(sql_parts(col)$quarter)
}

#' @rdname kronel-sql
#' @export
kronel_sql_month <- function(x) {
  col <- column_name(substitute(x))
  integer_result(sql_parts(col)$month)
}

#' @rdname kronel-sql
#' @export
kronel_sql_day <- function(x) {
  col <- column_name(substitute(x))
  integer_result(sql_parts(col)$day)
}

#' @rdname kronel-sql
#' @export
kronel_sql_yday <- function(x) {
  col <- column_name(substitute(x))
  integer_result(bquote(.(sql_parts(col)$yday0) + 1L))
}

#' @rdname kronel-sql
#' @export
kronel_sql_floor <- function(x, unit) {
  col <- column_name(substitute(x))
  name <- parse_unit(unit, sql_floor_units)
  p <- sql_parts(col)
  days <- switch(
    name,
    year = NULL,
    day = p$yday0,
    month = p$month_start,
    quarter = quarter_start_day(p)
  )
  start_of_year <- enclose(bquote(.(p$year) * 534360L))
  integer_result(if (is.null(days)) {
    start_of_year
  } else {
    bquote(.(start_of_year) + .(days) * .(p$tpd))
  })
}

# The column as a symbol that dbplyr quotes as an identifier: user text is
# never pasted into SQL.
column_name <- function(expr) {
  # `.data$when` and `.data[["when"]]` name the column `when`.
  if (is.call(expr) && length(expr) == 3L &&
      identical(expr[[2L]], as.name(".data")) &&
      (identical(expr[[1L]], as.name("$")) ||
         identical(expr[[1L]], as.name("[[")))) {
    expr <- expr[[3L]]
  }
  if (is.character(expr) && length(expr) == 1L && !is.na(expr) &&
      nzchar(expr)) {
    return(as.name(expr))
  }
  if (is.name(expr)) {
    return(expr)
  }
  stop_arg_must("x", "be a column name, such as `when` or \"when\"")
}

integer_result <- function(expr) {
  bquote(as.integer(.(expr)))
}

# The calendar of the ticks in column `k`, as expressions. The engine
# evaluates every copy of a shared part again, so each part is written with
# as few copies of the others as it can.
#   year; leap, 1 in a leap year and 0 otherwise, from the multiples of 4,
#   100 and 400 years up to the year, counted in ticks (a floor of a floor
#   is one floor of the product); tpd, the ticks per day; yday0, the day of
#   the year from 0; after_feb, 1 from 1 March on; dm, days since the last
#   1 March; mp, the month counted from March (0) to February (11), by the
#   month lengths from March, which repeat every five months (153 days).
sql_parts <- function(k) {
  year <- bquote(floor(.(k) / 534360L))
  multiples <- function(years) {
    ticks <- years * 534360L
    enclose(bquote(floor(.(k) / .(ticks)) - floor((.(k) - 534360L) / .(ticks))))
  }
  leap <- enclose(bquote(.(multiples(4L)) - .(multiples(100L)) +
                           .(multiples(400L))))
  tpd <- enclose(bquote(1464L - 4L * .(leap)))
  yday0 <- bquote(floor((.(k) - .(year) * 534360L) / .(tpd)))
  year_days <- enclose(bquote(365L + .(leap)))
  after_feb <- bquote(floor((.(yday0) + 306L) / .(year_days)))
  dm <- enclose(bquote(.(yday0) + 306L - .(after_feb) * .(year_days)))
  mp <- bquote(floor((5L * .(dm) + 2L) / 153L))
  # Days from 1 March to the first of month mp.
  mp_start <- bquote(floor((153L * .(mp) + 2L) / 5L))
  month <- enclose(bquote(.(mp) - 9L + 12L * .(after_feb)))
  list(
    year = year, leap = leap, tpd = tpd, yday0 = yday0, month = month,
    day = enclose(bquote(.(dm) - .(mp_start) + 1L)),
    quarter = bquote(floor((.(month) + 2L) / 3L)),
    # The day of the year (from 0) on which the month starts.
    month_start = enclose(bquote(.(after_feb) * .(year_days) - 306L +
                                   .(mp_start)))
  )
}

# Parentheses around a sum or difference that goes into a larger
# expression: dbplyr writes the operators of a call as they are nested,
# without adding any.
enclose <- function(expr) {
  call("(", expr)
}

# The day of the year (from 0) on which the quarter of each date starts:
# 0, then 90, 181 and 273 in a common year and one more in a leap year,
# which is the start of month 3 * qi - 2 counted from March.
quarter_start_day <- function(p) {
  qi <- bquote(floor((.(p$month) - 1L) / 3L))
  enclose(bquote(floor((.(qi) + 2L) / 3L) *
                   (floor((459L * .(qi) + 1L) / 5L) - 2L + .(p$leap))))
}

# ---- Literals for dbplyr (registered in .onLoad when dbplyr is loaded)

escape.kronel <- function(x, parens = NA, collapse = ", ", con = NULL) {
  dbplyr::escape(as.integer(kronel_ticks(x)), parens = parens,
                 collapse = collapse, con = con)
}

escape.spanel <- escape.kronel

escape.kronel_interval <- function(x, parens = NA, collapse = ", ",
                                   con = NULL) {
  abort("A kronel_interval cannot be written into SQL: in a database an ",
        "interval is two integer columns, `<name>_start` and `<name>_end` ",
        "(see `kronel_columns_to_ticks()`). Compare those with ",
        "`!!interval_start(x)` and `!!interval_end(x)`.")
}
