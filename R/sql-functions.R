# The calendar as functions inside the engine, so that hand-written SQL and
# BI tools can call kronel_year(when) and kronel_date(when) on tick
# columns. The bodies are the trees of sql-tree.R written in each engine's
# words, with its own integer division where it has one.

#' Calendar functions installed in the database
#'
#' `kronel_sql_install()` creates the calendar of tick columns as functions
#' in the database of `con`: in PostgreSQL as `IMMUTABLE` SQL functions,
#' which the planner inlines into each query, and in DuckDB as macros.
#' `kronel_sql_functions()` gives the same definitions as text, for running
#' in engines that R does not reach here.
#'
#' Each function takes a column (or any integer expression) of ticks, as
#' [kronel_columns_to_ticks()] writes dates, and gives `NULL` for `NULL`:
#'
#' * `kronel_year()`, `kronel_quarter()`, `kronel_month()`, `kronel_day()`,
#'   `kronel_yday()`, `kronel_wday()` (1 for Monday), `kronel_hour()` and
#'   `kronel_minute()`: the fields of [get_year()] and its kin, integers.
#' * `kronel_floor_day()`, `kronel_floor_week()` (weeks from Monday),
#'   `kronel_floor_month()`, `kronel_floor_quarter()` and
#'   `kronel_floor_year()`: the ticks of [kronel_floor()].
#' * `kronel_date()`: the day of each date as the engine's own `DATE`, and
#'   `kronel_timestamp()`: its clock time, to the minute (as
#'   [format()][format.kronel()] writes `%H:%M`), as a `TIMESTAMP` without
#'   a time zone. Ticks are not Unix seconds; these are the way to the
#'   engine's date types, for BI tools, joins with date columns and the
#'   engine's own date functions:
#'   `SELECT kronel_date(kronel_floor_month(when)) AS month, count(*)
#'   FROM events GROUP BY 1`.
#' * `kronel_add(ticks, span)`: a date plus a duration in ticks, `NULL`
#'   where the sum leaves the range of dates.
#'
#' Each answer is the R function's for every valid tick. The dialects:
#' `"postgres"` (PostgreSQL 9.2 and later), `"duckdb"`, `"spark"` (SQL
#' functions of Spark 3.4 and later, Databricks), `"snowflake"` and
#' `"bigquery"` (temporary functions: qualify the names with a dataset to
#' keep them). In Spark, `kronel_timestamp()` is an instant shown in the
#' session's time zone: set it to UTC.
#'
#' @param con A DBI connection to PostgreSQL (RPostgres) or DuckDB.
#' @param dialect One of `"postgres"`, `"duckdb"`, `"spark"`,
#'   `"snowflake"` and `"bigquery"`.
#' @return `kronel_sql_functions()`: a named character vector of SQL
#'   statements, one a function. `kronel_sql_install()`: the names of the
#'   functions created, invisibly.
#' @seealso [kronel-sql] for the same calendar as expressions in dbplyr
#'   queries, which need nothing installed.
#' @examples
#' statements <- kronel_sql_functions("postgres")
#' names(statements)
#' cat(statements[["kronel_year"]], "\n")
#'
#' \dontrun{
#' con <- DBI::dbConnect(RPostgres::Postgres())
#' kronel_sql_install(con)
#' DBI::dbGetQuery(con, "SELECT kronel_date(1081544640)")
#' }
#' @export
kronel_sql_functions <- function(dialect) {
  dialect <- check_sql_dialect(dialect)
  words <- dialect_words(dialect)
  bodies <- sql_function_bodies()
  out <- vapply(names(bodies), function(name) {
    f <- bodies[[name]]
    text <- render_sql(f$tree, dialect)
    text <- switch(
      f$type,
      int = paste0("CAST(", text, " AS ", words$int, ")"),
      date = sprintf(words$date, text),
      timestamp = sprintf(words$timestamp, text)
    )
    define_function(dialect, name, f$args, f$type, text)
  }, "")
  out
}

#' @rdname kronel_sql_functions
#' @export
kronel_sql_install <- function(con) {
  dialect <- if (inherits(con, "PqConnection")) {
    "postgres"
  } else if (inherits(con, "duckdb_connection")) {
    "duckdb"
  } else {
    abort("`kronel_sql_install()` knows PostgreSQL (RPostgres) and DuckDB ",
          "connections, not <", class(con)[1L], ">. For other engines run ",
          "the statements of `kronel_sql_functions()`; in SQLite use the ",
          "expressions of `kronel_sql_year()` and its kin.")
  }
  statements <- kronel_sql_functions(dialect)
  for (statement in statements) {
    DBI::dbExecute(con, statement)
  }
  invisible(names(statements))
}

sql_function_dialects <- c("postgres", "duckdb", "spark", "snowflake",
                           "bigquery")

check_sql_dialect <- function(dialect) {
  if (!(is.character(dialect) && length(dialect) == 1L &&
        isTRUE(dialect %in% sql_function_dialects))) {
    stop_arg_must("dialect", "be one of ",
                  unit_list(sql_function_dialects, last = " or "))
  }
  dialect
}

# Each function: its tree over the column `ticks` (and `span`), its
# arguments and the type it returns.
sql_function_bodies <- function() {
  k <- as.name("ticks")
  field <- function(name) list(tree = sql_field(k, name), args = "ticks",
                               type = "int")
  floor <- function(unit) list(tree = sql_floor(k, unit), args = "ticks",
                               type = "int")
  fields <- c("year", "quarter", "month", "day", "yday", "wday", "hour",
              "minute")
  units <- c("day", "week", "month", "quarter", "year")
  c(
    stats::setNames(lapply(fields, field), paste0("kronel_", fields)),
    stats::setNames(lapply(units, floor), paste0("kronel_floor_", units)),
    list(
      kronel_date = list(tree = sql_field(k, "epoch_day"), args = "ticks",
                         type = "date"),
      kronel_timestamp = list(tree = sql_field(k, "epoch_minute"),
                              args = "ticks", type = "timestamp"),
      kronel_add = list(tree = sql_add(k, as.name("span")),
                        args = c("ticks", "span"), type = "int")
    )
  )
}

# The statement that defines one function.
define_function <- function(dialect, name, args, type, body) {
  words <- dialect_words(dialect)
  returns <- switch(type, int = words$int, date = "DATE",
                    timestamp = switch(dialect, spark = "TIMESTAMP",
                                       snowflake = "TIMESTAMP_NTZ",
                                       bigquery = "DATETIME", "TIMESTAMP"))
  typed <- paste(args, words$int, collapse = ", ")
  switch(
    dialect,
    postgres = paste0("CREATE OR REPLACE FUNCTION ", name, "(", typed,
                      ") RETURNS ", returns, " LANGUAGE sql IMMUTABLE ",
                      "PARALLEL SAFE AS $$ SELECT ", body, " $$"),
    duckdb = paste0("CREATE OR REPLACE MACRO ", name, "(",
                    paste(args, collapse = ", "), ") AS ", body),
    spark = paste0("CREATE OR REPLACE FUNCTION ", name, "(", typed,
                   ") RETURNS ", returns, " RETURN ", body),
    snowflake = paste0("CREATE OR REPLACE FUNCTION ", name, "(", typed,
                       ") RETURNS ", returns, " AS $$ ", body, " $$"),
    bigquery = paste0("CREATE TEMP FUNCTION ", name, "(", typed, ") AS (",
                      body, ")")
  )
}
