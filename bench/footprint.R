# Time, peak memory and cost per element of the R-level jobs, from 10^5 to
# 10^8 elements, beside a peer measured in the same run. Each job family
# (comparisons, fields, grouped summaries, dates out, tick columns, ...) is
# one entry of `families` below, with its own table in the "footprint"
# section of bench/RESULTS.md: a new family is one more call of family()
# with its pairs, and needs nothing else here.
#
# Each run appends its numbers under a label to bench/footprint.csv, and the
# section is written from every label in that file, so that a build before
# a change and one after it stand side by side:
#
#   R_LIBS=/path/to/old/lib Rscript bench/footprint.R --label=before
#   R_LIBS=.Rlib Rscript bench/footprint.R --label=after
#   Rscript bench/footprint.R --report      (only rewrite the section)
#
# The options are those of every benchmark script (bench/sections.R):
# --sizes (default 1e5,1e6,1e7,1e8; a size that does not fit in memory
# stops that size, not the run), --jobs, --reps (default 3), --out, --label,
# --report, --no-grouped, --no-limits, --limits-only.
#
# Kronel and its peer run in turn, in alternating order, each call after a
# full garbage collection; times are medians of --reps calls. Peak memory
# is the high-water mark of R's vector heap during the call above its use
# before it (see run_once()), given as a multiple of the size of kronel's
# result; memory that C code takes outside R's heap (fwrite()'s buffers)
# is not in it.

suppressPackageStartupMessages(library(kronel))
Sys.setenv(TZ = "UTC")
source(file.path("bench", "sections.R"))
opts <- bench_options()
label <- opts$label
sizes <- bench_sizes(opts, c(1e5, 1e6, 1e7, 1e8), c(1e3, 1e4))
reps <- if (length(opts$reps)) opts$reps else if (opts$quick) 1L else 3L
csv <- file.path(opts$out, "footprint.csv")
has <- function(p) requireNamespace(p, quietly = TRUE)

# ---- Data ------------------------------------------------------------------

# Dates over 1970-2199 as kronels with a time of day and the same days as
# Date (and data.table's IDate); about 1 % missing.
make_data <- function(n) {
  set.seed(20261218 + n)
  days <- sample.int(83000L, n, replace = TRUE)
  days[sample.int(n, max(1L, n %/% 100))] <- NA
  e <- new.env()
  e$date <- structure(as.double(days), class = "Date")
  e$k <- as_kronel(e$date, day_fraction = 0.25)
  e$k1 <- e$k[2]
  e$date1 <- e$date[2]
  e$k2 <- rev(e$k)
  e$date2 <- rev(e$date)
  if (has("data.table")) e$idate <- data.table::as.IDate(e$date)
  # Two columns each way: dates as kronels or as Date, and their ticks
  # or day numbers.
  e$frame_k <- data.frame(a = e$k, b = e$k2)
  e$frame_d <- data.frame(a = e$date, b = e$date2)
  e$ticks <- kronel_columns_to_ticks(e$frame_k)
  e$day_numbers <- data.frame(a = days, b = rev(days))
  e$file <- tempfile(fileext = ".csv")
  e
}

# The same job on Date columns, for the tick columns.
dates_to_numbers <- function(d) {
  d[] <- lapply(d, function(x) as.integer(unclass(x)))
  d
}
dates_from_numbers <- function(d) {
  d[] <- lapply(d, function(x) structure(as.double(x), class = "Date"))
  d
}

# ---- Jobs ------------------------------------------------------------------

pair <- function(id, kronel, peer, peer_name, time_bound, mem_bound = 4) {
  list(id = id, kronel = kronel, peer = peer, peer_name = peer_name,
       time_bound = time_bound, mem_bound = mem_bound)
}
families <- list()
family <- function(name, title, note, pairs) {
  families[[name]] <<- list(title = title, note = note, pairs = pairs)
}

family("comparisons", "Comparisons, 1 % missing",
       "Target: at most 1.5 times a Date's comparison.", list(
  pair("x < x[2]", quote(k < k1), quote(date < date1), "Date", 1.5),
  pair("x == x[2]", quote(k == k1), quote(date == date1), "Date", 1.5),
  pair("x <= rev(x)", quote(k <= k2), quote(date <= date2), "Date", 1.5)
))

