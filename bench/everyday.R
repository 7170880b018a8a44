# Times the operations users run most (comparisons, moving dates by
# durations, sorting, grouped min/max/range, weekday and day of the year,
# daily sequences) beside the same operation on base R's Date (or
# data.table's IDate), and how soon long calls give way to setTimeLimit().
# Each run appends its numbers, under a label, to bench/everyday.csv; the
# "everyday" section of bench/RESULTS.md is then written from every label
# in that file, so that a build before a change and one after it can be
# set side by side:
#
#   R_LIBS=/path/to/old/lib Rscript bench/everyday.R --label=before
#   R_LIBS=.Rlib Rscript bench/everyday.R --label=after
#   Rscript bench/everyday.R --report     (only rewrite the section)
#
# The options are those of every benchmark script (bench/sections.R):
# --sizes (default 1e6,1e7), --jobs, --reps (default 5), --out, and of its
# own --label, --report, --no-grouped, --no-limits, --limits-only (only the
# time limits, at the largest size). Each pair is timed in turn, in
# alternating order, after a full garbage collection; times are medians.

suppressPackageStartupMessages(library(kronel))
Sys.setenv(TZ = "UTC")
source(file.path("bench", "sections.R"))
opts <- bench_options()
label <- opts$label
sizes <- bench_sizes(opts, c(1e6, 1e7), 1e4)
job_filter <- opts$jobs
reps <- if (length(opts$reps)) opts$reps else if (opts$quick) 3L else 5L
out_dir <- opts$out
csv <- file.path(out_dir, "everyday.csv")
report_only <- opts$report
# Grouped summaries: rows, and the numbers of groups among them.
group_rows <- if (opts$quick) 1e4 else 1e6
has <- function(p) requireNamespace(p, quietly = TRUE)

# ---- Data ------------------------------------------------------------------

# Dates over 1970-2199 with a time of day as kronels, the same days as
# Date; about 1 % missing.
make_data <- function(n) {
  set.seed(20261215 + n)
  days <- sample.int(83000L, n, replace = TRUE)
  days[sample.int(n, n %/% 100)] <- NA
  e <- new.env()
  e$date <- structure(as.double(days), class = "Date")
  e$k <- as_kronel(e$date)
  e$k1 <- e$k[2]
  e$date1 <- e$date[2]
  e$s <- spanel(0.5)
  e$k2 <- rev(e$k)
  e$date2 <- rev(e$date)
  e$idate <- if (has("data.table")) data.table::as.IDate(e$date)
  e$from <- as_kronel("2000-01-01")
  e$from_date <- as.Date("2000-01-01")
  # Daily sequences stay within the years a kronel holds.
  e$len <- min(n, 3e5)
  e
}

# Each job: a kronel expression and the reference it is held against, with
# the bound on time and memory ratios.
pair <- function(id, kronel, ref, ref_name, time_bound, mem_bound = 2) {
  list(id = id, kronel = kronel, ref = ref, ref_name = ref_name,
       time_bound = time_bound, mem_bound = mem_bound)
}
pairs <- list(
  pair("x < x[2]", quote(k < k1), quote(date < date1), "Date", 1.5),
  pair("x == x[2]", quote(k == k1), quote(date == date1), "Date", 1.5),
  pair("x <= rev(x)", quote(k <= k2), quote(date <= date2), "Date", 1.5),
  pair("x + spanel(0.5)", quote(k + s), quote(date + 1), "Date + 1", 1.5),
  pair("x - spanel(0.5)", quote(k - s), quote(date - 1), "Date - 1", 1.5),
  pair("x - rev(x)", quote(k - k2), quote(date - date2), "Date - Date", 1.5),
  pair("sort(x)", quote(sort(k)), quote(sort(date)), "Date", 1.5),
  pair("order(x)", quote(order(k)), quote(order(date)), "Date", 1.5),
  pair("get_wday(x)", quote(get_wday(k)), quote(data.table::wday(idate)),
       "data.table wday(IDate)", 1.5),
  pair("get_yday(x)", quote(get_yday(k)), quote(data.table::yday(idate)),
       "data.table yday(IDate)", 1.5),
  pair("kronel_add(x, 400L, \"day\")", quote(kronel_add(k, 400L, "day")),
       quote(date + 400), "Date + 400", 1.5),
  pair("kronel_add(x, 3L, \"week\")", quote(kronel_add(k, 3L, "week")),
       quote(date + 21), "Date + 21", 1.5),
  pair("kronel_floor(x, \"week\")", quote(kronel_floor(k, "week")),
       quote(clock::date_floor(date, "week")), "clock date_floor", 1.5),
  pair("kronel_ceiling(x, \"week\")", quote(kronel_ceiling(k, "week")),
       quote(clock::date_ceiling(date, "week")), "clock date_ceiling", 1.5),
  pair("kronel_round(x, \"week\")", quote(kronel_round(k, "week")),
       quote(clock::date_round(date, "week")), "clock date_round", 1.5),
  pair("seq(by = \"1 day\"), at most 3e5 days",
       quote(seq(from, by = "1 day", length.out = len)),
       quote(seq(from_date, by = "1 day", length.out = len)), "seq.Date", 2)
)

