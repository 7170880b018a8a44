# Times kronel's calendar functions (rounding, shifts, fields, layouts) against
# the fastest peers doing the same work, at 10^3, 10^5 and 10^7 elements, and
# writes its own section of bench/RESULTS.md (between the calendar markers),
# leaving the rest of the file as it is.
#
# Run from the root of a clone after `make install`, with the options of
# every benchmark script (bench/sections.R; --sizes defaults to 1e3,1e5,1e7):
#   R_LIBS=.Rlib Rscript bench/calendar.R [--sizes=1e3,1e5] [--jobs=REGEX]
# The 10^7 size takes some minutes on a shared machine: run it once.

Sys.setenv(TZ = "UTC")
options(warn = 1)

source(file.path("bench", "sections.R"))
opts <- bench_options()
sizes <- bench_sizes(opts, c(1e3, 1e5, 1e7), 1e3)
job_filter <- opts$jobs
results_file <- file.path(opts$out, "RESULTS.md")

suppressPackageStartupMessages({
  library(kronel)
  # lubridate asks the system for its time zone when it loads.
  suppressWarnings(library(lubridate))
  library(clock)
})

# The same instants for everyone: dates uniform over 1970 to 2199, times of
# day uniform, about 1 % missing. Peers get whole days as `Date` (their
# fastest input) and the instants as `POSIXct` in UTC.
make_data <- function(n) {
  set.seed(20261215)
  days <- sample(0:84000, n, replace = TRUE)
  days[sample(n, ceiling(n / 100))] <- NA
  date <- structure(as.double(days), class = "Date")
  # Times on ticks, so that kronel and the POSIXct peers see the same
  # instants (a time within half a tick of midnight would be the next day).
  k <- as_kronel(date, day_fraction = sample(0:1459, n, replace = TRUE) / 1464)
  time <- as.POSIXct(k, tz = "UTC")
  # The clock-time jobs: kronel gets the whole minutes the peers get.
  clock <- as_kronel(time)
  # Hourly sequences start early enough for 10^7 hours (1141 years).
  time_from <- as.POSIXct("1500-03-01 10:17", tz = "UTC")
  list(date = date, time = time, k = k, clock = clock,
       from = as_kronel(time_from), time_from = time_from,
       text = format(date, "%d/%m/%Y"))
}

# A job: kronel's expression and the peers', each a function of the data,
# and a check that turns any result into something comparable.
job <- function(id, title, kronel, peers, compare = function(r) r) {
  list(id = id, title = title, kronel = kronel, peers = peers,
       compare = compare)
}
as_days <- function(r) {
  if (inherits(r, "kronel")) r <- as.Date(r)
  if (inherits(r, "POSIXct")) r <- as.Date(r, tz = "UTC")
  as.double(unclass(r))
}
as_ints <- function(r) as.integer(unclass(r))
as_seconds <- function(r) {
  if (inherits(r, "kronel")) r <- as.POSIXct(r, tz = "UTC")
  as.double(unclass(r))
}
# data.table's hour() and minute() where it is installed.
dt_peer <- function(name) {
  if (requireNamespace("data.table", quietly = TRUE)) {
    f <- getExportedValue("data.table", name)
    stats::setNames(list(function(d) f(d$time)), paste0("data.table ", name, "(<POSIXct>)"))
  }
}

