# Times kronel's routines against the packages R users would pick for the
# same jobs and against a floor (the least work of the same kind), at 10^3,
# 10^5 and 10^7 elements ("routines"); and each R function of the package
# against the routine it calls, at 10^6 and 10^7 ("r-layer"). Each section
# of bench/RESULTS.md is rewritten between its markers
# (<!-- begin NAME --> and <!-- end NAME -->); the rest of the file, where
# other scripts write their own sections, is left as it is.
#
# Run from the root of a clone with `make bench` (which builds kronel into
# .Rlib and installs what the benchmark compares with first: this script
# installs nothing, and leaves out a peer that is missing), or alone as
#   R_LIBS=.Rlib Rscript bench/bench.R [options]
# with the options of every benchmark script (bench/sections.R): here
# --sections picks routines and r-layer, --sizes sets the sizes of both
# (default 1e3,1e5,1e7 for routines and 1e6,1e7 for r-layer), --jobs picks
# jobs or R functions by id, and --all runs a job's peers even when its
# kronel routine is missing from the installed build.

Sys.setenv(TZ = "UTC")  # every peer works in UTC; no clock lookups
options(warn = 1)

source(file.path("bench", "sections.R"))
opts <- bench_options()
sections <- intersect(opts$sections, c("routines", "r-layer"))
sizes <- bench_sizes(opts, c(1e3, 1e5, 1e7), 1e3)
r_sizes <- bench_sizes(opts, c(1e6, 1e7), 1e4)
job_filter <- opts$jobs
out_dir <- opts$out
run_all <- opts$all

have <- function(p) requireNamespace(p, quietly = TRUE)
for (p in c("bench", "cpp11", "kronel")) {
  if (!have(p)) stop(p, " is not installed: run `make bench`.")
}
peer_packages <- c("lubridate", "clock", "data.table", "ivs", "fasttime",
                   "fastymd")
missing_peers <- peer_packages[!vapply(peer_packages, have, logical(1))]
if (length(missing_peers)) {
  message("Left out (not installed; `make bench-deps`): ",
          paste(missing_peers, collapse = ", "))
}

kr <- asNamespace("kronel")
has_kronel <- function(f) exists(f, envir = kr, inherits = FALSE)

floors <- new.env()
if ("routines" %in% sections) {
  message("Compiling the floors")
  cpp11::cpp_source(file.path("bench", "floors.cpp"), env = floors,
                    quiet = TRUE)
}

# ---- Data ------------------------------------------------------------------

# Dates spread uniformly over 1970-01-01 to 2199-12-31 (the years that every
# peer reads, fasttime's range being the narrowest), times of day uniform,
# and about 1 % of every input missing at random.
ticks_per_year <- 534360L
na_share <- 0.01

leap <- function(y) (y %% 4L == 0L & y %% 100L != 0L) | y %% 400L == 0L

make_base <- function(n) {
  set.seed(20240101 + n)
  d <- new.env()
  first <- as.integer(as.Date("1970-01-01"))
  last <- as.integer(as.Date("2199-12-31"))
  days <- sample.int(last - first + 1L, n, replace = TRUE) + (first - 1L)
  days[sample.int(n, round(n * na_share))] <- NA_integer_
  d$days <- days
  d$date <- structure(as.double(days), class = "Date")
  lt <- as.POSIXlt(d$date)
  d$y <- lt$year + 1900L
  d$m <- lt$mon + 1L
  d$dd <- lt$mday
  tpd <- ifelse(leap(d$y), 1460L, 1464L)
  # The start of each day, and a random tick within it.
  d$k0 <- kronel:::cpp_kronelFromYMDF(d$y, d$m, d$dd, 0, TRUE)
  d$k <- d$k0 + as.integer(floor(runif(n) * tpd))
  d$tpd <- tpd
  # Formatted once per size, since several jobs read it.
  t <- format(d$date)
  t[is.na(days)] <- NA_character_
  d$txt <- t
  d
}

# Text "YYYY-MM-DD", NA for missing dates.
date_text <- function(d) d$txt

# Each job builds what it needs from the base data, in its own environment,
# so that large character vectors live only while their job runs.
jobs <- list()
job <- function(id, title, kind, data, floor, candidates, notes = NULL) {
  jobs[[id]] <<- list(id = id, title = title, kind = kind, data = data,
                      floor = floor, candidates = candidates, notes = notes)
}
# A way of doing a job: who does it, the expression timed (evaluated in the
# job's data environment), a test of its result against the data, and
# whether it does the whole of the job (for reading date text: whether it
# rejects impossible dates such as "2023-02-30").
way <- function(name, role, expr, check = NULL, needs = character(),
                kronel = character(), validates = TRUE) {
  list(name = name, role = role, expr = expr, check = check, needs = needs,
       kronel = kronel, validates = validates)
}
kronel_way <- function(name, fun, expr, check) {
  way(name, "kronel", expr, check, kronel = fun)
}
floor_way <- function(name, expr) way(name, "floor", expr)

same_int <- function(a, b) identical(as.integer(a), as.integer(b))
same_days <- function(x, days) {
  v <- as.numeric(x)
  if (inherits(x, "POSIXct")) v <- v / 86400
  same_int(floor(v), days)
}

# ---- Jobs ------------------------------------------------------------------

job("read_date", 'Reading date text "YYYY-MM-DD"', "text",
  data = function(d, e) {
    e$txt <- date_text(d)
    e$k0 <- d$k0
    e$days <- d$days
  },
  floor = floor_way("floor: read every byte", quote(floors$floor_text_in(txt))),
  candidates = list(
    kronel_way("kronel cpp_kronelFromRStringOnly", "cpp_kronelFromRStringOnly",
               quote(kronel:::cpp_kronelFromRStringOnly(txt, TRUE, FALSE)),
               function(r, e) identical(r, e$k0)),
    kronel_way("kronel cpp_kronelFromRStringAndDayFraction",
               "cpp_kronelFromRStringAndDayFraction",
               quote(kronel:::cpp_kronelFromRStringAndDayFraction(
                 txt, 0, TRUE, FALSE)),
               function(r, e) identical(r, e$k0)),
    way("base as.Date(format =)", "peer",
        quote(as.Date(txt, format = "%Y-%m-%d")),
        function(r, e) same_days(r, e$days)),
    way("lubridate ymd", "peer", quote(lubridate::ymd(txt)),
        function(r, e) same_days(r, e$days), needs = "lubridate"),
    way("lubridate fast_strptime", "peer",
        quote(lubridate::fast_strptime(txt, "%Y-%m-%d", lt = FALSE)),
        function(r, e) same_days(r, e$days), needs = "lubridate"),
    way("clock date_parse", "peer", quote(clock::date_parse(txt)),
        function(r, e) same_days(r, e$days), needs = "clock"),
    way("data.table as.IDate", "peer", quote(data.table::as.IDate(txt)),
        function(r, e) same_days(r, e$days), needs = "data.table"),
    way("fastymd fymd", "peer", quote(fastymd::fymd(txt)),
        function(r, e) same_days(r, e$days), needs = "fastymd"),
    way("fasttime fastDate", "peer", quote(fasttime::fastDate(txt)),
        function(r, e) same_days(r, e$days), needs = "fasttime",
        validates = FALSE)
  ),
  notes = "Every peer but fasttime rejects impossible dates such as \"2023-02-30\"; fasttime's fastDate reads it as 2023-03-02."
)

