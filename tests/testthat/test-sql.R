# Dates and durations in SQLite and PostgreSQL through DBI and dbplyr:
# exact round trips, literals, quoting, and the calendar computed inside
# the database.

skip_if_not_installed("DBI")
skip_if_not_installed("RSQLite")

# A fresh database, closed when the calling test ends.
local_sqlite <- function(env = parent.frame()) {
  con <- DBI::dbConnect(RSQLite::SQLite(), ":memory:")
  do.call(on.exit, list(bquote(DBI::dbDisconnect(.(con))), add = TRUE),
          envir = env)
  con
}

pg_schemas <- new.env()
pg_schemas$n <- 0L

# The private PostgreSQL of tools/postgres.sh, whose socket directory is in
# KRONEL_PG_SOCKET; the test skips, saying why, where there is none. Each
# test works in a schema of its own, dropped when it ends.
local_postgres <- function(env = parent.frame()) {
  skip_if_not_installed("RPostgres")
  socket <- Sys.getenv("KRONEL_PG_SOCKET")
  if (!nzchar(socket)) {
    skip("no PostgreSQL: KRONEL_PG_SOCKET is not set (tools/postgres.sh start)")
  }
  con <- tryCatch(
    # Zones named, so that the driver does not ask the system for one.
    DBI::dbConnect(RPostgres::Postgres(), host = socket, user = "kronel",
                   dbname = "postgres", timezone = "UTC",
                   timezone_out = "UTC"),
    error = function(e) skip(paste("no PostgreSQL at", socket, ":",
                                   conditionMessage(e)))
  )
  pg_schemas$n <- pg_schemas$n + 1L
  schema <- paste0("kronel_test_", Sys.getpid(), "_", pg_schemas$n)
  DBI::dbExecute(con, paste0("CREATE SCHEMA ", schema))
  DBI::dbExecute(con, paste0("SET search_path TO ", schema))
  DBI::dbExecute(con, "SET client_min_messages TO warning")
  do.call(on.exit, list(bquote({
    DBI::dbExecute(.(con), .(paste0("DROP SCHEMA ", schema, " CASCADE")))
    DBI::dbDisconnect(.(con))
  }), add = TRUE), envir = env)
  con
}

# The tests that run on both engines are written once, as a loop over
# these, each connection made by local_db().
engines <- c("sqlite", "postgres")
local_db <- function(engine, env = parent.frame()) {
  switch(engine, sqlite = local_sqlite(env), postgres = local_postgres(env))
}

sample_frame <- function(n) {
  set.seed(2121)
  when <- random_kronels(n)
  when[sample(n, n %/% 20)] <- NA
  span <- kronel:::new_spanel(sample(-max_s:max_s, n))
  span[sample(n, n %/% 20)] <- NA
  data.frame(id = seq_len(n), when = when, span = span,
             period = kronel_interval(when, when + spanel(0.5, strict = FALSE)))
}

test_that("a data frame of all three classes round-trips through SQLite", {
  con <- local_sqlite()
  df <- sample_frame(300)
  DBI::dbWriteTable(con, "events", kronel_columns_to_ticks(df))
  types <- DBI::dbGetQuery(con, "PRAGMA table_info(events)")$type
  expect_identical(types, rep("INTEGER", 5))
  back <- kronel_columns_from_ticks(DBI::dbReadTable(con, "events"),
                                    kronel = "when", spanel = "span",
                                    interval = "period")
  expect_identical(back, df)
})

skip_if_not_installed("dbplyr")
skip_if_not_installed("dplyr")

test_that("literals become the integers of their ticks, NA becomes NULL", {
  con <- dbplyr::simulate_postgres()
  esc <- function(x, ...) as.character(dbplyr::escape(x, con = con, ...))
  expect_identical(esc(as_kronel("2024-01-01")), "1081544640")
  expect_identical(esc(spanel(c(1, NA)), parens = TRUE),
                   "(534360, NULL)")
  expect_identical(esc(as_kronel(NA)), "NULL")
  period <- kronel_interval(as_kronel("2024-01-01"), as_kronel("2025-01-01"))
  expect_error(esc(period), "`<name>_start` and `<name>_end`", fixed = TRUE)
})

