# The vocabulary of calendar units, verb by verb: each accepted text must
# act as its canonical spelling does, and each refused one must give the
# verb's own message. A change to what any verb reads shows up here.

error_of <- function(expr) {
  tryCatch({
    expr
    NULL
  }, error = conditionMessage)
}

msg_shift <- paste0("`unit` must be one of \"year\", \"quarter\", \"month\", ",
                    "\"week\", \"day\", \"hour\" and \"minute\".")
msg_floor <- paste0("`unit` must be one of \"minute\", \"hour\", \"day\", ",
                    "\"week\", \"month\", \"quarter\", \"year\", or a spanel.")
msg_trunc <- paste0("`units` must be one of \"mins\", \"hours\", \"days\", ",
                    "\"weeks\", \"months\", \"quarters\" and \"years\"; for ",
                    "other boundaries use `kronel_floor()`.")
msg_secs <- function(fn, units, alternative) {
  paste0(fn, "(<kronel>, units = \"", units, "\") is not permitted: a kronel ",
         "keeps clock time to the minute, not seconds. Round the clock time ",
         "of `as.POSIXct(x)`, or round to boundaries with `", alternative,
         "()`.")
}
msg_step <- paste0("`by` must be a spanel or a calendar step such as ",
                   "\"15 min\", \"hour\", \"day\", \"2 weeks\", \"month\", ",
                   "\"-1 year\" or \"quarter\".")
msg_zero <- "`by` must not be a step of zero."
msg_width <- function(arg) {
  paste0("`", arg, "` must be a width such as \"1 day\", \"2 weeks\", ",
         "\"3 months\", \"10 years\" or \"century\".")
}
msg_one <- function(arg) paste0("`", arg, "` must count at least one unit.")
msg_cut <- paste0("`breaks` must be a calendar unit such as \"month\", a number of ",
                  "cells, or a kronel vector.")
msg_sql <- "`unit` must be one of \"day\", \"week\", \"month\", \"quarter\" and \"year\"."