job("read_date_fraction", "Reading date text with a time of day", "text",
  data = function(d, e) {
    n <- length(d$days)
    f4 <- sample.int(10000L, n, replace = TRUE) - 1L  # 4 fraction digits
    digits <- sub("0{1,3}$", "", sprintf("%04d", f4))
    txt <- paste0(date_text(d), ".", digits)
    txt[is.na(d$days)] <- NA_character_
    e$txt <- txt
    e$expected <- kronel:::cpp_kronelFromYMDF(d$y, d$m, d$dd, f4 / 10000, TRUE)
    secs <- (f4 * 864L) %/% 100L
    dt <- sprintf("%s %02d:%02d:%02d", date_text(d), secs %/% 3600L,
                  secs %/% 60L %% 60L, secs %% 60L)
    dt[is.na(d$days)] <- NA_character_
    e$dt <- dt
    e$posix <- d$days * 86400 + secs
  },
  floor = floor_way("floor: read every byte", quote(floors$floor_text_in(txt))),
  candidates = list(
    kronel_way("kronel cpp_kronelFromRStringOnly", "cpp_kronelFromRStringOnly",
               quote(kronel:::cpp_kronelFromRStringOnly(txt, TRUE, FALSE)),
               function(r, e) identical(r, e$expected)),
    way("base as.POSIXct(format =)", "peer",
        quote(as.POSIXct(dt, format = "%Y-%m-%d %H:%M:%S", tz = "UTC")),
        function(r, e) identical(as.numeric(r), as.numeric(e$posix))),
    way("lubridate ymd_hms", "peer", quote(lubridate::ymd_hms(dt)),
        function(r, e) identical(as.numeric(r), as.numeric(e$posix)),
        needs = "lubridate"),
    way("lubridate fast_strptime", "peer",
        quote(lubridate::fast_strptime(dt, "%Y-%m-%d %H:%M:%S", lt = FALSE)),
        function(r, e) identical(as.numeric(r), as.numeric(e$posix)),
        needs = "lubridate"),
    way("clock date_time_parse", "peer",
        quote(clock::date_time_parse(dt, zone = "UTC")),
        function(r, e) identical(as.numeric(r), as.numeric(e$posix)),
        needs = "clock"),
    way("fasttime fastPOSIXct", "peer",
        quote(fasttime::fastPOSIXct(dt, "UTC")),
        function(r, e) identical(as.numeric(r), as.numeric(e$posix)),
        needs = "fasttime", validates = FALSE)
  ),
  notes = "kronel reads \"YYYY-MM-DD.F\" (1 to 4 fraction digits here); the peers read the same instants as \"YYYY-MM-DD HH:MM:SS\"."
)

job("write_date", 'Writing date text "YYYY-MM-DD"', "text",
  data = function(d, e) {
    e$k <- d$k
    e$date <- d$date
    e$txt <- date_text(d)
  },
  floor = floor_way("floor: one string per element",
                    quote(floors$floor_text_out(k, 1464L, 10L))),
  candidates = list(
    kronel_way("kronel cpp_kronelToRString", "cpp_kronelToRString",
               quote(kronel:::cpp_kronelToRString(k, FALSE)),
               function(r, e) identical(r, e$txt)),
    way("base format(Date)", "peer", quote(format(date)),
        function(r, e) identical(r, e$txt)),
    way("clock date_format", "peer", quote(clock::date_format(date)),
        function(r, e) identical(r, e$txt), needs = "clock")
  )
)

check_fraction_text <- function(r, e) {
  f <- suppressWarnings(as.numeric(paste0("0", substring(r, 11))))
  identical(substr(r, 1, 10), e$txt) &&
    identical(is.na(f), is.na(e$fraction)) &&
    max(abs(f - e$fraction), na.rm = TRUE) <= 0.00005
}
job("write_date_fraction", "Writing date text with a time of day", "text",
  data = function(d, e) {
    e$k <- d$k
    e$txt <- date_text(d)
    e$fraction <- (d$k - d$k0) / d$tpd
    e$posix <- structure(d$days * 86400 + floor(runif(length(d$days)) * 86400),
                         class = c("POSIXct", "POSIXt"), tzone = "UTC")
  },
  floor = floor_way("floor: one string per element",
                    quote(floors$floor_text_out(k, 1L, 13L))),
  candidates = list(
    kronel_way("kronel cpp_kronelToRString(with_fraction)",
               "cpp_kronelToRString",
               quote(kronel:::cpp_kronelToRString(k, TRUE)),
               check_fraction_text),
    way("base format(POSIXct)", "peer",
        quote(format(posix, "%Y-%m-%d %H:%M:%S")),
        function(r, e) identical(is.na(r), is.na(e$posix))),
    way("clock date_format", "peer",
        quote(clock::date_format(posix, format = "%Y-%m-%d %H:%M:%S")),
        function(r, e) identical(is.na(r), is.na(e$posix)), needs = "clock")
  ),
  notes = "kronel writes \"YYYY-MM-DD.F\"; the peers write \"YYYY-MM-DD HH:MM:SS\" of date-times with whole seconds."
)

# The expression pkg::fun (or pkg:::fun), to be called.
ns_fun <- function(pkg, fun, op = "::") call(op, as.name(pkg), as.name(fun))

accessor_job <- function(id, title, routine, getter, lt_expr, lub, clk, dt,
                         fy, field) {
  job(id, title, "numeric",
    data = function(d, e) {
      e$k <- d$k
      e$date <- d$date
      e$expected <- d[[field]]
    },
    floor = floor_way("floor: one value per element",
                      quote(floors$floor_int_to_int(k))),
    candidates = list(
      kronel_way(paste("kronel", routine), routine,
                 bquote(.(ns_fun("kronel", routine, ":::"))(k)),
                 function(r, e) identical(r, e$expected)),
      way("base as.POSIXlt", "peer", lt_expr,
          function(r, e) same_int(r, e$expected)),
      way(paste("lubridate", lub), "peer",
          bquote(.(ns_fun("lubridate", lub))(date)),
          function(r, e) same_int(r, e$expected), needs = "lubridate"),
      way(paste0("clock ", clk, "(as_year_month_day)"), "peer",
          bquote(.(ns_fun("clock", clk))(clock::as_year_month_day(date))),
          function(r, e) same_int(r, e$expected), needs = "clock"),
      way(paste("data.table", dt), "peer",
          bquote(.(ns_fun("data.table", dt))(date)),
          function(r, e) same_int(r, e$expected), needs = "data.table"),
      way(paste("fastymd", fy), "peer",
          bquote(.(ns_fun("fastymd", fy))(date)),
          function(r, e) same_int(r, e$expected), needs = "fastymd")
    )
  )
}
accessor_job("year", "Year of a date", "cpp_kronelToY", "get_year",
             quote(as.POSIXlt(date)$year + 1900L), "year", "get_year",
             "year", "get_year", "y")