test_that("filters with date and duration literals keep dplyr's rows", {
  con <- local_sqlite()
  df <- sample_frame(1000)
  DBI::dbWriteTable(con, "events", kronel_columns_to_ticks(df))
  events <- dplyr::tbl(con, "events")
  cut <- as_kronel("2100-03-01.5")
  some <- df$span[c(3, 7, 11)]
  ids <- function(q) sort(dplyr::pull(q, id))
  expect_identical(
    ids(dplyr::filter(events, when >= !!cut, span < !!spanel(0))),
    ids(dplyr::filter(df, when >= cut, span < spanel(0)))
  )
  expect_identical(ids(dplyr::filter(events, span %in% !!some)),
                   ids(dplyr::filter(df, span %in% some)))
  expect_identical(ids(dplyr::filter(events, when == !!df$when[5])),
                   ids(dplyr::filter(df, when == df$when[5])))
})

# Every day start from 1000 to 2999 and the tick before each, seeded
# ticks, both ends of the range and NA: where the calendar turns.
calendar_ticks <- function(n) {
  set.seed(4242)
  years <- 1000:2999
  leap <- is_leap(years)
  days <- 365L + leap
  year <- rep(years, days)
  day <- sequence(days) - 1L
  starts <- year * ticks_per_year + day * rep(1464L - 4L * leap, days)
  c(starts, starts[-1L] - 1L, sample(534360000L:1603080000L, n),
    534360000L + 0:3, 1603080000L - 0:3, NA_integer_)
}

# R's answers for the ticks: the fields as integers, the floors as ticks.
r_calendar <- function(ticks) {
  k <- kronel_from_ticks(ticks)
  floor_ticks <- function(...) kronel_ticks(kronel_floor(k, ...))
  list(
    year = get_year(k), quarter = get_quarter(k), month = get_month(k),
    day = get_day(k), yday = get_yday(k), wday = get_wday(k),
    hour = get_hour(k), minute = get_minute(k),
    floor_day = floor_ticks("day"), floor_week = floor_ticks("week"),
    floor_month = floor_ticks("month"),
    floor_quarter = floor_ticks("quarter"), floor_year = floor_ticks("year")
  )
}

test_that("fields and floors computed in SQLite equal R's on every day", {
  con <- local_sqlite()
  ticks <- calendar_ticks(1e5)
  DBI::dbWriteTable(con, "dates", data.frame(when = ticks))
  want <- r_calendar(ticks)
  out <- dplyr::collect(dplyr::mutate(
    dplyr::tbl(con, "dates"),
    year = !!kronel_sql_year(when), quarter = !!kronel_sql_quarter(when),
    month = !!kronel_sql_month(when), day = !!kronel_sql_day(when),
    yday = !!kronel_sql_yday(when), wday = !!kronel_sql_wday(when),
    hour = !!kronel_sql_hour(when), minute = !!kronel_sql_minute(when),
    floor_day = !!kronel_sql_floor(when, "day"),
    floor_week = !!kronel_sql_floor(when, "week"),
    floor_month = !!kronel_sql_floor(when, "months"),
    floor_quarter = !!kronel_sql_floor(when, "quarter"),
    floor_year = !!kronel_sql_floor(when, "year")
  ))
  expect_identical(out$when, ticks)
  for (field in names(want)) {
    expect_identical(out[[field]], want[[field]], label = field)
  }
})

