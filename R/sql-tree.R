# The calendar of a tick column as SQL, built once as a tree of R calls and
# written two ways: as R calls for dbplyr (dbplyr_expr()) and as SQL text
# in an engine's own words (render_sql()).
#
# The tree holds integer constants, the column (a symbol), the operators
# + - * %% < <= >= & | and three nodes of its own:
#   idiv(a, d, r)  a divided by d, where a >= 0, d > 0 and r is a %% d (or
#                  a cheaper expression equal to it; 0 where d divides a).
#                  Written as (a - r) / d, an exact quotient that no
#                  division rule can change, or as the engine's integer
#                  division where the engine has one.
#   by_leap(k, leap, common)  `leap` where the year of the ticks k is a leap
#                  year and `common` otherwise: a CASE, so that everything
#                  inside each branch has the day length as a constant.
#   when(cond, value)  value where cond holds, NULL otherwise.
# Every remainder is taken of a number at least zero, so engines that
# differ on the sign of a remainder agree here.

idiv <- function(a, d, r = call("%%", a, d)) {
  call("idiv", a, d, r)
}

# The year of ticks k is a leap year: a multiple of 4 that is not a
# multiple of 100, or a multiple of 400. y %% m == 0 is k %% (m years) <
# one year, so the year itself is never computed.
leap_condition <- function(k) {
  rest <- function(years) bquote(.(k) %% .(years * year_ticks))
  bquote(.(rest(4L)) < .(year_ticks) &
           (.(rest(100L)) >= .(year_ticks) | .(rest(400L)) < .(year_ticks)))
}

# The parts of the calendar for ticks k in a year whose days have `tpd`
# ticks, each a function so that only what a field needs is built.
#   t: tick of the year; r: tick of the day; u: tick counted from the 1
#   March before (with this year's day length: Jan and Feb are the last
#   months of that count, and every month lies within one year); dm: the
#   day counted from 1 March; mp: the month counted from March (0) to
#   February (11), by month lengths that repeat every five months (153
#   days); s: the day from 1 March on which month mp starts.
tick_calendar <- function(k, tpd) {
  leap <- as.integer(tpd == 1460L)
  t <- bquote(.(k) %% .(year_ticks))
  r <- bquote(.(k) %% .(tpd))
  u <- bquote((.(k) + .(306L * tpd)) %% .(year_ticks))
  mp <- function() idiv(bquote(5L * (.(u) - .(r)) + .(2L * tpd)), 153L * tpd)
  s <- function(m = mp()) idiv(bquote(153L * .(m) + 2L), 5L)
  month <- function() bquote((.(mp()) + 2L) %% 12L + 1L)
  yday0 <- function() idiv(bquote(.(t) - .(r)), tpd, 0L)
  list(
    leap = leap, tpd = tpd, t = t, r = r, u = u, mp = mp, s = s,
    month = month, yday0 = yday0,
    dm = function() idiv(bquote(.(u) - .(r)), tpd, 0L),
    # Days since 0001-01-01, a Monday: k %/% tpd is the year times the
    # days of a year plus the day of the year.
    days = function() {
      before <- bquote(.(k) - .(year_ticks))
      per <- function(years) idiv(before, years * year_ticks)
      bquote(.(idiv(k, tpd)) - .(leap) * .(idiv(k, year_ticks)) - 365L +
               .(per(4L)) - .(per(100L)) + .(per(400L)))
    },
    # The clock minute of the day: the minute nearest the tick
    # (tick_to_minute()).
    minute = function() idiv(bquote(2880L * .(r) + .(tpd)), 2L * tpd)
  )
}

# A field of the dates in column k (an integer, NULL where k is).
sql_field <- function(k, field, week_start = 1L) {
  if (field == "year") {
    return(idiv(k, year_ticks))
  }
  by_day_length(k, function(p) {
    switch(
      field,
      quarter = idiv(bquote(.(p$month()) + 2L), 3L),
      month = p$month(),
      day = bquote(.(p$dm()) - .(p$s()) + 1L),
      yday = bquote(.(p$yday0()) + 1L),
      wday = bquote((.(p$days()) + .(7L - (week_start - 1L))) %% 7L + 1L),
      hour = idiv(p$minute(), 60L),
      minute = bquote(.(p$minute()) %% 60L),
      # The real date and the clock minute, as days and minutes since
      # 1970-01-01, for the engine's date types.
      epoch_day = bquote(.(p$days()) - 719162L),
      epoch_minute = bquote((.(p$days()) - 719162L) * 1440L + .(p$minute()))
    )
  })
}