test_that("every verb reads its own units, and refuses the others in its words", {
  # Fixtures on which every unit a verb takes gives a different answer.
  x <- as_kronel("2024-05-29.6")
  verbs <- list(
    add = function(u) kronel_add(as_kronel("2024-01-31.6"), 1L, u, "previous"),
    count = function(u) {
      kronel_count_between(as_kronel("2020-02-29.3"), as_kronel("2024-03-01.1"), u)
    },
    floor = function(u) kronel_floor(x, u),
    trunc = function(u) trunc(x, units = u),
    round = function(u) round(x, u),
    seq = function(u) seq(as_kronel("2024-01-31.6"), by = u, length.out = 3, invalid = "previous"),
    cut = function(u) cut(as_kronel(c("2024-03-31.9", "2024-04-01.1")), u),
    hist = function(u) hist(as_kronel(c("2024-03-15", "2026-07-01.5")), breaks = u, plot = FALSE),
    sql = function(u) kronel_sql_floor(when, u)
  )
  ok <- function(verb, text, as) list(verb = verb, text = text, as = as)
  no <- function(verb, text, error) list(verb = verb, text = text, error = error)
  cases <- list(
    ok("add", "minute", "minute"), ok("add", "mins", "minute"), ok("add", "min", "minute"),
    ok("add", "hours", "hour"), ok("add", "days", "day"), ok("add", "weeks", "week"),
    ok("add", "months", "month"), ok("add", "quarters", "quarter"), ok("add", "years", "year"),
    no("add", "second", msg_shift), no("add", "decade", msg_shift), no("add", "Day", msg_shift),
    no("add", "dayss", msg_shift), no("add", " day", msg_shift), ok("add", "1 day", "day"),
    no("add", NA_character_, msg_shift), no("add", c("day", "week"), msg_shift),
    no("add", factor("day"), msg_shift),

    ok("count", "minutes", "minute"), ok("count", "min", "minute"), ok("count", "hours", "hour"),
    ok("count", "days", "day"), ok("count", "weeks", "week"), ok("count", "months", "month"),
    ok("count", "quarters", "quarter"), ok("count", "years", "year"),
    no("count", "second", msg_shift), ok("count", "1 days", "day"),
    no("count", "century", msg_shift),

    ok("floor", "mins", "minute"), ok("floor", "hours", "hour"), ok("floor", "days", "day"),
    ok("floor", "weeks", "week"), ok("floor", "months", "month"),
    ok("floor", "quarters", "quarter"), ok("floor", "years", "year"),
    ok("floor", "1minute", "minute"), no("floor", "decade", msg_floor),
    no("floor", "second", msg_floor), no("floor", 1, msg_floor),
    no("floor", c("day", "month"), msg_floor),

    # trunc() and round() take base R's names and the singulars.
    ok("trunc", "mins", "minute"), ok("trunc", "minutes", "minute"),
    ok("trunc", "hours", "hour"), ok("trunc", "days", "day"), ok("trunc", "weeks", "week"),
    ok("trunc", "months", "month"), ok("trunc", "quarters", "quarter"),
    ok("trunc", "years", "year"), ok("round", "months", "month"),
    no("trunc", "secs", msg_secs("trunc", "secs", "kronel_floor")),
    no("trunc", "sec", msg_secs("trunc", "sec", "kronel_floor")),
    no("round", "secs", msg_secs("round", "secs", "kronel_round")),
    no("trunc", "seconds", msg_trunc), no("trunc", "decade", msg_trunc),
    no("trunc", "DSTdays", msg_trunc), no("trunc", NA_character_, msg_trunc),

    # seq() steps: a signed count and one space, as seq.Date() writes them;
    # a newline after the unit is taken too.
    ok("seq", "15 min", "15 minute"), ok("seq", "2 hours", "2 hour"),
    ok("seq", "day", "1 day"), ok("seq", "2 weeks", "2 week"), ok("seq", "month", "1 month"),
    ok("seq", "-1 year", "-1 year"), ok("seq", "+3 days", "3 day"),
    ok("seq", "007 days", "7 day"), ok("seq", "quarters", "1 quarter"),
    ok("seq", "day\n", "1 day"), ok("seq", "2 weeks\n", "2 week"),
    no("seq", "2  days", msg_step), no("seq", " 2 days", msg_step),
    no("seq", "2days", msg_step), no("seq", "2 days ", msg_step),
    no("seq", "1.5 days", msg_step), no("seq", "2 mo", msg_step),
    no("seq", "decade", msg_step), no("seq", "2 seconds", msg_step),
    no("seq", "0 days", msg_zero), no("seq", "-0 weeks", msg_zero),

    # cut() follows base R: a start of its names ("mo", "q"), after text
    # and one space; "minute" is no start of "mins".
    ok("cut", "2 mo", "2 months"), ok("cut", "q", "quarters"), ok("cut", "mi", "mins"),
    ok("cut", "min", "mins"), ok("cut", "hour", "hours"), ok("cut", "days", "days"),
    ok("cut", "DSTday", "DSTdays"), ok("cut", "2 weeks ", "2 weeks"),
    ok("cut", "year", "years"), ok("cut", "se", "secs"),
    no("cut", "minute", msg_cut), no("cut", "m", msg_cut), no("cut", "2  months", msg_cut),
    no("cut", "2 months extra", msg_cut), no("cut", "decade", msg_cut),
    no("cut", "", msg_cut),

    # Break widths: an unsigned count, spaces anywhere; quarters, decades
    # and centuries are steps of months and years.
    ok("hist", "3months", "3 month"), ok("hist", " 2 weeks ", "2 week"),
    ok("hist", "hours", "hour"), ok("hist", "day", "1 day"),
    ok("hist", "quarter", "3 months"), ok("hist", "2 quarters", "6 months"),
    ok("hist", "year", "1 year"), ok("hist", "decade", "10 years"),
    ok("hist", "centuries", "100 years"), ok("hist", "centurie", "100 years"),
    ok("hist", "centurys", "100 years"),
    no("hist", "0 months", msg_one("breaks")), no("hist", "-1 month", msg_width("breaks")),
    no("hist", "minute", msg_width("breaks")), no("hist", "fortnight", msg_width("breaks")),
    no("hist", "1.5 months", msg_width("breaks")), no("hist", "month\n", msg_width("breaks")),

    ok("sql", "days", "day"), ok("sql", "months", "month"), ok("sql", "quarters", "quarter"),
    ok("sql", "years", "year"), ok("sql", "weeks", "week"),
    no("sql", "hour", msg_sql), no("sql", "min", msg_sql), no("sql", NA, msg_sql)
  )
  for (case in cases) {
    f <- verbs[[case$verb]]
    label <- paste0(case$verb, "(", deparse(case$text), ")")
    if (is.null(case$error)) {
      expect_identical(f(case$text), f(case$as), label = label)
    } else {
      expect_identical(error_of(f(case$text)), case$error, label = label)
    }
  }
})