family("fields", "Fields of the day",
       "Target: get_wday() at most 2 times data.table's wday().", list(
  pair("get_wday(x)", quote(get_wday(k)), quote(data.table::wday(idate)),
       "data.table wday(IDate)", 2),
  pair("get_wday(x, week_start = 7)", quote(get_wday(k, week_start = 7)),
       quote(data.table::wday(idate)), "data.table wday(IDate)", 2),
  pair("get_yday(x)", quote(get_yday(k)), quote(data.table::yday(idate)),
       "data.table yday(IDate)", 2),
  pair("get_year(x)", quote(get_year(k)), quote(data.table::year(idate)),
       "data.table year(IDate)", 2)
))

family("dates-out", "Dates out: as.Date() and fwrite()",
       paste("Target: as.Date(), and fwrite() through it, at most 1.5 times",
             "the same on a Date column; `kronel_columns_to_text()` writes",
             "exact text instead."), list(
  pair("as.Date(x)", quote(as.Date(k)), quote(as.Date(idate)),
       "as.Date(IDate)", 1.5),
  pair("fwrite(as.Date(x))",
       quote(data.table::fwrite(list(a = as.Date(k)), file, nThread = 1L)),
       quote(data.table::fwrite(list(a = date), file, nThread = 1L)),
       "fwrite(Date)", 1.5, Inf),
  pair("fwrite(kronel_columns_to_text())",
       quote(data.table::fwrite(kronel_columns_to_text(frame_k[1]), file,
                                nThread = 1L)),
       quote(data.table::fwrite(frame_d[1], file, nThread = 1L)),
       "fwrite(Date)", Inf, Inf)
))

family("tick-columns", "Tick columns, two date columns",
       paste("The peer does the same to Date columns: day numbers out,",
             "Date back."), list(
  pair("kronel_columns_to_ticks()", quote(kronel_columns_to_ticks(frame_k)),
       quote(dates_to_numbers(frame_d)), "Date columns", 1.5),
  pair("kronel_columns_from_ticks()",
       quote(kronel_columns_from_ticks(ticks, kronel = c("a", "b"))),
       quote(dates_from_numbers(day_numbers)), "Date columns", 1.5)
))

# Grouped summaries: one call per group, where vctrs' handling of a classed
# vector per group is the cost; the same class with nothing but a min()
# method (an empty vctrs class) shows the floor that vctrs sets.
grouped_family <- function(groups) {
  g <- paste0(" (", format(groups, scientific = TRUE), " groups)")
  family(paste0("grouped-", groups), paste0("dplyr summaries by group", g),
         paste("Target: at most 2 times a Date column; the empty vctrs",
               "class is the floor vctrs sets for any class built on it."),
         c(lapply(c("min", "max"), function(f) pair(
           paste0("dplyr ", f, g),
           bquote(dplyr::summarise(gk, m = .(as.name(f))(k, na.rm = TRUE))),
           bquote(dplyr::summarise(gd, m = .(as.name(f))(date, na.rm = TRUE))),
           "Date", 2, Inf)),
           list(pair(paste0("empty vctrs class: dplyr min", g),
                     quote(dplyr::summarise(gz, m = min(z, na.rm = TRUE))),
                     quote(dplyr::summarise(gd, m = min(date, na.rm = TRUE))),
                     "Date", Inf, Inf))))
}
group_counts <- if (opts$quick) 1e2 else c(1e3, 1e4)
group_rows <- if (opts$quick) 1e4 else 1e6
if (!opts$no_grouped && has("dplyr")) {
  for (groups in group_counts) grouped_family(groups)
}

grouped_data <- function(n, groups) {
  e <- make_data(n)
  g <- sample.int(groups, n, replace = TRUE)
  e$gk <- dplyr::group_by(data.frame(g = g, k = e$k), g)
  e$gd <- dplyr::group_by(data.frame(g = g, date = e$date), g)
  z <- vctrs::new_vctr(unclass(e$k), class = "footprint_empty")
  e$gz <- dplyr::group_by(data.frame(g = g, z = z), g)
  e
}
min.footprint_empty <- function(x, ..., na.rm = FALSE) {
  vctrs::new_vctr(min(vctrs::vec_data(x), na.rm = na.rm),
                  class = "footprint_empty")
}
registerS3method("min", "footprint_empty", min.footprint_empty)

# ---- Measuring -------------------------------------------------------------