by_day_length <- function(k, build) {
  call("by_leap", k, build(tick_calendar(k, 1460L)),
       build(tick_calendar(k, 1464L)))
}

# The start of the unit (n of them) that holds each date, in ticks.
sql_floor <- function(k, unit, n = 1L, week_start = 1L) {
  if (unit == "year") {
    step <- n * year_ticks
    lo <- bquote(.(k) - .(k) %% .(step))
    # Years counted from year 0 can start before the first date.
    return(if (n == 1L) lo else call("when", bquote(.(lo) >= .(min_ticks)), lo))
  }
  if (unit == "week") {
    return(week_floor(k, week_start))
  }
  by_day_length(k, function(p) {
    if (unit == "day") {
      if (n == 1L) {
        return(bquote(.(k) - .(p$r)))
      }
      into <- bquote((.(p$dm()) - .(p$s())) %% .(n))
      return(bquote(.(k) - .(p$r) - .(into) * .(p$tpd)))
    }
    months <- if (unit == "quarter") 3L * n else n
    if (months == 1L) {
      # The month's start is as far before u as u is into the month.
      return(bquote(.(k) - .(p$u) + .(p$s()) * .(p$tpd)))
    }
    first <- bquote(.(p$month()) - (.(p$month()) - 1L) %% .(months))
    # Its start: from 1 March, then from 1 January.
    from_march <- p$s(bquote((.(first) + 9L) %% 12L))
    yday <- bquote((.(from_march) + .(59L + p$leap)) %% .(365L + p$leap))
    bquote(.(k) - .(p$t) + .(yday) * .(p$tpd))
  })
}

# The start of the week: `back` days before the date's day, in its own
# year when that many days are behind it in the year, else in the year
# before, whose day length may differ; NULL before the first date.
week_floor <- function(k, week_start) {
  by_day_length(k, function(p) {
    back <- bquote((.(p$days()) + .(8L - week_start)) %% 7L)
    same <- bquote(.(k) - .(p$r) - .(back) * .(p$tpd))
    before <- bquote(.(k) - .(year_ticks))
    earlier <- call("by_leap", before, 1460L, 1464L)
    prev <- bquote(.(k) - .(p$t) - (.(back) - .(p$yday0())) * .(earlier))
    call("case", bquote(.(back) <= .(p$yday0())), same,
         call("when", bquote(.(prev) >= .(min_ticks)), prev))
  })
}

min_ticks <- as.integer(min_kronel)

# A date plus a duration, NULL outside the range of dates. The bounds are
# compared with the duration, never with the sum, which is formed only
# where it is in range and so never overflows a 32-bit integer.
sql_add <- function(k, s) {
  if (identical(k, NA_integer_) || identical(s, NA_integer_)) {
    return(NA_integer_)
  }
  fits <- bquote(.(s) >= .(min_ticks) - .(k) &
                   .(s) <= .(as.integer(max_kronel)) - .(k))
  call("when", fits, bquote(.(k) + .(s)))
}

# ---- As R calls for dbplyr

# The tree as a call that dbplyr translates for any backend: exact
# quotients, CASE through case_when(), and an integer result.
dbplyr_expr <- function(tree) {
  bquote(as.integer(.(as_dbplyr(tree))))
}

as_dbplyr <- function(node) {
  if (!is.call(node)) {
    return(node)
  }
  args <- lapply(as.list(node)[-1L], as_dbplyr)
  op <- as.character(node[[1L]])
  switch(
    op,
    idiv = {
      a <- if (identical(args[[3L]], 0L)) args[[1L]] else
        call("-", args[[1L]], args[[3L]])
      call("/", parenthesised(a), args[[2L]])
    },
    by_leap = call("case_when",
                   call("~", as_dbplyr(leap_condition(args[[1L]])), args[[2L]]),
                   call("~", TRUE, args[[3L]])),
    when = call("case_when", call("~", args[[1L]], args[[2L]])),
    case = call("case_when", call("~", args[[1L]], args[[2L]]),
                call("~", TRUE, args[[3L]])),
    {
      # dbplyr writes operators as they are nested, without parentheses:
      # operands that are operations get their own.
      if (length(args) == 2L && op %in% sql_infix) {
        args <- lapply(args, parenthesised)
      }
      as.call(c(node[[1L]], args))
    }
  )
}

sql_infix <- c("+", "-", "*", "/", "%%", "<", "<=", ">=", "&", "|")

