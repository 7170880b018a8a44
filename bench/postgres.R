# A monthly count of n dates inside PostgreSQL, through kronel's SQL on a
# tick column and through date_trunc('month', d) on a date column of the
# same days, and the length of each SQL expression; writes the "postgres"
# section of bench/RESULTS.md.
#
#   tools/postgres.sh start        prints KRONEL_PG_SOCKET=...
#   KRONEL_PG_SOCKET=... R_LIBS=.Rlib Rscript bench/postgres.R   n = 10^7
# with the options of every benchmark script (bench/sections.R): n is the
# largest of --sizes, --reps the runs of each count (default 3).
#
# The server runs each query on one core (no parallel workers), so the
# times compare the work per row.

suppressPackageStartupMessages(library(kronel))
source(file.path("bench", "sections.R"))
opts <- bench_options()
n <- max(bench_sizes(opts, 1e7, 1e5))
out_dir <- opts$out
reps <- if (length(opts$reps)) opts$reps else 3L
socket <- Sys.getenv("KRONEL_PG_SOCKET")
if (!nzchar(socket) || !requireNamespace("RPostgres", quietly = TRUE)) {
  message("bench/postgres.R: no PostgreSQL (KRONEL_PG_SOCKET, RPostgres); ",
          "nothing measured")
  quit(status = 0)
}
con <- DBI::dbConnect(RPostgres::Postgres(), host = socket, user = "kronel",
                      dbname = "postgres")
started <- Sys.time()
load_avg <- function() {
  paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " ")
}
load_start <- load_avg()
invisible(DBI::dbExecute(con, "SET client_min_messages TO warning"))
invisible(DBI::dbExecute(con, "SET max_parallel_workers_per_gather = 0"))
kronel_sql_install(con)

# Dates uniform over 1900-2100 with their times of day; the date column
# holds the same days, computed by kronel_date().
DBI::dbExecute(con, "DROP TABLE IF EXISTS bench_events")
made <- system.time(DBI::dbExecute(con, sprintf(
  "CREATE TABLE bench_events AS SELECT k AS \"when\", kronel_date(k) AS d
   FROM (SELECT (1015284000 + floor(random() * 106872000))::int4 AS k
         FROM generate_series(1, %d)) s", as.integer(n))))[["elapsed"]]
DBI::dbExecute(con, "VACUUM ANALYZE bench_events")

events <- dplyr::tbl(con, "bench_events")
portable <- dbplyr::sql_render(dplyr::count(dplyr::mutate(
  events, m = !!kronel_sql_floor(when, "month")), m))
queries <- list(
  "date_trunc('month', d) on the DATE column" =
    "SELECT date_trunc('month', d) AS m, count(*) FROM bench_events GROUP BY 1",
  "kronel_floor_month(when), installed function" =
    "SELECT kronel_floor_month(\"when\") AS m, count(*) FROM bench_events GROUP BY 1",
  "kronel_year(when), kronel_month(when), installed functions" =
    "SELECT kronel_year(\"when\"), kronel_month(\"when\"), count(*) FROM bench_events GROUP BY 1, 2",
  "kronel_sql_floor(when, \"month\") through dbplyr (exact under any division rule)" =
    as.character(portable)
)
timed <- function(sql) {
  secs <- numeric(reps)
  for (i in seq_len(reps)) {
    secs[i] <- system.time(out <- DBI::dbGetQuery(con, sql))[["elapsed"]]
  }
  list(min = min(secs), median = stats::median(secs), groups = nrow(out),
       total = sum(as.numeric(out[[ncol(out)]])))
}
results <- lapply(queries, timed)
base <- results[[1]]$min
rows <- vapply(names(results), function(how) {
  r <- results[[how]]
  sprintf("| %s | %.2f | %.2f | %.2f | %d | %s |", how, r$min, r$median,
          r$min / base, r$groups,
          if (r$total == n) "all rows" else "DIFFERENT")
}, "")

# The SQL of each expression, as dbplyr writes it for PostgreSQL, and of
# each installed function's body.
pg <- dbplyr::simulate_postgres()
exprs <- list(
  year = kronel_sql_year(when), quarter = kronel_sql_quarter(when),
  month = kronel_sql_month(when), day = kronel_sql_day(when),
  yday = kronel_sql_yday(when), wday = kronel_sql_wday(when),
  hour = kronel_sql_hour(when), minute = kronel_sql_minute(when),
  floor_day = kronel_sql_floor(when, "day"),
  floor_week = kronel_sql_floor(when, "week"),
  floor_month = kronel_sql_floor(when, "month"),
  floor_quarter = kronel_sql_floor(when, "quarter"),
  floor_year = kronel_sql_floor(when, "year")
)
functions <- kronel_sql_functions("postgres")
body_length <- function(name) {
  f <- functions[[paste0("kronel_", name)]]
  nchar(sub(" \\$\\$$", "", sub("^.*AS \\$\\$ SELECT ", "", f)))
}
lengths <- vapply(names(exprs), function(name) {
  sprintf("| %s | %d | %d |", name,
          nchar(dbplyr::translate_sql(!!exprs[[name]], con = pg)),
          body_length(name))
}, "")
DBI::dbExecute(con, "DROP TABLE bench_events")
version <- DBI::dbGetQuery(con, "SHOW server_version")[[1]]
DBI::dbDisconnect(con)
minutes <- as.numeric(difftime(Sys.time(), started, units = "mins"))

section <- c(
  "## Counting by month inside PostgreSQL",
  "",
  paste0("Written by bench/postgres.R on ",
         format(started, "%Y-%m-%d %H:%M", tz = "UTC"), " UTC in ",
         round(minutes), " minutes; load average (1, 5, 15 min) ",
         load_start, " at the start and ", load_avg(), " at the end, on ",
         parallel::detectCores(), " cores shared with other work, so ",
         "single numbers carry noise. PostgreSQL ", version, " (a private ",
         "cluster of tools/postgres.sh, fsync off, no parallel workers); ",
         "kronel ", utils::packageVersion("kronel"), ", RPostgres ",
         utils::packageVersion("RPostgres"), ", dbplyr ",
         utils::packageVersion("dbplyr"), "."),
  "",
  sprintf("n = %s dates, uniform over 1900-2100 with their times of day, in one table with an INTEGER column of ticks and a DATE column of the same days (made in %.0f s, not in the times). Each count runs %d times; the table gives the fastest and the median elapsed seconds, including sending the groups to R, and the fastest as a multiple of `date_trunc()`'s.",
          format(n, big.mark = ",", scientific = FALSE), made, reps),
  "",
  "| monthly count | fastest (s) | median (s) | x date_trunc | groups | check |",
  "|---|---:|---:|---:|---:|---|",
  rows,
  "",
  "Length in characters of each calendar expression: as dbplyr writes `kronel_sql_*()` for PostgreSQL (exact quotients, `(a - a % d) / d`), and as the body of the installed function (PostgreSQL's integer division).",
  "",
  "| expression | dbplyr SQL | installed function |",
  "|---|---:|---:|",
  lengths
)
write_section(file.path(out_dir, "RESULTS.md"), "postgres", section)