# Grouped summaries: one call per group on short vectors, where the fixed
# cost of a call is what counts. n rows in `groups` groups.
grouped_pairs <- function(groups) {
  g <- paste0(" (", format(groups, scientific = TRUE), " groups)")
  out <- list()
  for (f in c("min", "max", "range")) {
    call_k <- if (f == "range") quote(range(k, na.rm = TRUE)[1]) else
      call(f, quote(k), na.rm = TRUE)
    call_d <- if (f == "range") quote(range(date, na.rm = TRUE)[1]) else
      call(f, quote(date), na.rm = TRUE)
    if (has("dplyr")) {
      out[[length(out) + 1]] <- pair(
        paste0("dplyr ", f, g),
        bquote(dplyr::summarise(dplyr::group_by(tk, g), m = .(call_k))),
        bquote(dplyr::summarise(dplyr::group_by(td, g), m = .(call_d))),
        "Date", 1.5, Inf)
    }
    if (has("data.table")) {
      out[[length(out) + 1]] <- pair(
        paste0("data.table ", f, g),
        bquote(dtk[, list(m = .(call_k)), by = g]),
        bquote(dtd[, list(m = .(call_d)), by = g]),
        "Date", 1.5, Inf)
    }
  }
  out
}

grouped_data <- function(n, groups) {
  e <- make_data(n)
  g <- sample.int(groups, n, replace = TRUE)
  e$tk <- data.frame(g = g, k = e$k)
  e$td <- data.frame(g = g, date = e$date)
  if (has("data.table")) {
    e$dtk <- data.table::data.table(g = g, k = e$k)
    e$dtd <- data.table::data.table(g = g, date = e$date)
  }
  e
}

# ---- Timing ----------------------------------------------------------------

time_once <- function(expr, env) {
  invisible(gc())
  t0 <- bench::hires_time()
  eval(expr, env)
  as.numeric(bench::hires_time() - t0)
}

time_pair <- function(p, env, reps) {
  t <- vapply(seq_len(reps), function(i) {
    if (i %% 2L) {
      c(time_once(p$kronel, env), time_once(p$ref, env))
    } else {
      rev(c(time_once(p$ref, env), time_once(p$kronel, env)))
    }
  }, numeric(2))
  c(stats::median(t[1, ]), stats::median(t[2, ]))
}

memory_of <- function(expr, env) {
  as.numeric(bench::bench_memory(eval(expr, env))$mem_alloc)
}

run_pairs <- function(ps, env, n, size_label) {
  rows <- list()
  for (p in ps) {
    if (!grepl(job_filter, p$id, fixed = FALSE)) next
    ok <- tryCatch({
      eval(p$kronel, env)
      eval(p$ref, env)
      TRUE
    }, error = function(e) {
      message("  ", p$id, ": ", conditionMessage(e))
      FALSE
    })
    if (!ok) next
    grouped <- is.infinite(p$mem_bound)
    t <- time_pair(p, env, if (grouped) 3L else reps)
    result <- as.numeric(utils::object.size(eval(p$kronel, env)))
    rows[[length(rows) + 1]] <- data.frame(
      label = label, job = p$id, n = n, size = size_label,
      ref = p$ref_name, kronel_s = t[1], ref_s = t[2],
      kronel_bytes = if (grouped) NA else memory_of(p$kronel, env),
      ref_bytes = if (grouped) NA else memory_of(p$ref, env),
      result_bytes = result,
      time_bound = p$time_bound, mem_bound = p$mem_bound,
      stringsAsFactors = FALSE)
    message(sprintf("  %-40s %8.3f s  x%.2f  mem x%.2f of result", p$id,
                    t[1], t[1] / t[2],
                    rows[[length(rows)]]$kronel_bytes / result))
  }
  do.call(rbind, rows)
}

# How long a call runs on after a limit of 0.2 s of elapsed time.
time_limit_rows <- function(n) {
  e <- make_data(n)
  calls <- list(
    "x < x[2]" = quote(k < k1), "x + spanel(0.5)" = quote(k + s),
    "sort(x)" = quote(sort(k)), "mean(x)" = quote(mean(k, na.rm = TRUE)),
    "format(x)" = quote(format(k)), "get_wday(x)" = quote(get_wday(k)),
    "kronel_floor(x, \"month\")" = quote(kronel_floor(k, "month")),
    "kronel_ceiling(x, \"week\")" = quote(kronel_ceiling(k, "week")),
    "kronel_add(x, 400L, \"day\")" = quote(kronel_add(k, 400L, "day")),
    "x - rev(x)" = quote(k - k2), "order(x)" = quote(order(k)))
  rows <- list()
  for (id in names(calls)) {
    if (!grepl(job_filter, id)) next
    run <- past_time_limit(calls[[id]], e, 0.2)
    stopped <- run$stopped
    past <- run$past
    rows[[length(rows) + 1]] <- data.frame(
      label = label, job = paste0("time limit: ", id), n = n,
      size = format(n, scientific = TRUE), ref = if (stopped) "stopped" else
        "ran to the end", kronel_s = past, ref_s = NA, kronel_bytes = NA,
      ref_bytes = NA, result_bytes = NA, time_bound = 1, mem_bound = NA,
      stringsAsFactors = FALSE)
    message(sprintf("  time limit %-30s %s, %.2f s past the limit", id,
                    if (stopped) "stopped" else "ran to the end", past))
  }
  do.call(rbind, rows)
}