test_that("n-unit floors and other week starts equal R's in SQLite", {
  con <- local_sqlite()
  ticks <- calendar_ticks(2e4)[c(TRUE, rep(FALSE, 19))]
  k <- kronel_from_ticks(ticks)
  DBI::dbWriteTable(con, "dates", data.frame(when = ticks))
  cases <- list(list("day", 3L, 1L), list("day", 10L, 1L),
                list("week", 1L, 7L), list("week", 1L, 3L),
                list("month", 5L, 1L), list("quarter", 2L, 1L),
                list("year", 7L, 1L), list("year", 400L, 1L))
  exprs <- lapply(cases, function(c) kronel_sql_floor(when, c[[1]], c[[2]], c[[3]]))
  names(exprs) <- paste0("f", seq_along(cases))
  out <- dplyr::collect(dplyr::mutate(dplyr::tbl(con, "dates"), !!!exprs,
                                      w7 = !!kronel_sql_wday(when, 7L)))
  for (i in seq_along(cases)) {
    c <- cases[[i]]
    expect_identical(out[[paste0("f", i)]],
                     kronel_ticks(kronel_floor(k, c[[1]], n = c[[2]],
                                               week_start = c[[3]])),
                     label = paste(unlist(c), collapse = " "))
  }
  expect_identical(out$w7, get_wday(k, week_start = 7L))
})

test_that("installed functions equal R's on every day in PostgreSQL", {
  con <- local_postgres()
  kronel_sql_install(con)
  ticks <- calendar_ticks(1e5)
  DBI::dbWriteTable(con, "dates", data.frame(when = ticks))
  want <- r_calendar(ticks)
  columns <- paste0("kronel_", names(want), "(\"when\") AS ", names(want),
                    collapse = ", ")
  out <- DBI::dbGetQuery(con, paste(
    "SELECT \"when\",", columns, ", kronel_date(\"when\") AS date,",
    "kronel_timestamp(\"when\") AS stamp FROM dates ORDER BY 1"))
  want <- r_calendar(out$when)
  for (field in names(want)) {
    expect_identical(out[[field]], want[[field]], label = field)
  }
  k <- kronel_from_ticks(out$when)
  expect_identical(out$date, as.Date(kronel_floor(k, "day")))
  clock <- as.POSIXct(format(k, "%F %R"), tz = "UTC", format = "%Y-%m-%d %H:%M")
  expect_equal(as.numeric(out$stamp), as.numeric(clock))
})

test_that("the expressions run in PostgreSQL as they run in SQLite", {
  con <- local_postgres()
  ticks <- calendar_ticks(3000)[c(TRUE, rep(FALSE, 99))]
  DBI::dbWriteTable(con, "dates", data.frame(when = ticks))
  out <- dplyr::collect(dplyr::mutate(
    dplyr::tbl(con, "dates"),
    day = !!kronel_sql_day(when), wday = !!kronel_sql_wday(when),
    minute = !!kronel_sql_minute(when),
    floor_week = !!kronel_sql_floor(when, "week"),
    floor_quarter = !!kronel_sql_floor(when, "quarter", n = 2L)
  ))
  k <- kronel_from_ticks(out$when)
  expect_identical(out$day, get_day(k))
  expect_identical(out$wday, get_wday(k))
  expect_identical(out$minute, get_minute(k))
  expect_identical(out$floor_week, kronel_ticks(kronel_floor(k, "week")))
  expect_identical(out$floor_quarter,
                   kronel_ticks(kronel_floor(k, "quarter", n = 2L)))
})