jobs <- list(
  job("floor_month", "Floor to the month",
      function(d) kronel_floor(d$k, "month"),
      list("lubridate floor_date(<Date>)" = function(d) floor_date(d$date, "month"),
           "lubridate floor_date(<POSIXct>)" = function(d) floor_date(d$time, "month"),
           "clock date_group(<Date>)" = function(d) date_group(d$date, "month")),
      as_days),
  job("floor_week", "Floor to the week (Monday)",
      function(d) kronel_floor(d$k, "week"),
      list("lubridate floor_date(<Date>)" = function(d) floor_date(d$date, "week", week_start = 1),
           "clock date_floor(<Date>)" = function(d) {
             date_floor(d$date, "week", origin = as.Date("1970-01-05"))
           }),
      as_days),
  job("ceiling_month", "Ceiling to the month",
      function(d) kronel_ceiling(d$k, "month"),
      list("lubridate ceiling_date(<POSIXct>)" = function(d) ceiling_date(d$time, "month")),
      as_days),
  job("round_day", "Round to the day",
      function(d) kronel_round(d$k, "day"),
      list("lubridate round_date(<POSIXct>)" = function(d) round_date(d$time, "day"),
           "clock date_round(<POSIXct>)" = function(d) date_round(d$time, "day")),
      as_days),
  job("add_months", "Add a month (to the month's end where the day is missing)",
      function(d) kronel_add(d$k, 1L, "month", invalid = "previous"),
      list("clock add_months(<Date>)" = function(d) add_months(d$date, 1, invalid = "previous"),
           "lubridate %m+% months(1)" = function(d) d$date %m+% months(1)),
      as_days),
  job("add_years", "Add a year (to 28 February where 29 February is missing)",
      function(d) kronel_add(d$k, 1L, "year", invalid = "previous"),
      list("clock add_years(<Date>)" = function(d) add_years(d$date, 1, invalid = "previous"),
           "lubridate %m+% years(1)" = function(d) d$date %m+% years(1)),
      as_days),
  job("add_days", "Add a week of days",
      function(d) kronel_add(d$k, 7L, "day"),
      list("clock add_days(<Date>)" = function(d) add_days(d$date, 7),
           "lubridate + days(7)" = function(d) d$date + days(7)),
      as_days),
  job("yday", "Day of the year",
      function(d) kronel::get_yday(d$k),
      list("lubridate yday(<Date>)" = function(d) yday(d$date),
           "clock get_day(as_year_day())" = function(d) get_day(as_year_day(d$date))),
      as_ints),
  job("wday", "Day of the week (Monday first)",
      function(d) kronel::get_wday(d$k),
      list("lubridate wday(<Date>)" = function(d) wday(d$date, week_start = 1),
           "clock get_day(as_iso_year_week_day())" = function(d) {
             get_day(as_iso_year_week_day(d$date))
           }),
      as_ints),
  job("quarter", "Quarter",
      function(d) kronel::get_quarter(d$k),
      list("lubridate quarter(<Date>)" = function(d) quarter(d$date),
           "clock get_quarter(as_year_quarter_day())" = function(d) {
             clock::get_quarter(as_year_quarter_day(d$date))
           }),
      as_ints),
  job("format_layout", "Write dates in a layout (\"%d/%m/%Y\")",
      function(d) format(d$k, "%d/%m/%Y"),
      list("clock date_format(<Date>)" = function(d) date_format(d$date, format = "%d/%m/%Y"),
           "base format(<Date>)" = function(d) format(d$date, "%d/%m/%Y")),
      function(r) unname(r)),
  job("add_hour", "Add an hour",
      function(d) kronel_add(d$clock, 1L, "hour"),
      list("clock add_hours(<POSIXct>)" = function(d) add_hours(d$time, 1),
           "base <POSIXct> + 3600" = function(d) d$time + 3600),
      as_seconds),
  job("get_hour", "Hour of the clock time",
      function(d) kronel::get_hour(d$clock),
      c(dt_peer("hour"), list("lubridate hour(<POSIXct>)" = function(d) hour(d$time))),
      as_ints),
  job("get_minute", "Minute of the clock time",
      function(d) kronel::get_minute(d$clock),
      c(dt_peer("minute"), list("lubridate minute(<POSIXct>)" = function(d) minute(d$time))),
      as_ints),
  job("floor_hour", "Floor to the hour",
      function(d) kronel_floor(d$clock, "hour"),
      list("base <POSIXct> arithmetic" = function(d) d$time - unclass(d$time) %% 3600,
           "lubridate floor_date(<POSIXct>)" = function(d) floor_date(d$time, "hour")),
      as_seconds),
  job("floor_15min", "Floor to 15 minutes",
      function(d) kronel_floor(d$clock, "minute", n = 15L),
      list("base <POSIXct> arithmetic" = function(d) d$time - unclass(d$time) %% 900,
           "lubridate floor_date(<POSIXct>)" = function(d) floor_date(d$time, "15 minutes")),
      as_seconds),
  job("seq_hour", "Hourly sequence as long as the data",
      function(d) seq(d$from, by = "hour", length.out = length(d$clock)),
      list("base seq.POSIXt()" = function(d) {
        seq(d$time_from, by = "hour", length.out = length(d$time))
      }),
      as_seconds),
  job("parse_layout", "Read dates in a layout (\"%d/%m/%Y\")",
      function(d) as_kronel(d$text, format = "%d/%m/%Y"),
      list("clock date_parse()" = function(d) date_parse(d$text, format = "%d/%m/%Y"),
           "lubridate dmy()" = function(d) dmy(d$text, quiet = TRUE),
           "lubridate fast_strptime()" = function(d) {
             as.Date(fast_strptime(d$text, "%d/%m/%Y", lt = FALSE))
           }),
      as_days)
)
jobs <- Filter(function(j) grepl(job_filter, j$id), jobs)
if (!length(jobs)) {
  message("calendar: no job matches; its section stays as it is")
  quit(save = "no")
}

