# Times the interval algebra against its peers and writes the "intervals"
# section of bench/RESULTS.md (between its begin and end lines), leaving the
# rest of the file as it is.
#
#   R_LIBS=.Rlib Rscript bench/intervals.R          sizes up to 10^5
#   R_LIBS=.Rlib Rscript bench/intervals.R --full   up to 10^6 (a few minutes)
# with the options of every benchmark script (bench/sections.R): --sizes
# runs every job at those sizes in place of its own, --jobs picks jobs by
# name (overlaps, overlaps_sparse, between, groups, union).
#
# Jobs: all pairs of overlapping intervals (n against n; week-long up to
# 10^5, and with widths that shrink as n grows up to 10^6), the intervals
# holding each of n dates (n against n / 100), merging n intervals into
# groups, and the union of two sets of n intervals. Peers: ivs, the
# data.table overlap join foverlaps() and dplyr's inequality join, where
# they do the job. Every result is checked against kronel's before timing.

suppressPackageStartupMessages({
  library(kronel)
  library(bench)
})
source(file.path("bench", "sections.R"))
opts <- bench_options()
full <- opts$full
out_dir <- opts$out
has <- function(pkg) requireNamespace(pkg, quietly = TRUE)

# Dates over the 21st century: starts uniform, widths up to `days` days
# (ticks, so the widths are not whole days).
day <- 1464L
t0 <- 1068720000L
century <- 100L * 534360L
make_ends <- function(n, days, max_width = days * day) {
  s <- t0 + sample.int(century, n, replace = TRUE)
  list(s = s, e = s + sample.int(max_width, n, replace = TRUE))
}
as_kronel_ivl <- function(p) {
  kronel_interval(kronel:::new_kronel(p$s), kronel:::new_kronel(p$e))
}
as_dt <- function(p) {
  # foverlaps() joins closed intervals: [s, e) on integers is [s, e - 1].
  # Keying sorts the table, so `id` keeps the original positions.
  data.table::data.table(id = seq_along(p$s), s = p$s, e = p$e - 1L)
}
pairs_key <- function(i, j) {
  keep <- !is.na(i) & !is.na(j)
  o <- order(i[keep], j[keep])
  list(i[keep][o], j[keep][o])
}
ivs_ends <- function(x) {
  list(s = vctrs::field(x, "start"), e = vctrs::field(x, "end"))
}
# Two sets of n intervals of up to a week (or `max_width` ticks): their
# ends (a, b), as kronel intervals (ka, kb) and, where ivs is installed, as
# ivs intervals (ia, ib).
two_sets <- function(n, max_width = 7L * day) {
  a <- make_ends(n, 7L, max_width)
  b <- make_ends(n, 7L, max_width)
  d <- list(a = a, b = b, ka = as_kronel_ivl(a), kb = as_kronel_ivl(b))
  if (has("ivs")) {
    d$ia <- ivs::iv(a$s, a$e)
    d$ib <- ivs::iv(b$s, b$e)
  }
  d
}
kronel_ends <- function(x) {
  list(s = unclass(vctrs::vec_data(interval_start(x))),
       e = unclass(vctrs::vec_data(interval_end(x))))
}

# The data.table forms of two sets for foverlaps(): x as it is, y keyed
# beforehand.
with_keyed_tables <- function(d) {
  if (has("data.table")) {
    d$xa <- as_dt(d$a)[, list(s, e)]
    d$yb <- data.table::setkey(as_dt(d$b), s, e)
  }
  d
}
# The peers of both overlap jobs.
overlap_peers <- list(
  "ivs iv_locate_overlaps" = list(
    pkg = "ivs",
    run = function(d) ivs::iv_locate_overlaps(d$ia, d$ib),
    as_pairs = function(r) pairs_key(r$needles, r$haystack)),
  "data.table foverlaps (y keyed beforehand)" = list(
    pkg = "data.table",
    run = function(d) data.table::foverlaps(d$xa, d$yb, which = TRUE),
    as_pairs = function(r, d) pairs_key(r$xid, d$yb$id[r$yid]))
)