# The verbs that take a count `n` also read a count written in the unit, as
# lubridate and seq() write it: "15 minutes" is `n = 15L`, and a count in
# both places multiplies.
test_that("a count in the unit acts as `n`, for every verb with a count", {
  x <- as_kronel(c("2024-03-01 10:38", "2024-02-29 23:59", NA), format = "%F %R")
  y <- x + spanel(0.0123)
  hint <- paste0(" A count goes before the unit as a whole number, as in ",
                 "\"15 minutes\", or in `n`, as in `unit = \"minute\", n = 15L`.")
  for (case in list(c("15 minutes", "minute", 15), c("15min", "minute", 15),
                    c("6 hours", "hour", 6), c("2 months", "month", 2),
                    c("10  days", "day", 10), c("2 quarters", "quarter", 2),
                    c("1 week", "week", 1))) {
    unit <- case[[2]]
    n <- as.integer(case[[3]])
    for (f in list(kronel_floor, kronel_ceiling, kronel_round)) {
      expect_identical(f(x, case[[1]]), f(x, unit, n = n), label = case[[1]])
    }
    expect_identical(kronel_add(x, 1:3, case[[1]], "previous"),
                     kronel_add(x, 1:3 * n, unit, "previous"), label = case[[1]])
    expect_identical(kronel_count_between(x, y, case[[1]]),
                     as.integer(trunc(kronel_count_between(x, y, unit) / n)),
                     label = case[[1]])
  }
  expect_identical(kronel_floor(x, "15 minutes", n = 2L), kronel_floor(x, "minute", n = 30L))
  expect_identical(kronel_floor(x, "6 hours"),
                   as_kronel(c("2024-03-01 06:00", "2024-02-29 18:00", NA), format = "%F %R"))
  expect_error(kronel_floor(x, "90 minutes"), "`n` must be at most 60 for minutes", fixed = TRUE)
  expect_error(kronel_floor(x, "0 minutes"),
               "`unit` must count at least one unit, as in \"15 minutes\".", fixed = TRUE)
  expect_error(kronel_add(x, 1L, "-2 days"), paste0(msg_shift, hint), fixed = TRUE)
  expect_error(kronel_floor(x, "1.5 hours"), paste0(msg_floor, hint), fixed = TRUE)
  expect_error(kronel_count_between(x, y, "15 seconds"), paste0(msg_shift, hint), fixed = TRUE)
})

test_that("counted units round as lubridate rounds them", {
  skip_without_peer("lubridate")
  set.seed(29)
  # Whole minutes, which as.POSIXct() gives exactly.
  x <- kronel_floor(from_decimal_year(runif(200, 1990, 2030)), "minute")
  p <- as.POSIXct(x, tz = "UTC")
  for (unit in c("15 minutes", "6 hours", "2 months")) {
    expect_identical(as.POSIXct(kronel_floor(x, unit), tz = "UTC"),
                     lubridate::floor_date(p, unit), label = unit)
  }
})

test_that("ggplot2's date_breaks takes break widths", {
  skip_if_not_installed("ggplot2")
  range <- as_kronel(c("2024-03-15", "2071-07-01.5"))
  breaks <- function(width) scale_x_kronel(date_breaks = width)$breaks(range)
  expect_identical(breaks("decade"), breaks("10 years"))
  expect_identical(breaks("2 quarters"), breaks("6 month"))
  expect_identical(error_of(scale_x_kronel(date_breaks = "0 years")),
                   msg_one("date_breaks"))
  expect_identical(error_of(scale_x_kronel(date_minor_breaks = "minutes")),
                   msg_width("date_minor_breaks"))
})

test_that("cut() refuses just what base R refuses", {
  # base R reads the units of cut() by partial matching; kronel names them
  # from its own table, which must agree on every spelling.
  parse <- kronel:::parse_unit
  units <- kronel:::cut_units
  set.seed(2024)
  names <- c("secs", "mins", "hours", "days", "weeks", "months", "years", "DSTdays",
             "quarters", "minute", "second", "decade")
  starts <- unlist(lapply(names, function(n) substring(n, 1L, seq_len(nchar(n)))))
  texts <- c(starts, paste(sample(c("2", "x", "", "-1"), 200, TRUE), sample(starts, 200, TRUE)))
  t <- as.POSIXct("2024-01-01 00:00:00", tz = "UTC") + c(0, 30)
  refused <- tryCatch(cut(t, "no unit"), error = conditionMessage)
  for (text in texts) {
    ours <- parse(text, units, counted = "posix", message = NULL)
    theirs <- tryCatch(suppressWarnings(cut(t, text)), error = conditionMessage)
    expect_identical(is.null(ours), identical(theirs, refused), label = text)
  }
})

test_that("the table names each spelling once, and every verb's units", {
  table <- kronel:::unit_table
  words <- names(kronel:::unit_words)
  expect_false(anyDuplicated(words) > 0)
  for (set in c("calendar_units", "shift_units", "sql_floor_units", "break_width_units",
                "cut_units", "break_grid_units")) {
    expect_true(all(get(set, asNamespace("kronel")) %in% table$name), label = set)
  }
  # Break widths are drawn on a grid: their own, or their base's.
  width <- kronel:::break_width_units
  drawn <- ifelse(width %in% kronel:::break_grid_units, width,
                  table$base[match(width, table$name)])
  expect_true(all(drawn %in% kronel:::break_grid_units))
  # Base R's cut() knows these names and no others.
  expect_setequal(kronel:::unit_posix(kronel:::cut_units),
                  c("secs", "mins", "hours", "days", "weeks", "months", "years",
                    "DSTdays", "quarters"))
})