accessor_job("month", "Month of a date", "cpp_kronelToM", "get_month",
             quote(as.POSIXlt(date)$mon + 1L), "month", "get_month",
             "month", "get_month", "m")
accessor_job("day", "Day of the month of a date", "cpp_kronelToD", "get_day",
             quote(as.POSIXlt(date)$mday), "mday", "get_day",
             "mday", "get_mday", "dd")

same_fields <- function(r, e) {
  same_int(r[[1]], e$y) && same_int(r[[2]], e$m) && same_int(r[[3]], e$dd)
}
job("ymdf", "Year, month, day and day fraction at once", "numeric",
  data = function(d, e) {
    e$k <- d$k
    e$date <- d$date
    e$y <- d$y
    e$m <- d$m
    e$dd <- d$dd
  },
  floor = floor_way("floor: four values per element",
                    quote(floors$floor_int_to_4(k))),
  candidates = list(
    kronel_way("kronel cpp_kronelToYMDF", "cpp_kronelToYMDF",
               quote(kronel:::cpp_kronelToYMDF(k)), same_fields),
    way("base as.POSIXlt", "peer", quote(as.POSIXlt(date)),
        function(r, e) {
          same_fields(list(r$year + 1900L, r$mon + 1L, r$mday), e)
        }),
    way("lubridate year, month, mday", "peer",
        quote(list(lubridate::year(date), lubridate::month(date),
                   lubridate::mday(date))),
        same_fields, needs = "lubridate"),
    way("clock as_year_month_day + get_*", "peer",
        quote({
          ymd <- clock::as_year_month_day(date)
          list(clock::get_year(ymd), clock::get_month(ymd),
               clock::get_day(ymd))
        }),
        same_fields, needs = "clock"),
    way("data.table year, month, mday", "peer",
        quote(list(data.table::year(date), data.table::month(date),
                   data.table::mday(date))),
        same_fields, needs = "data.table"),
    way("fastymd get_ymd", "peer", quote(fastymd::get_ymd(date)),
        same_fields, needs = "fastymd")
  ),
  notes = "The peers have no time of day in a Date, so they give three fields; kronel gives the day fraction as well."
)

job("build", "Building dates from year, month and day", "numeric",
  data = function(d, e) {
    e$y <- d$y
    e$m <- d$m
    e$dd <- d$dd
    e$k0 <- d$k0
    e$days <- d$days
  },
  floor = floor_way("floor: one value per element",
                    quote(floors$floor_3int_to_int(y, m, dd))),
  candidates = list(
    kronel_way("kronel cpp_kronelFromYMDF", "cpp_kronelFromYMDF",
               quote(kronel:::cpp_kronelFromYMDF(y, m, dd, 0, TRUE)),
               function(r, e) identical(r, e$k0)),
    way("base ISOdate", "peer", quote(ISOdate(y, m, dd)),
        function(r, e) same_days(r, e$days)),
    way("lubridate make_date", "peer", quote(lubridate::make_date(y, m, dd)),
        function(r, e) same_days(r, e$days), needs = "lubridate"),
    way("clock date_build", "peer", quote(clock::date_build(y, m, dd)),
        function(r, e) same_days(r, e$days), needs = "clock"),
    way("fastymd fymd", "peer", quote(fastymd::fymd(y, m, dd)),
        function(r, e) same_days(r, e$days), needs = "fastymd")
  )
)

job("leap_year", "Leap-year test of integer years", "numeric",
  data = function(d, e) {
    e$y <- d$y
    e$expected <- leap(d$y)
  },
  floor = floor_way("floor: one value per element",
                    quote(floors$floor_int_to_lgl(y))),
  candidates = list(
    kronel_way("kronel cpp_isLeapYear_integer", "cpp_isLeapYear_integer",
               quote(kronel:::cpp_isLeapYear_integer(y)),
               function(r, e) identical(r, e$expected)),
    way("lubridate leap_year", "peer", quote(lubridate::leap_year(y)),
        function(r, e) identical(r, e$expected), needs = "lubridate"),
    way("fastymd is_leap_year", "peer", quote(fastymd::is_leap_year(y)),
        function(r, e) identical(r, e$expected), needs = "fastymd")
  )
)

job("leap_date", "Leap-year test of dates", "numeric",
  data = function(d, e) {
    e$k <- d$k
    e$date <- d$date
    e$expected <- leap(d$y)
  },
  floor = floor_way("floor: one value per element",
                    quote(floors$floor_int_to_lgl(k))),
  candidates = list(
    kronel_way("kronel cpp_isLeapYear_kronel", "cpp_isLeapYear_kronel",
               quote(kronel:::cpp_isLeapYear_kronel(k)),
               function(r, e) identical(r, e$expected)),
    way("lubridate leap_year", "peer", quote(lubridate::leap_year(date)),
        function(r, e) identical(r, e$expected), needs = "lubridate"),
    way("clock date_leap_year", "peer", quote(clock::date_leap_year(date)),
        function(r, e) identical(r, e$expected), needs = "clock"),
    way("fastymd is_leap_year", "peer", quote(fastymd::is_leap_year(date)),
        function(r, e) identical(r, e$expected), needs = "fastymd")
  )
)

# Intervals of up to about 50 years; a start and end go missing together.
interval_data <- function(d, e) {
  n <- length(d$days)
  len_days <- sample.int(18000L, n, replace = TRUE)
  e$ds <- d$date
  e$de <- d$date + len_days
  e$ks <- d$k
  # The same time of day at both ends and at the points.
  at_tick <- function(date) {
    lt <- as.POSIXlt(date)
    kronel:::cpp_kronelFromYMDF(lt$year + 1900L, lt$mon + 1L, lt$mday, 0,
                                TRUE) + (d$k - d$k0)
  }
  e$ke <- at_tick(e$de)
  e$ke <- pmin(e$ke, 1603080000L)
  # Points from half an interval before the start to half one past the end.
  off <- as.integer(floor((runif(n) * 2 - 0.5) * len_days))
  e$dx <- d$date + off
  e$dx[sample.int(n, round(n * na_share))] <- NA
  e$kx <- at_tick(e$dx)
}