# Each job: a function of the size that returns the data, the kronel
# expression and the peers, each peer with a check that its result is
# kronel's (after converting it to pairs or ends).
jobs <- list(
  overlaps = list(
    title = "Locating all overlapping pairs, n intervals against n",
    sizes = if (full) 10^(3:5) else 10^(3:4),
    make = function(n) {
      d <- two_sets(n)
      a <- d$a
      b <- d$b
      d <- with_keyed_tables(d)
      d$fa <- data.frame(i = seq_len(n), s = a$s, e = a$e)
      d$fb <- data.frame(j = seq_len(n), s2 = b$s, e2 = b$e)
      d
    },
    kronel = function(d) interval_locate_overlaps(d$ka, d$kb),
    as_pairs = function(r) pairs_key(r$needles, r$haystack),
    peers = c(overlap_peers, list(
      "dplyr left_join(join_by(overlaps))" = list(
        pkg = "dplyr",
        run = function(d) dplyr::left_join(
          d$fa, d$fb,
          by = dplyr::join_by(overlaps(s, e, s2, e2, bounds = "[)")),
          relationship = "many-to-many"),
        as_pairs = function(r) pairs_key(r$i, r$j))
    ))
  ),
  overlaps_sparse = list(
    title = "Locating all overlapping pairs, n intervals against n, about 4 matches per interval",
    sizes = if (full) 10^(4:6) else 10^(4:5),
    make = function(n) {
      # Widths shrink as n grows, so the pairs grow like n (at 10^6 the
      # week-long intervals above would give some 4 * 10^8 pairs).
      with_keyed_tables(two_sets(n, max_width = max(2L, as.integer(7 * day * 1e4 / n))))
    },
    kronel = function(d) interval_locate_overlaps(d$ka, d$kb),
    as_pairs = function(r) pairs_key(r$needles, r$haystack),
    peers = overlap_peers
  ),
  between = list(
    title = "Locating the intervals that hold each date, n dates against n / 100 intervals",
    sizes = if (full) 10^(4:6) else 10^(4:5),
    make = function(n) {
      h <- make_ends(n %/% 100L, 30L)
      v <- t0 + sample.int(century, n, replace = TRUE)
      d <- list(kv = kronel:::new_kronel(v), kh = as_kronel_ivl(h))
      if (has("ivs")) d$ih <- ivs::iv(h$s, h$e)
      if (has("data.table")) {
        d$xv <- data.table::data.table(s = v, e = v)
        d$yh <- data.table::setkey(as_dt(h), s, e)
      }
      d$fv <- data.frame(i = seq_len(n), at = v)
      d$fh <- data.frame(j = seq_along(h$s), s = h$s, e = h$e)
      d
    },
    kronel = function(d) interval_locate_between(d$kv, d$kh),
    as_pairs = function(r) pairs_key(r$needles, r$haystack),
    peers = list(
      "ivs iv_locate_between" = list(
        pkg = "ivs",
        run = function(d) ivs::iv_locate_between(vctrs::vec_data(d$kv), d$ih),
        as_pairs = function(r) pairs_key(r$needles, r$haystack)),
      "data.table foverlaps (y keyed beforehand)" = list(
        pkg = "data.table",
        run = function(d) data.table::foverlaps(d$xv, d$yh, which = TRUE),
        as_pairs = function(r, d) pairs_key(r$xid, d$yh$id[r$yid])),
      "dplyr left_join(join_by(between))" = list(
        pkg = "dplyr",
        run = function(d) dplyr::left_join(
          d$fv, d$fh, by = dplyr::join_by(between(at, s, e, bounds = "[)")),
          relationship = "many-to-many"),
        as_pairs = function(r) pairs_key(r$i, r$j))
    )
  ),
  groups = list(
    title = "Merging n intervals into groups",
    sizes = if (full) 10^(3:6) else 10^(3:5),
    make = function(n) {
      a <- make_ends(n, 7L)
      d <- list(ka = as_kronel_ivl(a))
      if (has("ivs")) d$ia <- ivs::iv(a$s, a$e)
      d
    },
    kronel = function(d) interval_groups(d$ka),
    as_pairs = kronel_ends,
    peers = list(
      "ivs iv_groups" = list(pkg = "ivs", run = function(d) ivs::iv_groups(d$ia),
                             as_pairs = ivs_ends)
    )
  ),
  union = list(
    title = "The union of two sets of n intervals",
    sizes = if (full) 10^(4:6) else 10^(4:5),
    make = function(n) {
      two_sets(n)
    },
    kronel = function(d) interval_set_union(d$ka, d$kb),
    as_pairs = kronel_ends,
    peers = list(
      "ivs iv_set_union" = list(pkg = "ivs",
                                run = function(d) ivs::iv_set_union(d$ia, d$ib),
                                as_pairs = ivs_ends)
    )
  )
)

