# Reading text with a layout and date-time text, and writing with a layout,
# kronel against the peers, at 10^6 and 10^7 elements. The implementations of a job take turns, round
# by round (three rounds at 10^6, one at 10^7), so that load from elsewhere
# falls on all of them alike; the time is the median of the rounds and the
# memory is what bench::mark counts for one run, and the peak R's
# high-water mark above what it held before, each over the result's size.
# The figures go to layouts.csv in the output directory; the "layouts"
# section of bench/RESULTS.md is written by hand from them, since it sets
# them beside earlier runs. Run from the root of a clone after
# `make install`, with the options of every benchmark script
# (bench/sections.R; --sizes defaults to 1e6,1e7, --jobs picks jobs by title):
#   R_LIBS=.Rlib Rscript bench/layouts.R [--sizes=1e6] [--out=DIR]
Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages({library(kronel); suppressWarnings(library(lubridate)); library(clock)})
source(file.path("bench", "sections.R"))
opts <- bench_options()
sizes <- bench_sizes(opts, c(1e6, 1e7), 1e4)
set.seed(19)
rows <- list()
for (n in sizes) {
  d <- as.Date("1970-01-01") + sample(0:80000, n, TRUE)
  dmy <- format(d, "%d/%m/%Y")
  p <- .POSIXct(as.double(d) * 86400 + sample(0:1439, n, TRUE) * 60, tz = "UTC")
  dt <- format(p, "%Y-%m-%d %H:%M:%S")
  # All-distinct texts with 1 % missing, and a 12-hour clock.
  dt_na <- dt
  dt_na[sample(n, n %/% 100)] <- NA
  ampm <- format(p, "%m/%d/%Y %I:%M %p")
  ampm[sample(n, n %/% 100)] <- NA
  k <- as_kronel(p)
  jobs <- list(
    "Read \"%d/%m/%Y\"" = list(
      "kronel as_kronel(format =)" = quote(as_kronel(dmy, format = "%d/%m/%Y")),
      "lubridate fast_strptime()" = quote(fast_strptime(dmy, "%d/%m/%Y")),
      "clock date_parse()" = quote(date_parse(dmy, format = "%d/%m/%Y")),
      "base as.Date(format =)" = quote(as.Date(dmy, format = "%d/%m/%Y"))),
    "Read \"YYYY-MM-DD HH:MM:SS\"" = list(
      "kronel as_kronel()" = quote(as_kronel(dt)),
      "kronel as_kronel(format =)" = quote(as_kronel(dt, format = "%Y-%m-%d %H:%M:%S")),
      "lubridate fast_strptime()" = quote(fast_strptime(dt, "%Y-%m-%d %H:%M:%S", tz = "UTC")),
      "clock date_time_parse()" = quote(date_time_parse(dt, "UTC")),
      "base as.POSIXct(format =)" = quote(as.POSIXct(dt, format = "%Y-%m-%d %H:%M:%S", tz = "UTC"))),
    "Read \"YYYY-MM-DD HH:MM:SS\", 1 % NA" = list(
      "kronel as_kronel()" = quote(as_kronel(dt_na)),
      "kronel as_kronel(format =)" = quote(as_kronel(dt_na, format = "%Y-%m-%d %H:%M:%S")),
      "lubridate fast_strptime()" = quote(fast_strptime(dt_na, "%Y-%m-%d %H:%M:%S", tz = "UTC", lt = FALSE))),
    "Read \"%m/%d/%Y %I:%M %p\", 1 % NA" = list(
      "kronel as_kronel(format =)" = quote(as_kronel(ampm, format = "%m/%d/%Y %I:%M %p")),
      "lubridate fast_strptime()" = quote(fast_strptime(ampm, "%m/%d/%Y %I:%M %p", tz = "UTC", lt = FALSE))),
    "Write \"%d/%m/%Y\"" = list(
      "kronel format()" = quote(format(k, "%d/%m/%Y")),
      "base format.Date()" = quote(format(d, "%d/%m/%Y"))),
    "Write \"%Y-%m-%d %H:%M\"" = list(
      "kronel format()" = quote(format(k, "%Y-%m-%d %H:%M")),
      "base format.POSIXct()" = quote(format(p, "%Y-%m-%d %H:%M")))
  )
  jobs <- jobs[grepl(opts$jobs, names(jobs))]
  rounds <- if (n > 1e6 || opts$quick) 1L else 3L
  for (job in names(jobs)) {
    impls <- jobs[[job]]
    times <- matrix(NA_real_, rounds, length(impls))
    for (r in seq_len(rounds)) {
      for (i in seq_along(impls)) {
        gc()
        times[r, i] <- system.time(eval(impls[[i]]))[["elapsed"]]
      }
    }
    for (i in seq_along(impls)) {
      gc()
      m <- bench::mark(eval(impls[[i]]), iterations = 1, check = FALSE, filter_gc = FALSE)
      # The peak: R's high-water mark over what it held before the call.
      before <- gc(reset = TRUE)
      res <- eval(impls[[i]])
      peak <- (sum(gc()[, 6L]) - sum(before[, 2L])) * 2^20
      ns <- median(times[, i]) * 1e9 / n
      rows[[length(rows) + 1L]] <- data.frame(job = job, impl = names(impls)[i], n = n,
        ns_per_el = ns, alloc_x_result = as.double(m$mem_alloc) / as.double(object.size(res)),
        peak_x_result = peak / as.double(object.size(res)))
      message(job, " ", names(impls)[i], " ", n, " ", round(ns))
    }
  }
}
if (!length(rows)) {
  message("layouts: no job matches; layouts.csv stays as it is")
  quit(save = "no")
}
out <- do.call(rbind, rows)
csv <- file.path(opts$out, "layouts.csv")
write.csv(out, csv, row.names = FALSE)
message("Wrote ", csv)
cat("load:", readLines("/proc/loadavg"), "\n")