time_it <- function(f, data, n) {
  gc()
  m <- bench::mark(f(data), check = FALSE, filter_gc = FALSE,
                   min_time = if (opts$quick) 0.01 else if (n >= 1e7) 1 else 0.2,
                   max_iterations = if (opts$quick) 3 else if (n >= 1e7) 3 else 100)
  list(ns = as.numeric(m$median) * 1e9 / n, mem = as.numeric(m$mem_alloc))
}

rows <- list()
for (n in sizes) {
  data <- make_data(n)
  for (j in jobs) {
    expected <- j$compare(j$kronel(data))
    for (name in c("kronel", names(j$peers))) {
      f <- if (name == "kronel") j$kronel else j$peers[[name]]
      ok <- identical(j$compare(f(data)), expected)
      t <- time_it(f, data, n)
      rows[[length(rows) + 1L]] <- data.frame(
        job = j$id, title = j$title, name = name, n = n, ns = t$ns,
        mem = t$mem, check = ok, stringsAsFactors = FALSE
      )
      message(sprintf("%-14s %-42s n=%-6g %9.1f ns/el %s", j$id, name, n,
                      t$ns, if (ok) "" else "CHECK FAILED"))
    }
  }
}
res <- do.call(rbind, rows)

# format() and as.character() against the compiled writer they call: the
# cost of deciding on day fractions.
overhead_n <- if (opts$quick) 1e4 else 2e6
overhead <- local({
  n <- overhead_n
  data <- make_data(n)
  k <- data$k
  raw <- vctrs::vec_data(k)
  with_fraction <- any(get_day_fraction(k) != 0, na.rm = TRUE)
  m <- bench::mark(
    routine = kronel:::cpp_kronelToRString(raw, with_fraction),
    format = format(k), as.character = as.character(k),
    check = FALSE, filter_gc = FALSE, min_time = if (opts$quick) 0.01 else 2,
    max_iterations = if (opts$quick) 3 else 10
  )
  data.frame(name = as.character(m$expression),
             seconds = as.numeric(m$median), mem = as.numeric(m$mem_alloc))
})

# ---- The section of RESULTS.md ------------------------------------------
fmt_ns <- function(x) ifelse(x >= 100, sprintf("%.0f", x), sprintf("%.1f", x))
fmt_ratio <- function(x) ifelse(is.na(x), "", sprintf("%.2f", x))
fmt_mem <- function(x) sprintf("%.1f MB", x / 2^20)
size_label <- function(n) paste0("10^", log10(n))
top <- max(sizes)

