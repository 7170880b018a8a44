# Dates and durations in SQLite through DBI and dbplyr: exact round trips,
# literals, and the calendar computed inside the database.

skip_if_not_installed("DBI")
skip_if_not_installed("RSQLite")

# A fresh database, closed when the calling test ends.
local_sqlite <- function(env = parent.frame()) {
  con <- DBI::dbConnect(RSQLite::SQLite(), ":memory:")
  do.call(on.exit, list(quote(DBI::dbDisconnect(con)), add = TRUE),
          envir = env)
  con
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

# Dates spread over the range, with what the calendar turns on: both ends
# of the range, the first and last tick of years and of leap days, and NA.
calendar_dates <- function(n) {
  set.seed(4242)
  edges <- c("1000-01-01", "3000-01-01", "2000-02-29", "2000-03-01",
             "1900-02-28.999", "1900-03-01", "2024-12-31.9993",
             "2023-12-31.9993", "2100-12-31", "1600-12-31", "2024-09-30.5",
             "2024-10-01", "2023-04-01", "2024-03-31.999")
  c(random_kronels(n), as_kronel(edges), kronel:::new_kronel(c(NA_integer_, NA_integer_)),
    kronel_from_ticks(c(534360000L + 0:3, 1603080000L - 1:3)))
}

test_that("fields and floors computed in SQLite equal R's", {
  con <- local_sqlite()
  when <- calendar_dates(3000)
  DBI::dbWriteTable(con, "dates", data.frame(when = kronel_ticks(when)))
  out <- dplyr::collect(dplyr::mutate(
    dplyr::tbl(con, "dates"),
    year = !!kronel_sql_year(when),
    quarter = !!kronel_sql_quarter(when),
    month = !!kronel_sql_month(when),
    day = !!kronel_sql_day(when),
    yday = !!kronel_sql_yday(when),
    f_day = !!kronel_sql_floor(when, "day"),
    f_month = !!kronel_sql_floor(when, "months"),
    f_quarter = !!kronel_sql_floor(when, "quarter"),
    f_year = !!kronel_sql_floor(when, "year")
  ))
  expect_identical(kronel_from_ticks(out$when), when)
  expect_identical(out$year, get_year(when))
  expect_identical(out$quarter, get_quarter(when))
  expect_identical(out$month, get_month(when))
  expect_identical(out$day, get_day(when))
  expect_identical(out$yday, get_yday(when))
  for (unit in c("day", "month", "quarter", "year")) {
    expect_identical(kronel_from_ticks(out[[paste0("f_", unit)]]),
                     kronel_floor(when, unit), label = unit)
  }
})

test_that("the SQL is portable arithmetic on a quoted column", {
  pg <- dbplyr::simulate_postgres()
  sql <- function(expr) as.character(dbplyr::translate_sql(!!expr, con = pg))
  expect_identical(sql(kronel_sql_year(when)),
                   "CAST(FLOOR(`when` / 534360) AS INTEGER)")
  floor_quarter <- sql(kronel_sql_floor(when, "quarter"))
  functions <- unique(regmatches(floor_quarter,
                                 gregexpr("[A-Za-z_]+\\(", floor_quarter))[[1]])
  expect_setequal(functions, c("CAST(", "FLOOR("))
  # Names are identifiers that dbplyr quotes, never SQL text.
  expect_identical(sql(kronel_sql_year("when`; DROP TABLE x; --")),
                   "CAST(FLOOR(`when``; DROP TABLE x; --` / 534360) AS INTEGER)")
  expect_identical(kronel_sql_month("when"), kronel_sql_month(when))
  expect_identical(kronel_sql_day(.data$when), kronel_sql_day(when))
  expect_identical(kronel_sql_day(.data[["when"]]), kronel_sql_day(when))
})

test_that("column and unit arguments are checked", {
  expect_error(kronel_sql_year(when + 1), "`x` must be a column name")
  expect_error(kronel_sql_year(c("a", "b")), "`x` must be a column name")
  expect_error(kronel_sql_floor(when, "week"), "`unit` must be one of")
  expect_error(kronel_sql_floor(when, NA), "`unit` must be one of")
})