# Seconds of one call, and the peak of R's vector heap during the call
# above its use before it, in bytes: gc() keeps the high-water mark of
# vector cells (8 bytes each) since its last reset, updated at every
# allocation, so it counts every temporary alive at once. (The process's
# resident size would hide the temporaries that fit in memory R or the C
# library freed earlier and kept.)
run_once <- function(expr, env) {
  before <- gc(reset = TRUE)["Vcells", "used"]
  t0 <- bench::hires_time()
  eval(expr, env)
  t <- as.numeric(bench::hires_time() - t0)
  c(t, (gc()["Vcells", "max used"] - before) * 8)
}

time_pair <- function(p, env, reps) {
  m <- vapply(seq_len(reps), function(i) {
    if (i %% 2L) {
      c(run_once(p$kronel, env), run_once(p$peer, env))
    } else {
      peer <- run_once(p$peer, env)
      c(run_once(p$kronel, env), peer)
    }
  }, numeric(4))
  apply(m, 1L, stats::median)
}

run_family <- function(name, env, n, size_label) {
  rows <- list()
  for (p in families[[name]]$pairs) {
    if (!grepl(opts$jobs, p$id)) next
    ok <- tryCatch({
      result <- eval(p$kronel, env)
      eval(p$peer, env)
      TRUE
    }, error = function(e) {
      message("  ", p$id, ": ", conditionMessage(e))
      FALSE
    })
    if (!ok) next
    result_bytes <- as.numeric(utils::object.size(result))
    rm(result)
    m <- time_pair(p, env, reps)
    rows[[length(rows) + 1L]] <- data.frame(
      label = label, family = name, job = p$id, n = n, size = size_label,
      peer = p$peer_name, kronel_s = m[1], peer_s = m[3],
      kronel_peak = m[2], peer_peak = m[4], result_bytes = result_bytes,
      time_bound = p$time_bound, mem_bound = p$mem_bound,
      stringsAsFactors = FALSE)
    message(sprintf("  %-44s %9.4f s  x%.2f  peak x%.1f of result", p$id,
                    m[1], m[1] / m[3], m[2] / result_bytes))
  }
  do.call(rbind, rows)
}

# How long a call runs on past setTimeLimit(elapsed = 0.5), at 3 x 10^7
# elements (or the largest size of a quick run).
limit_calls <- list(
  "sort(x)" = quote(sort(k)),
  "order(x)" = quote(order(k)),
  "get_wday(x)" = quote(get_wday(k)),
  "x <= rev(x)" = quote(k <= k2),
  "kronel_floor(x, \"week\")" = quote(kronel_floor(k, "week")),
  "interval_groups(x)" = quote(interval_groups(kronel_interval(k, k2))),
  "kronel_columns_from_ticks()" =
    quote(kronel_columns_from_ticks(ticks, kronel = c("a", "b")))
)

limit_rows <- function(n) {
  env <- make_data(n)
  rows <- list()
  for (id in names(limit_calls)) {
    if (!grepl(opts$jobs, id)) next
    run <- past_time_limit(limit_calls[[id]], env, 0.5)
    stopped <- run$stopped
    past <- run$past
    rows[[length(rows) + 1L]] <- data.frame(
      label = label, family = "limits", job = id, n = n,
      size = format(n, scientific = TRUE),
      peer = if (stopped) "stopped" else "ran to the end", kronel_s = past,
      peer_s = NA, kronel_peak = NA, peer_peak = NA, result_bytes = NA,
      time_bound = 1, mem_bound = NA, stringsAsFactors = FALSE)
    message(sprintf("  time limit %-32s %s, %.2f s past the limit", id,
                    if (stopped) "stopped" else "ran to the end", past))
  }
  do.call(rbind, rows)
}

# ---- Report ----------------------------------------------------------------

fmt_s <- function(s) {
  ifelse(s < 1e-3, sprintf("%.0f µs", s * 1e6),
         ifelse(s < 1, sprintf("%.1f ms", s * 1e3), sprintf("%.2f s", s)))
}
fmt_x <- function(x) ifelse(is.finite(x), sprintf("%.2f", x), "-")