# ---- Report ----------------------------------------------------------------

fmt_s <- function(s) ifelse(s < 1, sprintf("%.0f ms", s * 1000),
                            sprintf("%.2f s", s))
fmt_mb <- function(b) sprintf("%.1f MB", b / 2^20)

report <- function(res) {
  lines <- character()
  add <- function(...) lines <<- c(lines, paste0(...))
  add("## Everyday operations beside Date")
  add("")
  add("Written by bench/everyday.R on ", format(Sys.time(), "%Y-%m-%d %H:%M UTC"),
      " from bench/everyday.csv. Load average (1, 5, 15 min) at the end: ",
      paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " "),
      " on 2 shared cores, so single numbers carry noise of tens of per cent.")
  add("")
  add("Dates uniform over 1970-2199, 1 % missing; kronel gets them as kronels, ",
      "the reference as `Date` (or data.table's `IDate`). Each pair runs in turn, ",
      "in alternating order, each call after a full garbage collection; times are ",
      "medians. Memory is what R allocated in one call (`bench::bench_memory`), ",
      "given as a multiple of the size of kronel's result. Grouped summaries run ",
      "over 10^6 rows. \"before\" is the package as it was before the work on ",
      "these operations, \"62c186f\" the commit at which the second round of ",
      "that work started, measured just before the \"after\" rows of each job, ",
      "and \"after\" the package as it is now.")
  add("")
  add("| job | n | reference | label | kronel | reference | kronel / reference | ",
      "memory / result | target met |")
  add("|---|---:|---|---|---:|---:|---:|---:|---|")
  timing <- res[!grepl("^time limit", res$job), ]
  for (i in seq_len(nrow(timing))) {
    r <- timing[i, ]
    ratio <- r$kronel_s / r$ref_s
    mem <- r$kronel_bytes / r$result_bytes
    met <- isTRUE(ratio <= r$time_bound &&
                    (is.infinite(r$mem_bound) || mem <= r$mem_bound))
    add("| ", r$job, " | ", r$size, " | ", r$ref, " | ", r$label, " | ",
        fmt_s(r$kronel_s), " | ", fmt_s(r$ref_s), " | ", sprintf("%.2f", ratio),
        " | ", if (is.infinite(r$mem_bound)) "-" else sprintf("%.2f", mem),
        " | ", if (met) "yes" else "**no**", " |")
  }
  limits <- res[grepl("^time limit", res$job), ]
  if (nrow(limits)) {
    add("")
    add("### setTimeLimit(elapsed = 0.2)")
    add("")
    add("| call | n | label | outcome | seconds past the limit |")
    add("|---|---:|---|---|---:|")
    for (i in seq_len(nrow(limits))) {
      r <- limits[i, ]
      add("| ", sub("^time limit: ", "", r$job), " | ", r$size, " | ", r$label,
          " | ", r$ref, " | ", sprintf("%.2f", r$kronel_s), " |")
    }
  }
  lines
}

# ---- Run -------------------------------------------------------------------

if (!report_only) {
  rows <- list()
  for (n in if (opts$limits_only) numeric() else sizes) {
    size_label <- format(n, scientific = TRUE)
    message("n = ", size_label)
    env <- make_data(n)
    rows[[length(rows) + 1]] <- run_pairs(pairs, env, n, size_label)
    rm(env)
  }
  group_counts <- if (opts$no_grouped || opts$limits_only) {
    numeric()
  } else if (opts$quick) {
    c(1e1, 1e2)
  } else {
    c(1e3, 1e5)
  }
  for (groups in group_counts) {
    message("grouped, ", groups, " groups")
    env <- grouped_data(group_rows, groups)
    rows[[length(rows) + 1]] <- run_pairs(
      grouped_pairs(groups), env, group_rows,
      sprintf("10^%d rows", as.integer(round(log10(group_rows)))))
    rm(env)
  }
  if (!opts$no_limits) {
    rows[[length(rows) + 1]] <- time_limit_rows(max(sizes))
  }
  res <- do.call(rbind, rows)
  if (is.null(res)) {
    message("everyday: no job matches; its section stays as it is")
    quit(save = "no")
  }
  if (file.exists(csv)) {
    old <- utils::read.csv(csv, stringsAsFactors = FALSE)
    old <- old[old$label != label | !(old$job %in% res$job & old$n %in% res$n), ]
    res <- rbind(old, res)
  }
  utils::write.csv(res, csv, row.names = FALSE)
}
res <- utils::read.csv(csv, stringsAsFactors = FALSE)
res <- res[order(res$job, res$n, res$label != "before"), ]
write_section(file.path(out_dir, "RESULTS.md"), "everyday", report(res))
