# Reading text with a layout and date-time text, kronel against the peers,
# at 10^6 and 10^7 elements: one iteration each (the 10^7 size takes
# minutes). Run from the root of a clone after `make install`:
#   R_LIBS=.Rlib Rscript bench/layouts.R [output.csv]
Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages({library(kronel); suppressWarnings(library(lubridate)); library(clock)})
set.seed(19)
rows <- list()
for (n in c(1e6, 1e7)) {
  d <- as.Date("1970-01-01") + sample(0:80000, n, TRUE)
  dmy <- format(d, "%d/%m/%Y")
  dt <- format(.POSIXct(as.double(d) * 86400 + sample(0:1439, n, TRUE) * 60, tz = "UTC"), "%Y-%m-%d %H:%M:%S")
  jobs <- list(
    list("Read \"%d/%m/%Y\"", "kronel as_kronel(format =)", quote(as_kronel(dmy, format = "%d/%m/%Y"))),
    list("Read \"%d/%m/%Y\"", "lubridate fast_strptime()", quote(fast_strptime(dmy, "%d/%m/%Y"))),
    list("Read \"%d/%m/%Y\"", "clock date_parse()", quote(date_parse(dmy, format = "%d/%m/%Y"))),
    list("Read \"%d/%m/%Y\"", "base as.Date(format =)", quote(as.Date(dmy, format = "%d/%m/%Y"))),
    list("Read \"YYYY-MM-DD HH:MM:SS\"", "kronel as_kronel()", quote(as_kronel(dt))),
    list("Read \"YYYY-MM-DD HH:MM:SS\"", "kronel as_kronel(format =)", quote(as_kronel(dt, format = "%Y-%m-%d %H:%M:%S"))),
    list("Read \"YYYY-MM-DD HH:MM:SS\"", "lubridate fast_strptime()", quote(fast_strptime(dt, "%Y-%m-%d %H:%M:%S", tz = "UTC"))),
    list("Read \"YYYY-MM-DD HH:MM:SS\"", "clock date_time_parse()", quote(date_time_parse(dt, "UTC"))),
    list("Read \"YYYY-MM-DD HH:MM:SS\"", "base as.POSIXct(format =)", quote(as.POSIXct(dt, format = "%Y-%m-%d %H:%M:%S", tz = "UTC")))
  )
  for (j in jobs) {
    gc()
    m <- bench::mark(eval(j[[3]]), iterations = 1, check = FALSE, filter_gc = FALSE)
    res <- eval(j[[3]])
    rows[[length(rows) + 1]] <- data.frame(job = j[[1]], impl = j[[2]], n = n,
      ns_per_el = as.double(m$median) * 1e9 / n,
      alloc_x_result = as.double(m$mem_alloc) / as.double(object.size(res)))
    message(j[[1]], " ", j[[2]], " ", n, " ", round(as.double(m$median) * 1e9 / n))
  }
}
out <- do.call(rbind, rows)
args <- commandArgs(trailingOnly = TRUE)
write.csv(out, if (length(args) > 0L) args[1L] else "layouts.csv", row.names = FALSE)
cat("load:", readLines("/proc/loadavg"), "\n")