for (engine in engines) {
  test_that(paste("sums give NULL past the range, as R gives NA:", engine), {
    con <- local_db(engine)
    df <- sample_frame(2000)
    DBI::dbWriteTable(con, "events", kronel_columns_to_ticks(df[c("id", "when", "span")]))
    long <- spanel(1500)
    out <- dplyr::collect(dplyr::arrange(dplyr::mutate(
      dplyr::tbl(con, "events"),
      sum = !!kronel_sql_add(when, span),
      later = !!kronel_sql_add(when, long),
      fixed = !!kronel_sql_add(as_kronel("2999-06-01"), span)
    ), id))
    expect_identical(kronel_from_ticks(out$sum), df$when + df$span)
    expect_identical(kronel_from_ticks(out$later), df$when + long)
    expect_identical(kronel_from_ticks(out$fixed),
                     as_kronel("2999-06-01") + df$span)
    expect_true(anyNA(out$later[!is.na(df$when)]))
  })

  test_that(paste("DBI quotes and interpolates dates as ticks:", engine), {
    con <- local_db(engine)
    df <- sample_frame(500)
    DBI::dbWriteTable(con, "events", kronel_columns_to_ticks(df[c("id", "when", "span")]))
    cut <- df$when[7]
    want <- sum(df$when >= cut & df$span < spanel(1500), na.rm = TRUE)
    count <- function(sql) DBI::dbGetQuery(con, sql)[[1]]
    sql <- DBI::sqlInterpolate(
      con, 'SELECT CAST(count(*) AS INTEGER) FROM events WHERE "when" >= ?cut AND span < ?most',
      cut = cut, most = spanel(1500)
    )
    expect_equal(count(sql), want, info = sql)
    expect_equal(as.character(DBI::dbQuoteLiteral(con, as_kronel(NA))),
                 as.character(DBI::dbQuoteLiteral(con, NA_integer_)))
    period <- kronel_interval(cut, cut)
    expect_error(DBI::dbQuoteLiteral(con, period), "`<name>_start` and `<name>_end`")
    expect_error(DBI::dbWriteTable(con, "p", data.frame(period = period)),
                 "`<name>_start` and `<name>_end`")
    skip_if_not_installed("glue", "1.7.0")
    expect_equal(count(glue::glue_sql(
      'SELECT CAST(count(*) AS INTEGER) FROM events WHERE "when" >= {cut}', .con = con)),
      sum(df$when >= cut, na.rm = TRUE))
  })

  test_that(paste("copy_to() and copy_inline() store ticks or refuse:", engine), {
    con <- local_db(engine)
    df <- sample_frame(50)[c("id", "when", "span")]
    ticks <- kronel_columns_to_ticks(df)
    inline <- dplyr::collect(dbplyr::copy_inline(con, df))
    expect_identical(as.data.frame(inline), ticks)
    if (engine == "sqlite") {
      dplyr::copy_to(con, df, "copied")
      expect_identical(DBI::dbReadTable(con, "copied"), ticks)
    } else {
      expect_error(dplyr::copy_to(con, df, "copied"),
                   "write `kronel_columns_to_ticks(data)`", fixed = TRUE)
    }
  })
}

test_that("dbWriteTable() stores ticks in SQLite and refuses elsewhere", {
  con <- local_sqlite()
  df <- sample_frame(100)[c("id", "when", "span")]
  DBI::dbWriteTable(con, "events", df)
  expect_identical(DBI::dbReadTable(con, "events"), kronel_columns_to_ticks(df))
  expect_identical(DBI::dbGetQuery(con, "SELECT ? AS x",
                                   params = list(df$when[1]))$x,
                   kronel_ticks(df$when[1]))
  pg <- local_postgres()
  for (copy in c(TRUE, FALSE)) {
    expect_error(DBI::dbWriteTable(pg, "events", df, copy = copy),
                 "write `kronel_columns_to_ticks(data)`", fixed = TRUE)
  }
  # Appended with INSERTs, each value is quoted as its ticks.
  DBI::dbWriteTable(pg, "events", kronel_columns_to_ticks(df[0, ]))
  DBI::dbAppendTable(pg, "events", df, copy = FALSE)
  expect_identical(DBI::dbReadTable(pg, "events"), kronel_columns_to_ticks(df))
})

test_that("IN with NULL stays SQL's rule; text literals are text", {
  con <- local_sqlite()
  df <- sample_frame(1000)
  DBI::dbWriteTable(con, "events", kronel_columns_to_ticks(df))
  events <- dplyr::tbl(con, "events")
  some <- spanel(c(NA, 1))
  ids <- function(q) sort(dplyr::pull(q, id))
  in_r <- ids(dplyr::filter(df, span %in% some))
  expect_identical(ids(dplyr::filter(events, span %in% !!some)),
                   setdiff(in_r, df$id[is.na(df$span)]))
  expect_identical(ids(dplyr::filter(events, span %in% !!some | is.na(span))),
                   in_r)
  expect_length(ids(dplyr::filter(events, when >= "2000-01-01")), 0L)
  pg <- local_postgres()
  DBI::dbWriteTable(pg, "events", kronel_columns_to_ticks(df))
  expect_error(dplyr::collect(dplyr::filter(dplyr::tbl(pg, "events"),
                                            when >= "2000-01-01")),
               "integer")
})