parenthesised <- function(x) {
  if (is.call(x) && as.character(x[[1L]]) %in% c(sql_infix, "!")) {
    call("(", x)
  } else {
    x
  }
}

# ---- As SQL text

# The words of each engine, by dialect: its remainder and integer division
# (NA where it has none that gives an integer), its integer type, and how
# it makes a date and a timestamp from days and minutes since 1970-01-01
# ("%s" is the number).
sql_words <- list(
  mod = c(postgres = "%", duckdb = "%", sqlite = "%", spark = "%",
          snowflake = "%", bigquery = "MOD"),
  div = c(postgres = "/", duckdb = "//", sqlite = "/", spark = "div",
          snowflake = NA, bigquery = "DIV"),
  int = c(postgres = "INTEGER", duckdb = "INTEGER", sqlite = "INTEGER",
          spark = "INT", snowflake = "INTEGER", bigquery = "INT64"),
  date = c(
    postgres = "DATE '1970-01-01' + %s",
    duckdb = "DATE '1970-01-01' + CAST(%s AS INTEGER)",
    sqlite = "date(%s * 86400, 'unixepoch')",
    spark = "date_add(DATE '1970-01-01', CAST(%s AS INT))",
    snowflake = "DATEADD(day, %s, '1970-01-01'::DATE)",
    bigquery = "DATE_ADD(DATE '1970-01-01', INTERVAL %s DAY)"
  ),
  timestamp = c(
    postgres = "TIMESTAMP '1970-01-01 00:00:00' + (%s) * INTERVAL '1 minute'",
    duckdb = "make_timestamp(CAST(%s AS BIGINT) * 60000000)",
    sqlite = "datetime(%s * 60, 'unixepoch')",
    spark = "timestamp_seconds(CAST(%s AS BIGINT) * 60)",
    snowflake = "TO_TIMESTAMP_NTZ((%s) * 60)",
    bigquery = "DATETIME(TIMESTAMP_SECONDS((%s) * 60))"
  )
)

dialect_words <- function(dialect) {
  lapply(sql_words, `[[`, dialect)
}

# The tree as SQL text for `dialect`. Symbols are written as their names
# (the arguments of a function), or as `columns` gives them, quoted.
render_sql <- function(node, dialect, columns = NULL) {
  words <- dialect_words(dialect)
  go <- function(node) {
    if (is.name(node)) {
      name <- as.character(node)
      return(if (is.null(columns)) name else columns[[name]])
    }
    if (!is.call(node)) {
      if (is.logical(node)) return(if (node) "TRUE" else "FALSE")
      return(if (is.na(node)) "NULL" else format(node, scientific = FALSE))
    }
    op <- as.character(node[[1L]])
    a <- as.list(node)[-1L]
    wrap <- function(x) {
      text <- go(x)
      if (is.call(x) && as.character(x[[1L]]) %in% c(sql_infix, "!", "idiv")) {
        paste0("(", text, ")")
      } else {
        text
      }
    }
    binary <- function(sym) paste(wrap(a[[1L]]), sym, wrap(a[[2L]]))
    switch(
      op,
      "(" = paste0("(", go(a[[1L]]), ")"),
      "+" = , "-" = , "*" = , "<" = , "<=" = , ">=" = binary(op),
      "&" = binary("AND"),
      "|" = binary("OR"),
      "!" = paste("NOT", wrap(a[[1L]])),
      "%%" = if (words$mod == "MOD") {
        paste0("MOD(", go(a[[1L]]), ", ", go(a[[2L]]), ")")
      } else {
        binary("%")
      },
      idiv = {
        if (is.na(words$div)) {
          r <- if (identical(a[[3L]], 0L)) a[[1L]] else call("-", a[[1L]], a[[3L]])
          paste0("(", go(r), ") / ", go(a[[2L]]))
        } else if (words$div == "DIV") {
          paste0("DIV(", go(a[[1L]]), ", ", go(a[[2L]]), ")")
        } else {
          binary(words$div)
        }
      },
      by_leap = paste0("CASE WHEN ", go(leap_condition(a[[1L]])), " THEN ",
                       go(a[[2L]]), " ELSE ", go(a[[3L]]), " END"),
      when = paste0("CASE WHEN ", go(a[[1L]]), " THEN ", go(a[[2L]]), " END"),
      case = paste0("CASE WHEN ", go(a[[1L]]), " THEN ", go(a[[2L]]),
                    " ELSE ", go(a[[3L]]), " END"),
      abort("Internal error: no SQL for `", op, "`.")
    )
  }
  go(node)
}