# Asked-for sizes replace each job's own; the all-pairs job stops at 10^5
# (at 10^6 it would give some 4 * 10^8 pairs).
for (name in names(jobs)) {
  own <- jobs[[name]]$sizes
  sizes <- bench_sizes(opts, own, 1e3)
  if (name == "overlaps") sizes <- sizes[sizes <= 1e5]
  jobs[[name]]$sizes <- sizes
}
jobs <- jobs[grepl(opts$jobs, names(jobs))]
jobs <- Filter(function(j) length(j$sizes) > 0L, jobs)
if (!length(jobs)) {
  message("intervals: no job matches; its section stays as it is")
  quit(save = "no")
}

# The machine is shared, so besides the median the fastest run is kept: it
# is the one that other work disturbed least, and the ratios use it.
time_one <- function(f, d, n) {
  gc()
  iterations <- if (opts$quick) 2L else if (n >= 1e6) 3L else if (n >= 1e5) 5L else 20L
  # Memory is measured on a run of its own: recording allocations slows
  # the timed runs down.
  mem <- bench::mark(f(d), iterations = 1L, check = FALSE, filter_gc = FALSE)
  m <- bench::mark(f(d), iterations = iterations, check = FALSE,
                   filter_gc = FALSE, memory = FALSE, time_unit = "s")
  list(median = as.numeric(m$median), min = as.numeric(m$min),
       mem = as.numeric(mem$mem_alloc))
}

fmt_time <- function(s) {
  ifelse(s < 1e-3, sprintf("%.0f µs", s * 1e6),
         ifelse(s < 1, sprintf("%.1f ms", s * 1e3), sprintf("%.2f s", s)))
}
fmt_mem <- function(b) sprintf("%.1f MB", b / 2^20)

load_avg <- function() {
  tryCatch(paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3],
                 collapse = " "), error = function(e) "unknown")
}

# A fresh R process runs the first few hundred calls of any of these at up
# to twice the later cost, whichever package goes first (the memory it
# allocates is still being mapped in), so every expression of the first job
# runs untimed for a while before anything is timed.
warm_up <- function(job, n, seconds) {
  d <- job$make(n)
  runs <- c(list(job$kronel),
            lapply(Filter(function(p) has(p$pkg), job$peers), `[[`, "run"))
  for (f in runs) {
    until <- Sys.time() + seconds
    while (Sys.time() < until) f(d)
  }
}

