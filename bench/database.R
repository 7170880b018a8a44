# Yearly and monthly counts of n dates, in R and inside SQLite, and writes
# the "database" section of bench/RESULTS.md (between its begin and end
# lines), leaving the rest of the file as it is.
#
#   R_LIBS=.Rlib Rscript bench/database.R              n = 10^7
#   R_LIBS=.Rlib Rscript bench/database.R --sizes=1e6  another size
# with the options of every benchmark script (bench/sections.R): n is the
# largest of --sizes, --reps the runs of each count (default 3), and --jobs
# picks counts by "yearly", "monthly" or how they are made.
#
# In R: get_year() and get_month(), counted by tabulate(), dplyr and
# data.table. In SQLite (in memory, through RSQLite and dbplyr): the tick
# column counted by the expressions of kronel_sql_year() and
# kronel_sql_month(). Every count is checked against tabulate()'s before
# the times are written.

suppressPackageStartupMessages({
  library(kronel)
  library(dplyr)
})
source(file.path("bench", "sections.R"))
opts <- bench_options()
n <- max(bench_sizes(opts, 1e7, 1e4))
out_dir <- opts$out
reps <- if (length(opts$reps)) opts$reps else 3L

load_avg <- function() {
  paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " ")
}
started <- Sys.time()
load_start <- load_avg()

# Dates uniform over 1900-2100 with their times of day, 1 % missing.
set.seed(20261215)
ticks <- sample(1900L * 534360L + 0:(200L * 534360L - 1L), n, replace = TRUE)
ticks[sample.int(n, n / 100)] <- NA
when <- kronel_from_ticks(ticks)

# Fastest and median elapsed seconds of `reps` runs, and the last result.
timed <- function(f) {
  gc(FALSE)
  secs <- numeric(reps)
  for (i in seq_len(reps)) {
    secs[i] <- system.time(out <- f())[["elapsed"]]
  }
  list(min = min(secs), median = stats::median(secs), value = out)
}

# Every count as a data frame of year, month (NA for yearly) and n, sorted.
as_counts <- function(year, month, count) {
  out <- data.frame(year = as.integer(year), month = as.integer(month),
                    n = as.integer(count))
  out <- out[order(out$year, out$month, na.last = TRUE), , drop = FALSE]
  rownames(out) <- NULL
  out
}
from_tabulate <- function(counts, by_month) {
  keep <- counts > 0L
  index <- which(keep)
  missing <- sum(is.na(when))
  if (by_month) {
    year <- 1000L + (index - 1L) %/% 12L
    month <- (index - 1L) %% 12L + 1L
  } else {
    year <- 999L + index
    month <- NA
  }
  as_counts(c(year, NA), c(rep_len(month, length(index)), NA),
            c(counts[keep], missing))
}

jobs <- list(
  list(
    job = "yearly", how = "R: tabulate(get_year())",
    run = function() tabulate(get_year(when) - 999L, 2001L),
    counts = function(v) from_tabulate(v, FALSE)
  ),
  list(
    job = "monthly", how = "R: tabulate(get_year(), get_month())",
    run = function() {
      tabulate((get_year(when) - 1000L) * 12L + get_month(when), 2001L * 12L)
    },
    counts = function(v) from_tabulate(v, TRUE)
  ),
  list(
    job = "yearly", how = "R: dplyr count(get_year())",
    run = function() count(tibble(when = when), year = get_year(when)),
    counts = function(v) as_counts(v$year, NA, v$n)
  ),
  list(
    job = "monthly", how = "R: dplyr count(get_year(), get_month())",
    run = function() {
      count(tibble(when = when), year = get_year(when),
            month = get_month(when))
    },
    counts = function(v) as_counts(v$year, v$month, v$n)
  )
)
if (requireNamespace("data.table", quietly = TRUE)) {
  dt <- data.table::data.table(when = when)
  jobs <- c(jobs, list(
    list(
      job = "yearly", how = "R: data.table [, .N, by = get_year()]",
      run = function() dt[, .N, by = list(year = get_year(when))],
      counts = function(v) as_counts(v$year, NA, v$N)
    ),
    list(
      job = "monthly", how = "R: data.table [, .N, by = get_year(), get_month()]",
      run = function() {
        dt[, .N, by = list(year = get_year(when), month = get_month(when))]
      },
      counts = function(v) as_counts(v$year, v$month, v$N)
    )
  ))
}

