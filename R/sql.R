# Dates and durations inside databases, through dbplyr. A date column in a
# database holds the ticks of each date (see kronel_columns_to_ticks()), so
# literals become integers, and the calendar is computed with integer
# arithmetic alone, which every SQL engine has. The expressions are built
# once, as a small tree (sql-tree.R), and written either as R calls for
# dbplyr to translate or as SQL text for installed functions
# (sql-functions.R).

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
#'   `kronel_sql_quarter()`, `kronel_sql_month()`, `kronel_sql_day()`,
#'   `kronel_sql_yday()`, `kronel_sql_wday()`, `kronel_sql_hour()` and
#'   `kronel_sql_minute()` give the expression for a field of the dates in
#'   a column, and `kronel_sql_floor()` the expression for the start of
#'   their day, week, month, quarter or year (or of `n` of them). Inject
#'   them with `!!`: `mutate(tbl, year = !!kronel_sql_year(when))`. The
#'   answers are those of [get_year()], [get_quarter()], [get_month()],
#'   [get_day()], [get_yday()], [get_wday()], [get_hour()], [get_minute()]
#'   and [kronel_floor()], and `NULL` where the date is missing. A floor is
#'   a date column again: read it back with [kronel_from_ticks()].
#' * **Sums.** `kronel_sql_add()` adds a duration (a column, or a `spanel`
#'   value) to a date (a column, or a `kronel` value) and gives `NULL` where
#'   the sum leaves the range of dates, as `+` gives `NA` in R. A plain
#'   `when + span` in a query is the engine's integer sum: past 3000-01-01.0
#'   it is no date, and past 2^31 - 1 PostgreSQL stops the whole query with
#'   "integer out of range".
#'
#' Write the `!!`. A call such as `mutate(tbl, y = get_year(when))` is not
#' run by kronel: dbplyr translates it by name. dbplyr 2.4 and later know
#' clock's `get_year()`, `get_month()` and `get_day()` on Postgres, DuckDB,
#' Spark SQL, Snowflake, SQL Server and other backends and write
#' `DATE_PART('year', when)` or the like, which fails on an integer column;
#' dbplyr 2.3 passes the call on as a function of that name, which SQLite
#' may answer with `NULL` instead of an error. lubridate's `year()`,
#' `month()`, `day()`, `yday()` and `quarter()` are translated the same
#' way. With `!!`, kronel's expression takes the place of the call before
#' dbplyr translates anything.
#'
#' The SQL is integer arithmetic: `+`, `-`, `*`, the remainder `%` and
#' divisions that are exact, written as `(a - a % d) / d`, so an engine
#' that divides integers by truncating (SQLite, PostgreSQL), one that
#' divides them into decimals (DuckDB, Spark SQL) and one that rounds the
#' quotient to a few decimals (Snowflake) all give the same answer; every
#' dividend is at least zero. The year of a column `when` is
#' `CAST((when - when % 534360) / 534360 AS INTEGER)`; the fields that
#' depend on the length of the day take one `CASE` on whether the year is a
#' leap year. The month is about 1 KB of SQL and the month floor about
#' 0.9 KB; [kronel_sql_functions()] gives the same calendar as functions
#' installed in the engine, where they are a fraction of that.
#'
#' What stays the database's own rule: `x IN (a, NULL)` is never true for
#' a missing `x`, where R's `%in%` matches `NA` with `NA`, so
#' `filter(tbl, span %in% !!spanel(c(1, NA)))` keeps fewer rows than the
#' same filter in R; write `| is.na(span)` for R's rows. A text literal is
#' text: `filter(tbl, when >= "2000-01-01")` compares ticks with a string
#' (PostgreSQL and DuckDB refuse it; SQLite finds no rows). Write
#' `when >= !!as_kronel("2000-01-01")`.
#'
#' Ticks are not Unix seconds: `to_timestamp(when)` and the like read a
#' tick column as seconds since 1970 and give dates in the 1980s and 90s.
#' For a real `DATE` or `TIMESTAMP` in the engine (for BI tools, joins with
#' date columns, `date_trunc()`), install the functions with
#' [kronel_sql_install()] and write `kronel_date(when)`.
#'
#' @param x A bare column name (`when`), or the name as a string
#'   (`"when"`), or `.data$when`. For `kronel_sql_add()` also a single
#'   `kronel` value.
#' @param span For `kronel_sql_add()`: a duration column, named as `x` is,
#'   or a single `spanel` value.
#' @param unit `"day"`, `"week"`, `"month"`, `"quarter"` or `"year"`
#'   (plurals accepted).
#' @param n Steps of `n` units, counted as [kronel_floor()] counts them:
#'   days from the first of the month, months and quarters from January,
#'   years from year 0. Weeks take only `n = 1`.
#' @param week_start The first day of the week, 1 (Monday) to 7 (Sunday).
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
#'     start = !!kronel_sql_floor(when, "month"),
#'     later = !!kronel_sql_add(when, spanel(0.5))
#'   )
#'   query <- dplyr::filter(query, when >= !!as_kronel("2024-01-01"))
#'   out <- dplyr::collect(query)
#'   out$when <- kronel_from_ticks(out$when)
#'   out$start <- kronel_from_ticks(out$start)
#'   out$later <- kronel_from_ticks(out$later)
#'   print(out)
#'   DBI::dbDisconnect(con)
#' }
#' @name kronel-sql
NULL