started <- Sys.time()
load_start <- load_avg()
set.seed(1)
warm_up(jobs[[1]], 1e3, if (opts$quick) 0.1 else 1)
set.seed(2026)
sections <- character()
summary_rows <- character()
for (name in names(jobs)) {
  job <- jobs[[name]]
  rows <- character()
  for (n in job$sizes) {
    message(name, " at ", format(n, scientific = TRUE))
    d <- job$make(n)
    result <- job$kronel(d)
    want <- job$as_pairs(result)
    k <- time_one(job$kronel, d, n)
    peer_times <- list()
    for (peer in names(job$peers)) {
      p <- job$peers[[peer]]
      if (!has(p$pkg)) next
      r <- p$run(d)
      got <- if (length(formals(p$as_pairs)) == 2L) p$as_pairs(r, d) else p$as_pairs(r)
      rm(r)
      check <- if (identical(lapply(got, as.integer), lapply(want, as.integer))) {
        "ok"
      } else {
        "DIFFERS"
      }
      t <- time_one(p$run, d, n)
      peer_times[[peer]] <- c(t, check = check)
    }
    best <- vapply(peer_times, function(t) t$min, numeric(1))
    fastest <- names(best)[which.min(best)]
    ratio <- k$min / min(best)
    cells <- vapply(names(peer_times), function(peer) {
      t <- peer_times[[peer]]
      sprintf("%s: %s / %s (%s, %s)", peer, fmt_time(t$min),
              fmt_time(t$median), fmt_mem(t$mem), t$check)
    }, character(1))
    rows <- c(rows, sprintf("| 10^%d | %s / %s | %s | %s | %.2f | %s |",
                            round(log10(n)), fmt_time(k$min),
                            fmt_time(k$median), fmt_mem(k$mem),
                            paste(cells, collapse = "<br>"), ratio, fastest))
    summary_rows <- c(summary_rows, sprintf(
      "| %s | 10^%d | %s | %s | %s | %.2f |", name, round(log10(n)),
      fmt_time(k$min), fastest, fmt_time(min(best)), ratio))
    rm(d, result)
  }
  sections <- c(sections, "", paste0("### ", job$title), "",
                "| n | kronel: fastest / median | kronel memory | peers: fastest / median (memory, check) | kronel / fastest peer | fastest peer |",
                "|---|---:|---:|---|---:|---|", rows)
}
minutes <- as.numeric(difftime(Sys.time(), started, units = "mins"))

versions <- vapply(c("kronel", "vctrs", "ivs", "data.table", "dplyr", "bench"),
                   function(p) if (has(p)) paste(p, utils::packageVersion(p))
                               else paste(p, "(not installed)"), character(1))
section <- c(
  "## Interval algebra",
  "",
  sprintf("Written by bench/intervals.R%s on %s UTC in %.0f minutes; load average (1, 5, 15 min) %s at the start and %s at the end, on %d cores shared with other work, so single numbers carry noise.",
          if (full) " --full" else "", format(started, "%Y-%m-%d %H:%M", tz = "UTC"),
          minutes, load_start, load_avg(), parallel::detectCores()),
  paste0("Versions: ", paste(versions, collapse = "; "), "; ", R.version.string, "."),
  "",
  "Intervals start uniformly over 2000-2100 with widths up to 7 days (30 days for the intervals that hold dates; for the sparse overlaps, 7 days times 10^4 / n, so that each interval overlaps about 4 others at every size); dates are uniform over the same century. kronel and the peers get the same integers (kronel as kronel_interval vectors, ivs as integer ivs, foverlaps as keyed integer tables with the end made inclusive, dplyr as data frames of start and end). Each expression runs 20 times under bench::mark (5 at 10^5, 3 at 10^6), garbage collections included; the tables give the fastest run and the median, and the ratios compare fastest runs, which other work on the shared machine disturbs least. Memory is what R allocated in one call. \"check\" compares the peer's result with kronel's: the same pairs of positions, or the same starts and ends. foverlaps is given its table keyed beforehand, which the others do not need; it and dplyr have no grouping or union.",
  "",
  "| job | n | kronel | fastest peer | its time | kronel / fastest peer |",
  "|---|---:|---:|---|---:|---:|",
  summary_rows,
  sections
)
write_section(file.path(out_dir, "RESULTS.md"), "intervals", section)