lines <- c(
  "## Calendar functions",
  "",
  paste0("Written by bench/calendar.R on ", format(Sys.time(), "%Y-%m-%d %H:%M UTC"),
         "; load average (1, 5, 15 min) at the end ",
         paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " "),
         " on ", parallel::detectCores(), " cores, so single numbers carry noise of tens of per cent."),
  "",
  paste0("Data: instants uniform over 1970 to 2199 with about 1 % missing; kronel gets ",
         "them as kronel values with their time of day, peers as `Date` (whole days, ",
         "their fastest input) or `POSIXct` in UTC where the job needs the time. ",
         "Medians of `bench::mark` per element; every result is checked against ",
         "kronel's (as days, integers or text). Target: kronel / fastest peer at most 1."),
  "",
  paste0("| job | kronel ns/el at ", size_label(top), " | fastest peer | its ns/el | ",
         "kronel / fastest peer at ", paste(vapply(sizes, size_label, ""), collapse = ", "),
         " | growth 10^5 to ", size_label(top), " |"),
  "|---|---:|---|---:|---:|---:|"
)
for (j in jobs) {
  r <- res[res$job == j$id, ]
  ratio_at <- function(n) {
    rn <- r[r$n == n, ]
    peers <- rn[rn$name != "kronel" & rn$check, ]
    if (!nrow(peers)) return(NA)
    rn$ns[rn$name == "kronel"] / min(peers$ns)
  }
  big <- r[r$n == top, ]
  peers <- big[big$name != "kronel" & big$check, ]
  best <- if (nrow(peers)) peers[which.min(peers$ns), ] else NULL
  k_big <- big$ns[big$name == "kronel"]
  growth <- if (1e5 %in% sizes && top > 1e5) k_big / r$ns[r$name == "kronel" & r$n == 1e5] else NA
  lines <- c(lines, paste0(
    "| ", j$title, " | ", fmt_ns(k_big), " | ", if (is.null(best)) "" else best$name,
    " | ", if (is.null(best)) "" else fmt_ns(best$ns), " | ",
    paste(fmt_ratio(vapply(sizes, ratio_at, 0)), collapse = ", "), " | ",
    fmt_ratio(growth), " |"
  ))
}
lines <- c(lines, "", "### Every implementation", "",
           paste0("| job | implementation | ",
                  paste(paste("ns/el at", vapply(sizes, size_label, "")), collapse = " | "),
                  " | memory at ", size_label(top), " | check |"),
           paste0("|---|---|", strrep("---:|", length(sizes) + 1L), "---|"))
for (j in jobs) {
  r <- res[res$job == j$id, ]
  for (name in unique(r$name)) {
    rr <- r[r$name == name, ]
    cells <- vapply(sizes, function(n) fmt_ns(rr$ns[rr$n == n]), "")
    label <- if (name == "kronel") "**kronel**" else name
    lines <- c(lines, paste0(
      "| ", j$title, " | ", label, " | ", paste(cells, collapse = " | "), " | ",
      fmt_mem(rr$mem[rr$n == top]), " | ", if (all(rr$check)) "ok" else "FAILED", " |"
    ))
  }
}
routine <- overhead[overhead$name == "routine", ]
lines <- c(lines, "", "### Writing date text: format() over the compiled writer", "",
           paste0(if (overhead_n == 2e6) "2 × 10^6" else format(overhead_n, scientific = TRUE),
                  " dates with times of day; the R layer decides on day fractions and passes names on."), "",
           "| call | seconds | × writer time | memory | × writer memory |",
           "|---|---:|---:|---:|---:|")
for (i in seq_len(nrow(overhead))) {
  o <- overhead[i, ]
  lines <- c(lines, paste0(
    "| ", o$name, " | ", sprintf("%.3f", o$seconds), " | ",
    fmt_ratio(o$seconds / routine$seconds), " | ", fmt_mem(o$mem), " | ",
    fmt_ratio(o$mem / routine$mem), " |"
  ))
}
write_section(results_file, "calendar", lines)