report <- function(res) {
  lines <- character()
  add <- function(...) lines <<- c(lines, paste0(...))
  add("## Memory, passes and cost per element")
  add("")
  add("Written by bench/footprint.R on ", format(Sys.time(), "%Y-%m-%d %H:%M UTC"),
      " from bench/footprint.csv. Load average (1, 5, 15 min) at the end: ",
      paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " "),
      " on 2 cores shared with other work, so single numbers carry noise of ",
      "tens of per cent; kronel and its peer always ran in the same process, ",
      "in turn and in alternating order, so their ratio is the figure to read.")
  add("")
  add("Dates over 1970-2199 at a quarter of the day, 1 % missing. Times are ",
      "medians; \"peak / result\" is the high-water mark of R's vector heap ",
      "during the call above its use before it, over the size of kronel's ",
      "result (target: at most 4 from 10^6 to 10^8); \"ns/el\" is kronel's ",
      "time per element (target: within 1.3 times from 10^5 to 10^8). ",
      "\"before\" is the package before this work, \"after\" as it is now.")
  for (name in unique(res$family[res$family != "limits"])) {
    f <- families[[name]]
    rows <- res[res$family == name, ]
    rows <- rows[order(match(rows$job, unique(rows$job)), rows$n,
                       rows$label != "before"), ]
    add("")
    add("### ", if (is.null(f)) name else f$title)
    add("")
    if (!is.null(f$note)) {
      add(f$note)
      add("")
    }
    add("| job | n | label | kronel | peer | kronel / peer | ns/el | ",
        "peak / result | peer's peak / result | target met |")
    add("|---|---:|---|---:|---|---:|---:|---:|---:|---|")
    for (i in seq_len(nrow(rows))) {
      r <- rows[i, ]
      ratio <- r$kronel_s / r$peer_s
      peak <- r$kronel_peak / r$result_bytes
      met <- if (is.infinite(r$time_bound)) "-" else if (isTRUE(
        ratio <= r$time_bound && (is.infinite(r$mem_bound) ||
                                   r$n < 1e6 || peak <= r$mem_bound))) {
        "yes"
      } else {
        "**no**"
      }
      add("| ", r$job, " | ", r$size, " | ", r$label, " | ", fmt_s(r$kronel_s),
          " | ", fmt_s(r$peer_s), " ", r$peer, " | ", fmt_x(ratio), " | ",
          sprintf("%.1f", r$kronel_s / r$n * 1e9), " | ", fmt_x(peak), " | ",
          fmt_x(r$peer_peak / r$result_bytes), " | ", met, " |")
    }
  }
  limits <- res[res$family == "limits", ]
  if (nrow(limits)) {
    limits <- limits[order(limits$job, limits$label != "before"), ]
    add("")
    add("### setTimeLimit(elapsed = 0.5)")
    add("")
    add("Target: the call stops within about a second of the limit.")
    add("")
    add("| call | n | label | outcome | seconds past the limit |")
    add("|---|---:|---|---|---:|")
    for (i in seq_len(nrow(limits))) {
      r <- limits[i, ]
      add("| ", r$job, " | ", r$size, " | ", r$label, " | ", r$peer, " | ",
          sprintf("%.2f", r$kronel_s), " |")
    }
  }
  lines
}

# ---- Run -------------------------------------------------------------------

if (!opts$report) {
  rows <- list()
  plain <- names(families)[!startsWith(names(families), "grouped-")]
  for (n in if (opts$limits_only) numeric() else sizes) {
    size_label <- format(n, scientific = TRUE)
    message("n = ", size_label)
    env <- tryCatch(make_data(n), error = function(e) {
      message("  no data at this size: ", conditionMessage(e))
      NULL
    })
    if (is.null(env)) next
    for (name in plain) {
      rows[[length(rows) + 1L]] <- run_family(name, env, n, size_label)
    }
    unlink(env$file)
    rm(env)
  }
  for (name in names(families)[startsWith(names(families), "grouped-")]) {
    groups <- as.numeric(sub("grouped-", "", name))
    message("grouped, ", groups, " groups")
    env <- grouped_data(group_rows, groups)
    rows[[length(rows) + 1L]] <- run_family(name, env, group_rows,
                                            format(group_rows, scientific = TRUE))
    rm(env)
  }
  if (!opts$no_limits) {
    rows[[length(rows) + 1L]] <- limit_rows(if (opts$quick) max(sizes) else 3e7)
  }
  res <- do.call(rbind, rows)
  if (is.null(res)) {
    message("footprint: no job matches; its section stays as it is")
    quit(save = "no")
  }
  if (file.exists(csv)) {
    old <- utils::read.csv(csv, stringsAsFactors = FALSE)
    old <- old[!(old$label %in% res$label & paste(old$job, old$n) %in%
                   paste(res$job, res$n)), ]
    res <- rbind(old, res)
  }
  utils::write.csv(res, csv, row.names = FALSE)
}
res <- utils::read.csv(csv, stringsAsFactors = FALSE)
write_section(file.path(opts$out, "RESULTS.md"), "footprint", report(res))
