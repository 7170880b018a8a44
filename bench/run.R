# The one entry to the benchmarks: runs the sections of bench/RESULTS.md,
# each script in an R process of its own (so that one section's memory and
# loaded packages do not weigh on the next), all with the same options.
# Each script rewrites only its own sections of RESULTS.md, between their
# markers, in the directory --out names.
#
# Run from the root of a clone with `make bench` (all sections, full sizes,
# into bench/) or `make bench-quick` (all sections at small sizes, into a
# new temporary directory: a check that every script still runs); options
# go in BENCH_ARGS, as in
#   make bench BENCH_ARGS="--sections=calendar,zones --sizes=1e5"
# `Rscript bench/run.R --help` lists them (bench/sections.R reads them).

source(file.path("bench", "sections.R"))
args <- commandArgs(trailingOnly = TRUE)
opts <- bench_options(args)

# The children get the same options, with the output directory settled
# here (a quick run's temporary one is made once, for all of them) and,
# for bench.R, only its own sections.
passed <- args[!grepl("^--(sections|out)=", args)]
passed <- c(passed, paste0("--out=", opts$out))
scripts <- unique(bench_sections[names(bench_sections) %in% opts$sections])

rscript <- file.path(R.home("bin"), "Rscript")
message("Benchmark sections: ", paste(opts$sections, collapse = ", "),
        if (opts$quick) " (quick)", "; results in ", opts$out)
runs <- list()
for (script in scripts) {
  own <- names(bench_sections)[bench_sections == script]
  mine <- intersect(opts$sections, own)
  extra <- if (length(own) > 1L) paste0("--sections=", paste(mine, collapse = ","))
  message("\n==== ", paste(mine, collapse = ", "), " (bench/", script, ")")
  started <- Sys.time()
  status <- system2(rscript, c(file.path("bench", script), passed, extra))
  runs[[length(runs) + 1L]] <- data.frame(
    sections = paste(mine, collapse = ", "), script = script,
    seconds = round(as.numeric(difftime(Sys.time(), started, units = "secs"))),
    result = if (identical(status, 0L)) "ok" else paste("FAILED, status", status))
}
runs <- do.call(rbind, runs)
message("\n==== Summary (results in ", opts$out, ")")
print(runs, row.names = FALSE)
message("Total: ", sum(runs$seconds), " s")
if (any(runs$result != "ok")) quit(save = "no", status = 1)
