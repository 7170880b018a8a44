# Shared by the benchmark scripts: their results go into their own
# sections of bench/RESULTS.md.

# Replaces the lines between "<!-- begin NAME -->" and "<!-- end NAME -->"
# in `file` (appending the section when it is not there yet) and leaves
# every other line as it was.
write_section <- function(file, name, lines) {
  begin <- sprintf("<!-- begin %s -->", name)
  end <- sprintf("<!-- end %s -->", name)
  old <- if (file.exists(file)) readLines(file) else "# kronel benchmarks"
  b <- match(begin, old)
  e <- match(end, old)
  block <- c(begin, lines, end)
  new <- if (!is.na(b) && !is.na(e) && b < e) {
    c(old[seq_len(b - 1)], block, old[-seq_len(e)])
  } else {
    c(old, "", block)
  }
  writeLines(new, file)
  message("Wrote the ", name, " section of ", file)
}

# ---- Options ---------------------------------------------------------------

# The sections of bench/RESULTS.md and the scripts that write them, in the
# order `make bench` runs them.
bench_sections <- c(routines = "bench.R", "r-layer" = "bench.R",
                    calendar = "calendar.R", intervals = "intervals.R",
                    database = "database.R", everyday = "everyday.R",
                    layouts = "layouts.R", zones = "timezone.R",
                    footprint = "footprint.R", postgres = "postgres.R")

bench_usage <- "Options (every benchmark script takes the same ones and reads what applies to it):
  --sections=LIST  what bench/run.R runs: routines, r-layer, calendar, intervals,
                   database, everyday, layouts, zones, footprint, postgres
                   (default all)
  --sizes=LIST     numbers of elements, in place of each section's own
                   (database takes the largest; the all-pairs overlaps stop at 1e5)
  --jobs=REGEX     only the jobs whose id matches; a section left with none
                   writes nothing
  --out=DIR        where RESULTS.md and the csv files go (default bench/)
  --quick          every section at small sizes and few repetitions, a check
                   that the scripts run; its figures go to a new temporary
                   directory unless --out is given
  --reps=N         repetitions of each timing (everyday, database, zones,
                   footprint, postgres)
  --all            routines: time the peers of a job that has no kronel routine
  --full           intervals: the larger sizes (up to 10^6)
  --label=NAME     everyday, footprint: the label of this run in its csv file
                   (default after)
  --report         everyday, footprint: only rewrite its section from its csv
  --no-grouped, --no-limits, --limits-only
                   everyday, footprint: leave out the grouped summaries, the
                   time limits, or everything but the time limits
  --help           this text"

# Reads the options of the command line; an unknown one is an error, so
# that a typing slip does not silently run the whole benchmark.
bench_options <- function(args = commandArgs(trailingOnly = TRUE)) {
  valued <- c("sections", "sizes", "jobs", "out", "reps", "label")
  flags <- c("quick", "all", "full", "report", "no-grouped", "no-limits",
             "limits-only", "help")
  name <- sub("=.*$", "", sub("^--", "", args))
  has_value <- grepl("=", args)
  bad <- !grepl("^--", args) | !(name %in% c(valued, flags)) |
    (name %in% valued & !has_value) | (name %in% flags & has_value)
  if (any(bad)) {
    stop("unknown or malformed option ", paste(args[bad], collapse = " "),
         "\n", bench_usage, call. = FALSE)
  }
  value <- function(n, default = NULL) {
    hit <- args[name == n]
    if (length(hit)) sub("^--[^=]*=", "", hit[[length(hit)]]) else default
  }
  list_of <- function(x) if (is.null(x)) NULL else strsplit(x, ",")[[1]]
  opts <- list(
    sections = list_of(value("sections", paste(names(bench_sections), collapse = ","))),
    sizes = if (!is.null(value("sizes"))) as.numeric(list_of(value("sizes"))),
    jobs = value("jobs", "."),
    reps = if (!is.null(value("reps"))) as.integer(value("reps")),
    label = value("label", "after"),
    quick = "quick" %in% name, all = "all" %in% name, full = "full" %in% name,
    report = "report" %in% name, no_grouped = "no-grouped" %in% name,
    no_limits = "no-limits" %in% name, limits_only = "limits-only" %in% name,
    help = "help" %in% name
  )
  unknown <- setdiff(opts$sections, names(bench_sections))
  if (length(unknown)) {
    stop("no section ", paste(unknown, collapse = ", "), "; there are ",
         paste(names(bench_sections), collapse = ", "), call. = FALSE)
  }
  if (anyNA(opts$sizes) || any(opts$sizes < 1)) {
    stop("--sizes takes positive numbers, as in --sizes=1e3,1e5", call. = FALSE)
  }
  if (length(opts$reps) && (is.na(opts$reps) || opts$reps < 1L)) {
    stop("--reps takes a positive whole number", call. = FALSE)
  }
  if (opts$help) {
    cat(bench_usage, "\n")
    quit(save = "no")
  }
  # A quick run checks that the scripts still work; its figures must not
  # replace the recorded ones.
  opts$out <- value("out", if (opts$quick) {
    tempfile("kronel-bench-", tmpdir = dirname(tempdir()))
  } else {
    "bench"
  })
  dir.create(opts$out, showWarnings = FALSE, recursive = TRUE)
  opts
}

# The sizes a section runs: those asked for, else its quick or usual ones.
bench_sizes <- function(opts, usual, quick) {
  if (length(opts$sizes)) opts$sizes else if (opts$quick) quick else usual
}

# ---- Time limits -----------------------------------------------------------

# Evaluates `expr` in `env` under setTimeLimit(elapsed = limit): whether it
# stopped there, and how many seconds past the limit it returned.
past_time_limit <- function(expr, env, limit) {
  invisible(gc())
  t0 <- proc.time()[["elapsed"]]
  stopped <- tryCatch({
    setTimeLimit(elapsed = limit, transient = TRUE)
    eval(expr, env)
    setTimeLimit()
    FALSE
  }, error = function(err) {
    setTimeLimit()
    grepl("time limit", conditionMessage(err))
  })
  list(stopped = stopped, past = proc.time()[["elapsed"]] - t0 - limit)
}