job("interval", "Building intervals from two dates", "numeric",
  data = interval_data,
  floor = floor_way("floor: one value per element",
                    quote(floors$floor_2int_to_dbl(ks, ke))),
  candidates = list(
    kronel_way("kronel cpp_kronelInterval", "cpp_kronelInterval",
               quote(kronel:::cpp_kronelInterval(ks, ke)),
               function(r, e) {
                 identical(kronel:::cpp_kronelIntervalStart(r), e$ks) &&
                   identical(kronel:::cpp_kronelIntervalEnd(r), e$ke)
               }),
    way("lubridate interval", "peer", quote(lubridate::interval(ds, de)),
        function(r, e) {
          same_days(lubridate::int_start(r), as.integer(e$ds)) &&
            same_days(lubridate::int_end(r), as.integer(e$de))
        }, needs = "lubridate"),
    way("ivs iv", "peer", quote(ivs::iv(ds, de)),
        function(r, e) {
          same_days(ivs::iv_start(r), as.integer(e$ds)) &&
            same_days(ivs::iv_end(r), as.integer(e$de))
        }, needs = "ivs")
  )
)

check_includes <- function(r, e) {
  want <- e$ks <= e$kx & e$kx < e$ke
  identical(r, !is.na(want) & want)
}
job("includes", "Testing whether dates fall in intervals", "numeric",
  data = function(d, e) {
    interval_data(d, e)
    # (Without the routine, under --all, the floor reads stand-in doubles.)
    e$kiv <- if (has_kronel("cpp_kronelInterval")) {
      kronel:::cpp_kronelInterval(e$ks, e$ke)
    } else {
      as.double(e$ks)
    }
    e$lint <- lubridate::interval(e$ds, e$de)
    e$iiv <- ivs::iv(e$ds, e$de)
  },
  floor = floor_way("floor: one value per element",
                    quote(floors$floor_dbl_int_to_lgl(kiv, kx))),
  candidates = list(
    kronel_way("kronel cpp_kronelIntervalIncludes", "cpp_kronelIntervalIncludes",
               quote(kronel:::cpp_kronelIntervalIncludes(kiv, kx)),
               check_includes),
    way("lubridate %within%", "peer",
        quote(lubridate::`%within%`(dx, lint)),
        function(r, e) {
          want <- e$ds <= e$dx & e$dx <= e$de  # both ends included
          ok <- !is.na(want)
          identical(r[ok], want[ok])
        }, needs = "lubridate"),
    way("ivs iv_pairwise_between", "peer",
        quote(ivs::iv_pairwise_between(dx, iiv)),
        function(r, e) {
          want <- e$ds <= e$dx & e$dx < e$de
          ok <- !is.na(want)
          identical(r[ok], want[ok])
        }, needs = "ivs")
  ),
  notes = paste(
    "The intervals are built beforehand and each date is tested against the interval at its own position",
    "(ivs's `iv_between` asks whether a date falls in any of the intervals, so its pairwise form is the one timed).",
    "lubridate's intervals include their end, kronel's and ivs's do not; each is checked against its own rule.")
)

# Durations spread over the whole range, written as kronel writes them:
# whole years and up to six digits of millionths of a year.
spanel_text <- function(s) {
  a <- abs(s)
  w <- a %/% ticks_per_year
  r <- a %% ticks_per_year
  # round() sends exact halves to even, as kronel does.
  frac <- sub("0+$", "", sprintf("%06d", as.integer(round(r * (1e6 / 534360)))))
  txt <- paste0(ifelse(s < 0, "-", ""), w, ifelse(r > 0, paste0(".", frac), ""))
  txt[is.na(s)] <- NA_character_
  txt
}
spanel_data <- function(d, e) {
  n <- length(d$days)
  s <- as.integer(round((runif(n) * 2 - 1) * 1068720000))
  s[sample.int(n, round(n * na_share))] <- NA_integer_
  e$s <- s
  e$years <- s / 534360
  e$txt <- spanel_text(s)
}

job("read_duration", "Reading duration text", "text",
  data = spanel_data,
  floor = floor_way("floor: read every byte", quote(floors$floor_text_in(txt))),
  candidates = list(
    kronel_way("kronel cpp_spanelFromRString", "cpp_spanelFromRString",
               quote(kronel:::cpp_spanelFromRString(txt, TRUE, FALSE, "")),
               function(r, e) identical(r, e$s)),
    way("base as.numeric", "peer", quote(as.numeric(txt)),
        function(r, e) isTRUE(all.equal(r, e$years, tolerance = 1e-9)))
  ),
  notes = "as.numeric reads the same text as a number of years; it does not round to ticks or check the range."
)

job("write_duration", "Writing duration text", "text",
  data = spanel_data,
  floor = floor_way("floor: one string per element",
                    quote(floors$floor_text_out(s, 1L, 11L))),
  candidates = list(
    kronel_way("kronel cpp_spanelToRString", "cpp_spanelToRString",
               quote(kronel:::cpp_spanelToRString(s, FALSE, FALSE, "")),
               function(r, e) identical(r, e$txt)),
    way("base sprintf(\"%.6f\")", "peer", quote(sprintf("%.6f", years)),
        function(r, e) {
          ok <- !is.na(e$years)
          isTRUE(all.equal(as.numeric(r[ok]), e$years[ok], tolerance = 1e-6))
        }),
    way("base format", "peer", quote(format(years)),
        function(r, e) {
          ok <- !is.na(e$years)
          isTRUE(all.equal(as.numeric(r[ok]), e$years[ok], tolerance = 1e-6))
        })
  ),
  notes = "The peers write the same durations as numbers of years: sprintf with six decimals, format with R's common formatting of the vector."
)

# ---- Running -----------------------------------------------------------------

# bench::mark settings by size: many iterations of small inputs, a few of
# the largest (a slow peer gets one).
mark_settings <- function(n) {
  if (opts$quick) list(min_time = 0.01, max_iterations = 3)
  else if (n <= 1e3) list(min_time = 0.2, max_iterations = 5000)
  else if (n <= 1e5) list(min_time = 0.3, max_iterations = 200)
  else list(min_time = 1, max_iterations = 5)
}

available <- function(w) {
  all(vapply(w$needs, have, logical(1))) &&
    all(vapply(w$kronel, has_kronel, logical(1)))
}

# Bytes of the result's vectors themselves (strings not counted): what a
# routine cannot help allocating.
vector_bytes <- function(x) {
  x <- unclass(x)
  if (is.list(x)) return(sum(vapply(x, vector_bytes, numeric(1))))
  size <- switch(typeof(x), integer = 4, logical = 4, double = 8,
                 character = 8, 0)
  size * length(x)
}