#' @rdname kronel-sql
#' @export
kronel_sql_year <- function(x) {
  dbplyr_expr(sql_field(column_name(substitute(x)), "year"))
}

#' @rdname kronel-sql
#' @export
kronel_sql_quarter <- function(x) {
  dbplyr_expr(sql_field(column_name(substitute(x)), "quarter"))
}

#' @rdname kronel-sql
#' @export
kronel_sql_month <- function(x) {
  dbplyr_expr(sql_field(column_name(substitute(x)), "month"))
}

#' @rdname kronel-sql
#' @export
kronel_sql_day <- function(x) {
  dbplyr_expr(sql_field(column_name(substitute(x)), "day"))
}

#' @rdname kronel-sql
#' @export
kronel_sql_yday <- function(x) {
  dbplyr_expr(sql_field(column_name(substitute(x)), "yday"))
}

#' @rdname kronel-sql
#' @export
kronel_sql_wday <- function(x, week_start = 1L) {
  col <- column_name(substitute(x))
  week_start <- check_week_start(week_start)
  dbplyr_expr(sql_field(col, "wday", week_start = week_start))
}

#' @rdname kronel-sql
#' @export
kronel_sql_hour <- function(x) {
  dbplyr_expr(sql_field(column_name(substitute(x)), "hour"))
}

#' @rdname kronel-sql
#' @export
kronel_sql_minute <- function(x) {
  dbplyr_expr(sql_field(column_name(substitute(x)), "minute"))
}

#' @rdname kronel-sql
#' @export
kronel_sql_floor <- function(x, unit, n = 1L, week_start = 1L) {
  col <- column_name(substitute(x))
  name <- parse_unit(unit, sql_floor_units)
  n <- as_count(n, "n", lo = 1, hi = sql_floor_most[[name]])
  week_start <- check_week_start(week_start)
  dbplyr_expr(sql_floor(col, name, n, week_start))
}

#' @rdname kronel-sql
#' @export
kronel_sql_add <- function(x, span) {
  k <- sql_operand(substitute(x), x, "x", is_kronel, "kronel")
  s <- sql_operand(substitute(span), span, "span", is_spanel, "spanel")
  dbplyr_expr(sql_add(k, s))
}

# The largest n of each floor, as kronel_floor() takes them: a longer step
# spans more than the whole range of dates.
sql_floor_most <- list(day = 730485L, week = 1L, month = 24000L,
                       quarter = 8000L, year = 2000L)

# The column as a symbol that dbplyr quotes as an identifier: user text is
# never pasted into SQL.
column_name <- function(expr, arg = "x") {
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
  stop_arg_must(arg, "be a column name, such as `when` or \"when\"")
}

# An operand of a sum: a column named as column_name() reads names, or a
# single value of the class, which becomes the integer of its ticks (NA
# for a missing one).
sql_operand <- function(expr, value, arg, is_class, class) {
  if (is.name(expr) || is.character(expr) ||
      (is.call(expr) && identical(expr[[2L]], as.name(".data")))) {
    return(column_name(expr, arg))
  }
  if (!(is_class(value) && length(value) == 1L)) {
    stop_arg_must(arg, "be a column name, such as `when` or \"when\", or a ",
                  "single <", class, ">")
  }
  as.integer(kronel_ticks(value))
}

# ---- Literals for dbplyr (registered in .onLoad when dbplyr is loaded)

escape.kronel <- function(x, parens = NA, collapse = ", ", con = NULL) {
  dbplyr::escape(as.integer(kronel_ticks(x)), parens = parens,
                 collapse = collapse, con = con)
}

escape.spanel <- escape.kronel

escape.kronel_interval <- function(x, parens = NA, collapse = ", ",
                                   con = NULL) {
  stop_interval_in_sql()
}

sql_cast_dispatch.kronel <- function(x) {
  quote(as.integer)
}

sql_cast_dispatch.spanel <- sql_cast_dispatch.kronel

sql_cast_dispatch.kronel_interval <- function(x) {
  stop_interval_in_sql()
}

# One message wherever an interval would go into SQL as one value.
stop_interval_in_sql <- function() {
  abort("A kronel_interval cannot be written into SQL: in a database an ",
        "interval is two integer columns, `<name>_start` and `<name>_end` ",
        "(see `kronel_columns_to_ticks()`). Compare those with ",
        "`!!interval_start(x)` and `!!interval_end(x)`.")
}