test_that("the SQL is exact integer arithmetic on a quoted column", {
  pg <- dbplyr::simulate_postgres()
  sql <- function(expr) as.character(dbplyr::translate_sql(!!expr, con = pg))
  # dbplyr's simulated connections quote names differently from one
  # version to the next; dbplyr itself says how.
  q <- function(name) as.character(dbplyr::escape(dbplyr::ident(name), con = pg))
  expect_identical(sql(kronel_sql_year(when)),
                   paste0("CAST((", q("when"), " - ", q("when"),
                          " % 534360) / 534360 AS INTEGER)"))
  for (expr in list(kronel_sql_month(when), kronel_sql_floor(when, "quarter"),
                    kronel_sql_floor(when, "week"), kronel_sql_minute(when))) {
    text <- sql(expr)
    functions <- unique(regmatches(text, gregexpr("[A-Za-z_]+\\(", text))[[1]])
    expect_identical(functions, "CAST(")
    # Every quotient is of a difference with the remainder taken off.
    quotients <- regmatches(text, gregexpr("\\) / [0-9]+", text))[[1]]
    expect_true(length(quotients) > 0)
  }
  # Names are identifiers that dbplyr quotes, never SQL text.
  evil <- "when`; DROP TABLE x; --"
  expect_identical(sql(kronel_sql_year("when`; DROP TABLE x; --")),
                   paste0("CAST((", q(evil), " - ", q(evil),
                          " % 534360) / 534360 AS INTEGER)"))
  expect_identical(kronel_sql_month("when"), kronel_sql_month(when))
  expect_identical(kronel_sql_day(.data$when), kronel_sql_day(when))
  expect_identical(kronel_sql_day(.data[["when"]]), kronel_sql_day(when))
})

test_that("function definitions are given for each dialect", {
  names <- c(paste0("kronel_", c("year", "quarter", "month", "day", "yday",
                                 "wday", "hour", "minute")),
             paste0("kronel_floor_", c("day", "week", "month", "quarter",
                                       "year")),
             "kronel_date", "kronel_timestamp", "kronel_add")
  for (dialect in c("postgres", "duckdb", "spark", "snowflake", "bigquery")) {
    statements <- kronel_sql_functions(dialect)
    expect_identical(names(statements), names, label = dialect)
    expect_true(all(mapply(grepl, paste0("^CREATE .*", names, "\\("),
                           statements)))
  }
  # Snowflake's quotients are decimals: every division there is exact.
  snowflake <- kronel_sql_functions("snowflake")[["kronel_month"]]
  expect_false(grepl("FLOOR|DIV|//", snowflake))
  expect_match(kronel_sql_functions("postgres")[["kronel_year"]],
               "IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(ticks / 534360 AS INTEGER) $$",
               fixed = TRUE)
  expect_error(kronel_sql_functions("mysql"), "`dialect` must be one of")
  expect_error(kronel_sql_install(local_sqlite()),
               "expressions of `kronel_sql_year()`", fixed = TRUE)
})

test_that("column, unit and count arguments are checked", {
  expect_error(kronel_sql_year(when + 1), "`x` must be a column name")
  expect_error(kronel_sql_year(c("a", "b")), "`x` must be a column name")
  expect_error(kronel_sql_floor(when, "hour"), "`unit` must be one of")
  expect_error(kronel_sql_floor(when, NA), "`unit` must be one of")
  expect_error(kronel_sql_floor(when, "week", n = 2L), "`n` must be")
  expect_error(kronel_sql_wday(when, 8L), "`week_start` must be")
  expect_error(kronel_sql_add(when, 1), "`span` must be a column name")
  expect_error(kronel_sql_add(as_kronel(c("2024-01-01", "2025-01-01")), span),
               "`x` must be a column name")
  expect_identical(kronel_sql_add(when, spanel(NA)), quote(as.integer(NA_integer_)))
})