run_way <- function(w, e, n) {
  invisible(gc())
  s <- mark_settings(n)
  # With one expression and check = TRUE, bench::mark keeps the value of its
  # first (memory-measuring) run: that is the value checked, so nothing runs
  # an extra time.
  m <- tryCatch(suppressWarnings(bench::mark(
    exprs = list(w$expr), env = e, check = TRUE,
    min_time = s$min_time, max_iterations = s$max_iterations,
    filter_gc = FALSE)), error = function(err) err)
  if (inherits(m, "error")) {
    message("  ", w$name, ": error: ", conditionMessage(m))
    return(NULL)
  }
  out <- m$result[[1]]
  checked <- if (is.null(w$check)) NA else isTRUE(w$check(out, e))
  result_bytes <- vector_bytes(out)
  median_s <- as.numeric(m$median)
  data.frame(
    name = w$name, role = w$role, validates = w$validates, n = n,
    median_s = median_s, ns_per_el = median_s / n * 1e9,
    mem_bytes = as.numeric(m$mem_alloc), result_bytes = result_bytes,
    iterations = m$n_itr, gc = m$n_gc,
    checked = checked, stringsAsFactors = FALSE)
}

load_average <- function() {
  tryCatch(paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3],
                 collapse = " "),
           error = function(e) "unknown")
}
# ---- Report helpers ------------------------------------------------------------

fmt_ns <- function(x) ifelse(is.na(x), "", formatC(x, digits = 3, format = "fg"))
fmt_ratio <- function(x) ifelse(is.na(x), "", sprintf("%.2f", x))
fmt_mem <- function(b) {
  ifelse(is.na(b), "",
         ifelse(b >= 2^20, sprintf("%.1f MB", b / 2^20),
                ifelse(b >= 2^10, sprintf("%.1f kB", b / 2^10),
                       sprintf("%.0f B", b))))
}
size_label <- function(n) sprintf("10^%d", as.integer(round(log10(n))))

cpu <- tryCatch({
  l <- grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)
  sub("^model name\\s*:\\s*", "", l[[1]])
}, error = function(e) "unknown")
mem_total <- tryCatch({
  l <- grep("^MemTotal", readLines("/proc/meminfo"), value = TRUE)
  sprintf("%.0f GB", as.numeric(gsub("[^0-9]", "", l)) / 2^20)
}, error = function(e) "unknown")
os <- tryCatch({
  l <- grep("^PRETTY_NAME", readLines("/etc/os-release"), value = TRUE)
  gsub('^PRETTY_NAME="?|"$', "", l)
}, error = function(e) R.version$platform)
version_of <- function(p) {
  if (have(p)) as.character(utils::packageVersion(p)) else "not installed"
}

# The machine, its load during the run and the versions, as list items.
machine <- function(add, load_before, load_after, minutes) {
  add("- CPU: ", cpu, ", ", parallel::detectCores(), " cores; memory ", mem_total)
  add("- The machine is shared: load average (1, 5, 15 min) ", load_before,
      " at the start and ", load_after, " at the end of the ",
      sprintf("%.0f", minutes), "-minute run, so single numbers carry noise of tens of per cent.")
  add("- OS: ", os, "; ", R.version.string)
  add("- kronel ", version_of("kronel"), "; bench ", version_of("bench"),
      "; cpp11 ", version_of("cpp11"))
}

# ---- Routines against their peers -------------------------------------------