con <- DBI::dbConnect(RSQLite::SQLite(), ":memory:")
write_secs <- system.time(
  DBI::dbWriteTable(con, "events", kronel_columns_to_ticks(data.frame(when)))
)[["elapsed"]]
events <- tbl(con, "events")
yearly_sql <- count(events, year = !!kronel_sql_year(when))
monthly_sql <- count(events, year = !!kronel_sql_year(when),
                     month = !!kronel_sql_month(when))
jobs <- c(jobs, list(
  list(
    job = "yearly", how = "SQLite: count(!!kronel_sql_year())",
    run = function() collect(yearly_sql),
    counts = function(v) as_counts(v$year, NA, v$n)
  ),
  list(
    job = "monthly",
    how = "SQLite: count(!!kronel_sql_year(), !!kronel_sql_month())",
    run = function() collect(monthly_sql),
    counts = function(v) as_counts(v$year, v$month, v$n)
  )
))

expected <- list(
  yearly = from_tabulate(jobs[[1]]$run(), FALSE),
  monthly = from_tabulate(jobs[[2]]$run(), TRUE)
)
jobs <- Filter(function(j) grepl(opts$jobs, paste(j$job, j$how)), jobs)
if (!length(jobs)) {
  message("database: no count matches; its section stays as it is")
  quit(save = "no")
}
rows <- character()
for (job in jobs) {
  message(job$how)
  t <- timed(job$run)
  same <- identical(job$counts(t$value), expected[[job$job]])
  rows <- c(rows, sprintf("| %s | %s | %.2f | %.2f | %s |", job$job, job$how,
                          t$min, t$median, if (same) "same" else "DIFFERENT"))
}
DBI::dbDisconnect(con)
minutes <- as.numeric(difftime(Sys.time(), started, units = "mins"))

versions <- vapply(c("kronel", "DBI", "RSQLite", "dbplyr", "dplyr",
                     "data.table"),
                   function(p) paste(p, utils::packageVersion(p)),
                   character(1))
section <- c(
  "## Counting by year and month, in R and inside SQLite",
  "",
  sprintf("Written by bench/database.R on %s UTC in %.0f minutes; load average (1, 5, 15 min) %s at the start and %s at the end, on %d cores shared with other work, so single numbers carry noise.",
          format(started, "%Y-%m-%d %H:%M", tz = "UTC"), minutes,
          load_start, load_avg(), parallel::detectCores()),
  paste0("Versions: ", paste(versions, collapse = "; "), "; SQLite ",
         RSQLite::rsqliteVersion()[["library"]], "; ", R.version.string,
         "."),
  "",
  sprintf("n = %s dates, uniform over 1900-2100 with their times of day, 1 %% missing. The SQLite table is in memory, one INTEGER column of ticks written by `DBI::dbWriteTable(con, \"events\", kronel_columns_to_ticks(df))` in %.1f s (not in the times below). Each count runs %d times; the table gives the fastest and the median elapsed seconds, the SQL times include collecting the counts into R. \"check\" compares every count (missing dates included, as one group) with tabulate()'s.",
          format(n, big.mark = ",", scientific = FALSE), write_secs, reps),
  "",
  "| count | how | fastest (s) | median (s) | check |",
  "|---|---|---:|---:|---|",
  rows,
  "",
  "The year expression in SQLite is one remainder and one exact division per row; the month expression is one `CASE` on the leap year, with integer arithmetic of remainders and exact quotients in each branch and a final `CAST`, all of it evaluated again for every row."
)
write_section(file.path(out_dir, "RESULTS.md"), "database", section)
