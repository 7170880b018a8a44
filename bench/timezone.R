# Time-zone conversions, kronel beside lubridate and timechange, on
# whole-minute instants from 1970 to 2033 in America/New_York. The two
# sides of each pair run alternately (five rounds), and the medians are
# written to the "zones" section of bench/RESULTS.md. Run from the root of
# a clone after `make install`, with the options of every benchmark script
# (bench/sections.R; --sizes defaults to 1e6, --reps to five rounds):
#   R_LIBS=.Rlib Rscript bench/timezone.R [--sizes=1e6,1e7]
Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages(library(kronel))
source(file.path("bench", "sections.R"))
opts <- bench_options()
sizes <- bench_sizes(opts, 1e6, 1e4)
reps <- if (length(opts$reps)) opts$reps else if (opts$quick) 2L else 5L
zone <- "America/New_York"
set.seed(19)
rows <- list()
for (n in sizes) {
  utc <- .POSIXct(round(runif(n, 0, 2e9) / 60) * 60, tz = "UTC")
  local_time <- `attr<-`(utc, "tzone", zone)
  k <- as_kronel(utc)
  pairs <- list(
    list(job = "Wall clock in a zone to kronel",
         ours = "as_kronel(<POSIXct>, tz =)",
         theirs = "lubridate::force_tz()",
         a = function() as_kronel(local_time, tz = zone),
         b = function() lubridate::force_tz(utc, zone)),
    list(job = "kronel to the same wall clock in a zone",
         ours = "as.POSIXct(<kronel>, tz =)",
         theirs = "timechange::time_force_tz()",
         a = function() as.POSIXct(k, tz = zone),
         b = function() timechange::time_force_tz(utc, zone))
  )
  pairs <- Filter(function(p) grepl(opts$jobs, p$job), pairs)
  for (p in pairs) {
    m <- bench::mark(ours = p$a(), theirs = p$b(), check = FALSE,
                     iterations = reps, filter_gc = FALSE)
    size_a <- as.double(object.size(p$a()))
    size_b <- as.double(object.size(p$b()))
    rows[[length(rows) + 1L]] <- data.frame(
      job = p$job, n = n, ours = p$ours, theirs = p$theirs,
      ours_ms = as.double(m$median[1]) * 1e3,
      theirs_ms = as.double(m$median[2]) * 1e3,
      ours_alloc = as.double(m$mem_alloc[1]) / size_a,
      theirs_alloc = as.double(m$mem_alloc[2]) / size_b)
  }
}
if (!length(rows)) {
  message("zones: no job matches; its section stays as it is")
  quit(save = "no")
}
out <- do.call(rbind, rows)
print(out)
load <- readLines("/proc/loadavg")
table <- c(
  "## Time-zone conversions",
  "",
  sprintf(paste("Written by bench/timezone.R on %s (load average %s):",
                "median of %s alternating runs each; \"alloc / result\" is the",
                "memory bench::mark saw allocated over the size of the result."),
          format(Sys.time(), "%Y-%m-%d %H:%M UTC"), strsplit(load, " ")[[1]][1],
          if (reps == 5L) "five" else reps),
  "",
  "| job | n | kronel | ms | alloc / result | peer | ms | alloc / result | time ratio |",
  "|---|---:|---|---:|---:|---|---:|---:|---:|",
  sprintf("| %s | %s | %s | %.0f | %.1f | %s | %.0f | %.1f | %.2f |",
          out$job, format(out$n, scientific = TRUE), out$ours, out$ours_ms,
          out$ours_alloc, out$theirs, out$theirs_ms, out$theirs_alloc,
          out$ours_ms / out$theirs_ms)
)
write_section(file.path(opts$out, "RESULTS.md"), "zones", table)