routines_section <- function() {
  load_before <- load_average()
  started <- Sys.time()
  results <- list()
  for (n in sizes) {
    message("n = ", format(n, scientific = TRUE))
    base <- make_base(n)
    for (j in jobs) {
      if (!grepl(job_filter, j$id)) next
      ways <- c(j$candidates, list(j$floor))
      ways <- Filter(available, ways)
      if (!run_all &&
          !any(vapply(ways, function(w) w$role == "kronel", logical(1)))) {
        message(" ", j$id, ": no kronel routine yet, skipped")
        next
      }
      message(" ", j$id)
      e <- new.env(parent = globalenv())
      j$data(base, e)
      for (w in ways) {
        r <- run_way(w, e, n)
        if (is.null(r)) next
        r$job <- j$id
        message(sprintf("  %-45s %10.2f ns/el  %s", w$name, r$ns_per_el,
                        if (is.na(r$checked)) "" else if (r$checked) "ok"
                        else "CHECK FAILED"))
        results[[length(results) + 1]] <- r
      }
      rm(e)
      invisible(gc())
    }
    rm(base)
    invisible(gc())
  }
  if (!length(results)) {
    message("routines: no job ran; its section stays as it is")
    return(NULL)
  }
  res <- do.call(rbind, results)
  load_after <- load_average()
  minutes <- as.numeric(difftime(Sys.time(), started, units = "mins"))


  dir.create(out_dir, showWarnings = FALSE, recursive = TRUE)
  utils::write.csv(res, file.path(out_dir, "results.csv"), row.names = FALSE)

  top <- max(res$n)
  lines <- character()
  add <- function(...) lines <<- c(lines, paste0(...))

  add("## Routines against their peers")
  add("")
  add("Written by `make bench` (bench/bench.R) on ", format(Sys.time(), "%Y-%m-%d %H:%M UTC"),
      ", all in one R session. Raw numbers: results.csv.")
  add("")
  add("### Machine and versions")
  add("")
  machine(add, load_before, load_after, minutes)
  add("- Peers: ", paste(vapply(peer_packages, function(p) paste(p, version_of(p)),
                               character(1)), collapse = "; "))
  add("")
  add("### Method")
  add("")
  add("- Data: dates uniform over 1970-01-01 to 2199-12-31 (the span every peer reads; fasttime stops at 2199), ",
      "times of day uniform over the day, durations uniform over the whole range of ±2000 years, ",
      "and about 1 % of every input missing. The same values go to kronel (as kronel values or text) and to the peers (as `Date`, `POSIXct`, integers or text).")
  add("- Each expression is timed with `bench::mark` on its own after a full garbage collection: ",
      "at 10^3 for at least 0.2 s, at 10^5 for at least 0.3 s (at most 200 iterations), ",
      "at 10^7 for at least 1 s and at most 5 iterations (a slow peer runs once). ",
      "Times are medians per element, garbage collections included; memory is what `bench::mark` saw R allocate in one call.")
  add("- Before timing, every result is checked against the data (the \"check\" column): equal to the expected dates, fields, text or values, ",
      "after converting the peer's class to days or numbers where it differs.")
  add("- Floors: minimal loops compiled with `cpp11::cpp_source()` (bench/floors.cpp) that read the same inputs and make the same kind of output: ",
      "for text input they read every byte, for text output they make one string per element with `Rf_mkCharLenCE`, ",
      "for numbers they write one value per element in one pass.")
  add("- \"kronel / fastest peer\" compares with the fastest peer that does the whole job (for reading date text: one that rejects impossible dates); ",
      "\"growth\" is kronel's time per element at 10^7 over that at 10^5.")
  add("")

  job_rows <- list()
  for (j in jobs) {
    r <- res[res$job == j$id, , drop = FALSE]
    if (!nrow(r)) next
    names_in_order <- unique(r$name)
    big <- r[r$n == top, , drop = FALSE]
    peers <- big[big$role == "peer" & big$validates, , drop = FALSE]
    any_peers <- big[big$role == "peer", , drop = FALSE]
    floor_t <- big$ns_per_el[big$role == "floor"]
    best_peer <- if (nrow(peers)) peers[which.min(peers$ns_per_el), ] else NULL
    best_any <- if (nrow(any_peers)) any_peers[which.min(any_peers$ns_per_el), ] else NULL
    kron <- big[big$role == "kronel", , drop = FALSE]
    for (i in seq_len(nrow(kron))) {
      kk <- kron[i, ]
      per_el <- function(size) {
        v <- r$ns_per_el[r$name == kk$name & r$n == size]
        if (length(v)) v else NA
      }
      job_rows[[length(job_rows) + 1]] <- data.frame(
        job = j$title, kind = j$kind, kronel = kk$name,
        ns = kk$ns_per_el,
        vs_peer = if (is.null(best_peer)) NA else kk$ns_per_el / best_peer$ns_per_el,
        best_peer = if (is.null(best_peer)) "" else best_peer$name,
        vs_any = if (is.null(best_any) || identical(best_any$name, best_peer$name)) NA
                 else kk$ns_per_el / best_any$ns_per_el,
        vs_floor = if (length(floor_t)) kk$ns_per_el / floor_t else NA,
        growth = per_el(top) / per_el(1e5),
        mem = kk$mem_bytes, result = kk$result_bytes,
        stringsAsFactors = FALSE)
    }
  }
  summary_tab <- do.call(rbind, job_rows)
  if (is.null(summary_tab)) summary_tab <- data.frame()

  add("### Summary at n = ", size_label(top))
  add("")
  add("Targets: kronel / fastest peer ≤ 1.0; kronel / floor ≤ 1.5 for numeric jobs and ≤ 2 for text jobs; growth ≤ 1.5.")
  add("")
  add("| job | kronel routine | ns/element | kronel / fastest peer | fastest peer | kronel / floor | growth | memory | result vectors |")
  add("|---|---|---:|---:|---|---:|---:|---:|---:|")
  for (i in seq_len(nrow(summary_tab))) {
    s <- summary_tab[i, ]
    peer_cell <- fmt_ratio(s$vs_peer)
    if (!is.na(s$vs_any)) peer_cell <- paste0(peer_cell, " (", fmt_ratio(s$vs_any), " to one that does not validate)")
    add("| ", s$job, " | ", sub("^kronel ", "", s$kronel), " | ", fmt_ns(s$ns), " | ",
        peer_cell, " | ", s$best_peer, " | ", fmt_ratio(s$vs_floor), " (", s$kind, ") | ",
        fmt_ratio(s$growth), " | ", fmt_mem(s$mem), " | ", fmt_mem(s$result), " |")
  }
  add("")

  if ("read_date" %in% res$job) {
    b <- res[res$job == "read_date" & res$n == top, ]
    base_t <- b$ns_per_el[b$name == "base as.Date(format =)"]
    k_t <- b$ns_per_el[b$role == "kronel"][1]
    if (length(base_t) && length(k_t)) {
      add("Reading date text: kronel is ", sprintf("%.0f", base_t / k_t),
          " times as fast as base `as.Date` (target: at least 30).")
      add("")
    }
  }

  add("### Jobs")
  for (j in jobs) {
    r <- res[res$job == j$id, , drop = FALSE]
    if (!nrow(r)) next
    add("")
    add("#### ", j$title)
    add("")
    if (!is.null(j$notes)) {
      add(j$notes)
      add("")
    }
    present <- sort(unique(r$n))
    add("| implementation | ", paste(paste("ns/el at", vapply(present, size_label, "")),
                                      collapse = " | "),
        " | memory at ", size_label(top), " | ×kronel at ", size_label(top), " | check |")
    add("|---|", paste(rep("---:|", length(present) + 2), collapse = ""), "---|")
    k_ref <- r$ns_per_el[r$role == "kronel" & r$n == top][1]
    for (nm in unique(r$name)) {
      rr <- r[r$name == nm, ]
      cells <- vapply(present, function(size) {
        v <- rr$ns_per_el[rr$n == size]
        if (length(v)) fmt_ns(v) else ""
      }, "")
      big <- rr[rr$n == top, ]
      times <- if (nrow(big) && !is.na(k_ref)) fmt_ratio(big$ns_per_el / k_ref) else ""
      chk <- if (all(is.na(rr$checked))) "-" else if (all(rr$checked, na.rm = TRUE)) "ok" else "FAILED"
      label <- nm
      if (rr$role[1] == "kronel") label <- paste0("**", nm, "**")
      if (rr$role[1] == "peer" && !rr$validates[1]) label <- paste0(nm, " (does not validate)")
      add("| ", label, " | ", paste(cells, collapse = " | "), " | ",
          if (nrow(big)) fmt_mem(big$mem_bytes) else "", " | ", times, " | ", chk, " |")
    }
  }
  lines
}

# ---- The R layer against its routines ----------------------------------------

# Each R function of the package beside the routine that does its work, on
# the same data: the R function may add at most 15 % to the routine's time
# and allocate only its result (and the inputs it must convert). `owner` is
# the file that holds the R function.
r_pair <- function(id, owner, r_expr, routine_expr) {
  list(id = id, owner = owner, r = r_expr, routine = routine_expr)
}
r_pairs <- list(
  r_pair("kronel() of integer fields", "R/kronel.R",
         quote(kronel::kronel(y, m, dd)),
         quote(kronel:::cpp_kronelFromYMDF(y, m, dd, 0, TRUE))),
  r_pair("kronel() of double fields", "R/kronel.R",
         quote(kronel::kronel(yd, md, ddd)),
         quote(kronel:::cpp_kronelFromYMDF_dblYMD(yd, md, ddd, 0, TRUE))),
  r_pair("start_anniversary()", "R/kronel.R",
         quote(kronel::start_anniversary(y, m, dd)),
         quote(kronel:::cpp_startAnniversaryDayFromYMD(y, m, dd, TRUE))),
  r_pair("as_kronel(<Date>)", "R/convert.R",
         quote(kronel::as_kronel(date)),
         quote(kronel:::cpp_kronelFromRDateAndFraction(date, 0, TRUE))),
  r_pair("as_kronel(<character>)", "R/text-read.R",
         quote(kronel::as_kronel(txt)),
         quote(kronel:::cpp_kronelFromRStringOnly(txt, TRUE, FALSE))),
  r_pair("as_kronel(<character>) with fractions", "R/text-read.R",
         quote(kronel::as_kronel(txtf)),
         quote(kronel:::cpp_kronelFromRStringOnly(txtf, TRUE, FALSE))),
  r_pair("format(<kronel>)", "R/text-write.R",
         quote(format(kk)),
         quote(kronel:::cpp_kronelToRString(k, TRUE))),
  r_pair("as.character(<kronel>)", "R/text-write.R",
         quote(as.character(kk)),
         quote(kronel:::cpp_kronelToRString(k, TRUE))),
  r_pair("format(<kronel>, with_fraction = FALSE)", "R/text-write.R",
         quote(format(kk, with_fraction = FALSE)),
         quote(kronel:::cpp_kronelToRString(k, FALSE))),
  r_pair("get_year()", "R/fields.R",
         quote(kronel::get_year(kk)), quote(kronel:::cpp_kronelToY(k))),
  r_pair("get_month()", "R/fields.R",
         quote(kronel::get_month(kk)), quote(kronel:::cpp_kronelToM(k))),
  r_pair("get_day()", "R/fields.R",
         quote(kronel::get_day(kk)), quote(kronel:::cpp_kronelToD(k))),
  r_pair("get_day_fraction()", "R/fields.R",
         quote(kronel::get_day_fraction(kk)), quote(kronel:::cpp_kronelToF(k))),
  r_pair("get_ymdf()", "R/fields.R",
         quote(kronel::get_ymdf(kk)), quote(kronel:::cpp_kronelToYMDF(k))),
  r_pair("get_start_anniversary()", "R/fields.R",
         quote(kronel::get_start_anniversary(kk)),
         quote(kronel:::cpp_kronelToStartAnniversaryYMD(k))),
  r_pair("with_day_fraction()", "R/fields.R",
         quote(kronel::with_day_fraction(kk, 0.5)),
         quote(kronel:::cpp_kronelWithNewDayFraction(k, 0.5, TRUE))),
  r_pair("is_leap_year(<integer>)", "R/fields.R",
         quote(kronel::is_leap_year(y)), quote(kronel:::cpp_isLeapYear_integer(y))),
  r_pair("is_leap_year(<double>)", "R/fields.R",
         quote(kronel::is_leap_year(yd)), quote(kronel:::cpp_isLeapYear_double(yd))),
  r_pair("is_leap_year(<kronel>)", "R/fields.R",
         quote(kronel::is_leap_year(kk)), quote(kronel:::cpp_isLeapYear_kronel(k))),
  r_pair("is.na(<kronel>)", "R/kronel-vctrs.R",
         quote(is.na(kk)), quote(kronel:::cpp_kronelIsNA(k))),
  r_pair("anyNA(<kronel>)", "R/kronel-vctrs.R",
         quote(anyNA(kk)), quote(kronel:::cpp_kronelAnyNA(k))),
  r_pair("as_spanel(<character>)", "R/spanel.R",
         quote(kronel::as_spanel(stxt)),
         quote(kronel:::cpp_spanelFromRString(stxt, TRUE, FALSE, ""))),
  r_pair("format(<spanel>)", "R/spanel.R",
         quote(format(ss)), quote(kronel:::cpp_spanelToRString(s, FALSE, FALSE, ""))),
  r_pair("is.na(<spanel>)", "R/spanel.R",
         quote(is.na(ss)), quote(kronel:::cpp_spanelIsNA(s))),
  r_pair("anyNA(<spanel>)", "R/spanel.R",
         quote(anyNA(ss)), quote(kronel:::cpp_spanelAnyNA(s))),
  r_pair("kronel_interval()", "R/interval.R",
         quote(kronel::kronel_interval(kk, kke)),
         quote(kronel:::cpp_kronelInterval(k, ke))),
  r_pair("interval_start()", "R/interval.R",
         quote(kronel::interval_start(kiv)), quote(kronel:::cpp_kronelIntervalStart(iv))),
  r_pair("interval_end()", "R/interval.R",
         quote(kronel::interval_end(kiv)), quote(kronel:::cpp_kronelIntervalEnd(iv))),
  r_pair("interval_duration()", "R/interval.R",
         quote(kronel::interval_duration(kiv)),
         quote(kronel:::cpp_kronelIntervalDuration(iv))),
  r_pair("interval_is_proper()", "R/interval.R",
         quote(kronel::interval_is_proper(kiv)),
         quote(kronel:::cpp_kronelIntervalIsProper(iv))),
  r_pair("interval_is_collapsed()", "R/interval.R",
         quote(kronel::interval_is_collapsed(kiv)),
         quote(kronel:::cpp_kronelIntervalIsCollapsed(iv))),
  r_pair("interval_includes()", "R/interval.R",
         quote(kronel::interval_includes(kiv, kk)),
         quote(kronel:::cpp_kronelIntervalIncludes(iv, k))),
  r_pair("format(<kronel_interval>)", "R/interval.R",
         quote(format(kiv)), quote(kronel:::cpp_kronelIntervalToRString(iv, TRUE))),
  r_pair("is.na(<kronel_interval>)", "R/interval.R",
         quote(is.na(kiv)), quote(kronel:::cpp_kronelIntervalIsNA(iv))),
  r_pair("anyNA(<kronel_interval>)", "R/interval.R",
         quote(anyNA(kiv)), quote(kronel:::cpp_kronelIntervalAnyNA(iv))),
  r_pair("interval_all_proper()", "R/interval.R",
         quote(kronel::interval_all_proper(kiv)),
         quote(kronel:::cpp_kronelIntervalAllProper(iv)))
)

# The data of both sides: the same values as plain vectors for the routine
# and in the package's classes for the R function.
r_layer_data <- function(n) {
  d <- make_base(n)
  e <- new.env(parent = globalenv())
  e$y <- d$y
  e$m <- d$m
  e$dd <- d$dd
  e$yd <- as.double(d$y)
  e$md <- as.double(d$m)
  e$ddd <- as.double(d$dd)
  e$date <- d$date
  e$txt <- d$txt
  e$k <- d$k
  e$kk <- kr$new_kronel(d$k)
  e$txtf <- kronel:::cpp_kronelToRString(d$k, TRUE)
  # Intervals of up to about 50 years; a start and end go missing together.
  e$ke <- pmin(d$k + sample.int(50L * ticks_per_year, n, replace = TRUE),
               1603080000L)
  e$kke <- kr$new_kronel(e$ke)
  e$iv <- kronel:::cpp_kronelInterval(e$k, e$ke)
  e$kiv <- kr$new_kronel_interval(e$iv)
  s <- as.integer(round((runif(n) * 2 - 1) * 1068720000))
  s[sample.int(n, round(n * na_share))] <- NA_integer_
  e$s <- s
  e$ss <- kr$new_spanel(s)
  e$stxt <- kronel:::cpp_spanelToRString(s, FALSE, FALSE, "")
  e
}

# Seconds of one evaluation.
time_once <- function(expr, env) {
  t0 <- bench::hires_time()
  eval(expr, env)
  as.numeric(bench::hires_time() - t0)
}

# Runs the routine and the R function in turn, `reps` times each, each
# call after a full garbage collection so that neither pays for the other's
# garbage (what each allocates is measured apart, as memory); the order
# alternates so that a change of the machine's load falls on both alike.
# Medians of each.
time_pair <- function(p, env, reps) {
  t <- vapply(seq_len(reps), function(i) {
    one <- function(expr) {
      invisible(gc())
      t <- time_once(expr, env)
      if (t < 1e-3) {
        # A call of microseconds (a routine that stops at the first missing
        # element) is timed over many calls in a row, as a loop would make
        # it, not as the first call after a collection.
        k <- ceiling(1e-2 / max(t, 1e-7))
        loop <- bquote(for (i in seq_len(.(k))) .(expr))
        t <- time_once(loop, env) / k
      }
      t
    }
    if (i %% 2L == 1L) {
      c(one(p$routine), one(p$r))
    } else {
      rev(c(one(p$r), one(p$routine)))
    }
  }, numeric(2))
  c(routine = stats::median(t[1, ]), r = stats::median(t[2, ]))
}

r_reps <- function(n) if (opts$quick) 3L else if (n >= 1e7) 5L else 9L

# What one R call and its S3 dispatch cost beside a routine, in µs.
fixed_cost_us <- 5

r_layer_section <- function() {
  load_before <- load_average()
  started <- Sys.time()
  rows <- list()
  for (n in r_sizes) {
    message("R layer, n = ", format(n, scientific = TRUE))
    env <- r_layer_data(n)
    reps <- r_reps(n)
    for (p in r_pairs) {
      if (!grepl(job_filter, p$id)) next
      same <- tryCatch({
        a <- eval(p$r, env)
        b <- eval(p$routine, env)
        isTRUE(all.equal(unname(lapply(unclass(a), unclass)),
                         unname(lapply(unclass(b), unclass)),
                         check.attributes = FALSE))
      }, error = function(err) {
        message("  ", p$id, ": error: ", conditionMessage(err))
        NULL
      })
      if (is.null(same)) next
      t <- time_pair(p, env, reps)
      mem <- c(bench::bench_memory(eval(p$routine, env))$mem_alloc,
               bench::bench_memory(eval(p$r, env))$mem_alloc)
      rows[[length(rows) + 1]] <- data.frame(
        id = p$id, owner = p$owner, n = n,
        routine = deparse(p$routine[[1]][[3]]),
        routine_s = t[["routine"]], r_s = t[["r"]],
        routine_bytes = as.numeric(mem[1]), r_bytes = as.numeric(mem[2]),
        same = same, stringsAsFactors = FALSE)
      message(sprintf("  %-45s time %5.2f  memory %5.2f", p$id,
                      t[["r"]] / t[["routine"]], as.numeric(mem[2] / mem[1])))
    }
    rm(env)
    invisible(gc())
  }
  if (!length(rows)) {
    message("r-layer: no R function ran; its section stays as it is")
    return(NULL)
  }
  res <- do.call(rbind, rows)
  minutes <- as.numeric(difftime(Sys.time(), started, units = "mins"))
  dir.create(out_dir, showWarnings = FALSE, recursive = TRUE)
  utils::write.csv(res, file.path(out_dir, "r-layer.csv"), row.names = FALSE)

  lines <- character()
  add <- function(...) lines <<- c(lines, paste0(...))
  add("## The R layer against its routines")
  add("")
  add("Written by `make bench` (bench/bench.R) on ", format(Sys.time(), "%Y-%m-%d %H:%M UTC"),
      ". Raw numbers: r-layer.csv.")
  add("")
  machine(add, load_before, load_average(), minutes)
  add("")
  add("Each exported R function beside the routine that does its work, on the same data ",
      "(the routines section's dates, times of day and durations, intervals of up to 50 years, 1 % missing): ",
      "the routine on plain vectors, the R function on the package's classes. ",
      "The two run in turn, in alternating order, each call after a full garbage collection, ",
      paste(sprintf("%d times each at %s", vapply(r_sizes, r_reps, 1),
                    vapply(r_sizes, size_label, "")), collapse = " and "),
      "; times are medians. ",
      "Memory is what R allocated in one call (`bench::bench_memory`). ",
      "Bound: the R function takes at most 1.15 times the routine's time, or at most ", fixed_cost_us,
      " µs more (the fixed cost of one R call and its S3 dispatch, which is all there is beside a routine that ",
      "stops at the first missing element), and allocates what the routine allocates. ",
      "\"same\" says that both give the same values.")
  add("")
  sizes_present <- sort(unique(res$n))
  add("| R function | file | routine | ",
      paste(vapply(sizes_present, function(n) paste("time ×routine at", size_label(n)), ""), collapse = " | "),
      " | routine ms at ", size_label(max(sizes_present)), " | added µs | memory ×routine at ", size_label(max(sizes_present)),
      " | routine memory | within bound | same |")
  add("|---|---|---|", paste(rep("---:|", length(sizes_present) + 4), collapse = ""), "---|---|")
  for (id in unique(res$id)) {
    r <- res[res$id == id, ]
    big <- r[r$n == max(r$n), ]
    ratio <- function(n) {
      x <- r[r$n == n, ]
      if (nrow(x)) fmt_ratio(x$r_s / x$routine_s) else ""
    }
    # R's own bookkeeping (the call, the class attribute) may add a little.
    added_us <- (big$r_s - big$routine_s) * 1e6
    within <- (big$r_s / big$routine_s <= 1.15 || added_us <= fixed_cost_us) &&
      big$r_bytes <= big$routine_bytes * 1.01 + 2^12
    add("| ", id, " | ", big$owner, " | ", big$routine, " | ",
        paste(vapply(sizes_present, ratio, ""), collapse = " | "), " | ",
        sprintf("%.1f", big$routine_s * 1000), " | ", sprintf("%.0f", added_us), " | ",
        fmt_ratio(big$r_bytes / big$routine_bytes), " | ", fmt_mem(big$routine_bytes), " | ",
        if (within) "yes" else "**no**", " | ", if (all(r$same)) "yes" else "**no**", " |")
  }
  lines
}

results_file <- file.path(out_dir, "RESULTS.md")
if ("routines" %in% sections) {
  lines <- routines_section()
  if (!is.null(lines)) write_section(results_file, "routines", lines)
}
if ("r-layer" %in% sections) {
  lines <- r_layer_section()
  if (!is.null(lines)) write_section(results_file, "r-layer", lines)
}
