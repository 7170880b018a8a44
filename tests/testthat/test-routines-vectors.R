# What every vector routine shares: lengths recycle by one rule, the entry
# frame checks types and flags, an error leaves nothing behind, arguments and
# results are left unshared, and a long call can be interrupted without
# leaving anything behind. The date constructor serves as the example.

recycling_first <- "If one of `year`, `month`, `day` and `day_fraction` has a non-zero length then all must."
recycling_multiple <- "Lengths of `year`, `month`, `day` and `day_fraction` must be multiples of each other."

test_that("lengths recycle by the shared rule", {
  filled <- function(len, from) rep_len(from, len)
  years <- 2001:2012
  months <- 1:12
  days <- 1:28
  fractions <- c(0, 0.25, 0.5, 0.75)
  cases <- list(
    list(c(0, 0, 0, 0), integer(0)),
    list(c(0, 0, 0, 1), integer(0)),
    list(c(0, 0, 0, 2), recycling_first),
    list(c(1, 0, 1, 1), recycling_first),
    list(c(3, 3, 3, 0), recycling_first),
    list(c(2, 4, 4, 3), recycling_multiple),
    list(c(2, 3, 6, 1), 6),
    list(c(1, 1, 1, 4), 4),
    list(c(4, 2, 1, 4), 4),
    list(c(5, 5, 5, 1), 5)
  )
  for (case in cases) {
    len <- case[[1]]
    y <- filled(len[1], years)
    m <- filled(len[2], months)
    d <- filled(len[3], days)
    x <- filled(len[4], fractions)
    expected <- case[[2]]
    if (is.character(expected)) {
      expect_error(ymdf(y, m, d, x, TRUE), expected, fixed = TRUE)
      expect_error(ymdf(y, m, d, x, FALSE), expected, fixed = TRUE)
    } else if (length(expected) == 0) {
      expect_identical(ymdf(y, m, d, x, TRUE), integer(0))
    } else {
      i <- seq_len(expected) - 1
      want <- ymdf(y[i %% len[1] + 1], m[i %% len[2] + 1], d[i %% len[3] + 1],
                   x[i %% len[4] + 1], TRUE)
      expect_identical(ymdf(y, m, d, x, TRUE), want)
    }
  }
  # Length checks look only at lengths, even when every element is missing.
  expect_error(ymdf(NA_integer_, integer(0), NA_integer_, NA_real_, FALSE),
               recycling_first, fixed = TRUE)
})

test_that("long, ALTREP and attributed inputs behave like plain vectors", {
  n <- 100000L
  set.seed(7)
  y <- 1000L + (seq_len(n) %% 2000L)
  m <- sample(1:12, n, replace = TRUE)
  d <- sample(1:28, n, replace = TRUE)
  x <- runif(n)
  plain <- ymdf(y, m, d, x, TRUE)
  expect_length(plain, n)
  expect_false(anyNA(plain))
  # `y` is an ALTREP compact sequence; the materialised copy gives the same.
  expect_identical(ymdf(1000:2999, 1L, 1L, 0, TRUE), ymdf(c(1000:2999) + 0L, rep(1L, 2000), rep(1L, 2000), 0, TRUE))
  seq_years <- 1000:2999
  expect_identical(ymdf(seq_years, rep(6L, 2000), rep(15L, 2000), rep(0.5, 2000), TRUE),
                   ymdf(as.integer(as.character(seq_years)), rep(6L, 2000), rep(15L, 2000), rep(0.5, 2000), TRUE))
  # A wrapper (what stripping a class gives) lends its payload's memory.
  classed <- structure(y + 0L, class = "whatever")
  expect_identical(ymdf(unclass(classed), m, d, x, TRUE), plain)
  expect_identical(ymdf(y, unclass(structure(m, class = "c")), d, x, TRUE), plain)
  # Attributes of the arguments are neither read nor copied.
  named <- structure(c(a = 2000L, b = 2001L), class = "whatever")
  expect_identical(ymdf(named, 1L, 1L, 0, TRUE), as.integer(c(2000, 2001) * 534360))
})

test_that("the entry frame refuses wrong types and malformed flags", {
  expect_error(ymdf(2000, 1L, 1L, 0, TRUE), "Invalid input type, expected 'integer' actual 'double'", fixed = TRUE)
  expect_error(ymdf(2000L, 1L, 1L, 0L, TRUE), "Invalid input type, expected 'double' actual 'integer'", fixed = TRUE)
  expect_error(ymdf(NULL, 1L, 1L, 0, TRUE), "Invalid input type, expected 'integer' actual 'NULL'", fixed = TRUE)
  for (flag in list(c(TRUE, TRUE), logical(0), 1L, NULL, "TRUE")) {
    expect_error(ymdf(2000L, 1L, 1L, 0, flag), "Expected single logical value", fixed = TRUE)
  }
  # NA as a flag means FALSE.
  expect_identical(ymdf(2001L, 2L, 29L, 0, NA), NA_integer_)
})

test_that("an error leaves nothing behind", {
  for (i in 1:50) {
    expect_error(ymdf(rep(2001L, 1000), 2L, c(rep(1L, 999), 29L), 0, TRUE), msg_day_high, fixed = TRUE)
    expect_identical(ymdf(2024L, 1L, 1L, 0, TRUE), 1081544640L)
  }
})

ns <- asNamespace("kronel")

# One call of each registered routine over vectors i (integer), d (double),
# l (logical), s (character) and u (a year unit).
calls_of_every_routine <- alist(
  cpp_kronelFromYMDF(i, i, i, d, FALSE),
  cpp_kronelFromRStringAndDayFraction(s, d, FALSE, TRUE),
  cpp_kronelFromRStringOnly(s, FALSE, TRUE),
  cpp_kronelWithNewDayFraction(i, d, FALSE),
  cpp_kronelFromRDateAndFraction(d, d, FALSE),
  cpp_startAnniversaryDayFromYMD(i, i, i, FALSE),
  cpp_kronelFromYMDF_dblYMD(d, d, d, 0.5, FALSE),
  cpp_asSafeIntegers(d),
  cpp_kronelIsNA(i),
  cpp_kronelAnyNA(i),
  cpp_kronelToY(i),
  cpp_kronelToM(i),
  cpp_kronelToD(i),
  cpp_kronelToF(i),
  cpp_kronelToYMDF(i),
  cpp_kronelToStartAnniversaryYMD(i),
  cpp_kronelToRString(i, TRUE),
  cpp_isLeapYear_integer(i),
  cpp_isLeapYear_double(d),
  cpp_isLeapYear_kronel(i),
  cpp_kronelInterval(i, i),
  cpp_kronelIntervalFromLogical(l),
  cpp_kronelIntervalStart(d),
  cpp_kronelIntervalEnd(d),
  cpp_kronelIntervalIsNA(d),
  cpp_kronelIntervalIsProper(d),
  cpp_kronelIntervalIsCollapsed(d),
  cpp_kronelIntervalDuration(d),
  cpp_kronelIntervalIncludes(d, i),
  cpp_kronelIntervalToRString(d, FALSE),
  cpp_kronelIntervalAnyNA(d),
  cpp_kronelIntervalAllProper(d),
  cpp_kronelIntervalAllCollapsed(d),
  cpp_kronelIntervalAnyCollapsed(d),
  cpp_spanelFromRString(s, FALSE, TRUE, u),
  cpp_spanelToRString(i, FALSE, FALSE, u),
  cpp_spanelIsNA(i),
  cpp_spanelAnyNA(i)
)

test_that("no routine leaves its arguments or its result shared: edits copy nothing", {
  skip_if_not(capabilities("profmem"), "R without memory profiling")
  for (cl in calls_of_every_routine) {
    env <- new.env(parent = ns)
    # Fresh vectors, each bound once, so that an edit in place needs no copy.
    local(envir = env, {
      i <- rep(1081544640L, 1000)
      d <- rep(2, 1000)
      l <- rep(TRUE, 1000)
      s <- rep("2024-01-01", 1000)
      u <- paste0("yea", "rs")
    })
    used <- intersect(c("i", "d", "l", "s", "u"), all.names(cl))
    for (v in used) tracemem(env[[v]])
    env$result <- eval(cl, env)
    if (length(env$result) > 1) tracemem(env$result)
    copies <- capture.output(local(envir = env, {
      i[1] <- 6L
      d[1] <- 6
      l[1] <- FALSE
      s[1] <- "x"
      u[1] <- "y"
      names(result) <- NULL
      result[1] <- result[2]
    }))
    for (v in c(used, "result")) untracemem(env[[v]])
    expect_identical(copies, character(), label = deparse(cl))
  }
})

# A compact sequence of every valid kronel: a billion elements, no memory.
every_kronel <- function() 534360000L:1603080000L

# The names of the functions on the stack when a condition is signalled in
# `expr`, and the condition's message.
where_signalled <- function(expr) {
  out <- list(calls = character(), message = NULL)
  handler <- function(c) {
    out$calls <<- vapply(sys.calls(), function(x) deparse(x[[1]])[1], "")
    out$message <<- conditionMessage(c)
  }
  tryCatch(withCallingHandlers(expr, error = handler), error = function(e) NULL)
  out
}

test_that("every kind of element loop stops at a time limit, leaving nothing behind", {
  on.exit(setTimeLimit(), add = TRUE)
  n <- 2^21 + 2
  long_int <- rep(1081544640L, n)
  loops <- list(
    cpp_kronelAnyNA = list(every_kronel()),                 # search
    cpp_kronelToF = list(long_int),                         # one result
    cpp_kronelToYMDF = list(long_int),                      # four results
    cpp_kronelToRString = list(long_int, TRUE),             # strings
    cpp_kronelFromRStringOnly = list(rep("2024-01-01.5", n), FALSE, TRUE),
    cpp_kronelIntervalIncludes = list(c(1.5, 2.5), long_int)  # recycling
  )
  for (name in names(loops)) {
    call <- as.call(c(as.name(name), loops[[name]]))
    gc()
    before <- gc()["Vcells", "used"]
    # The limit passes at once; R itself looks at it now and then between
    # two evaluations, so the check may fall before the call: then again.
    for (try in 1:3) {
      hit <- where_signalled({
        setTimeLimit(elapsed = 1e-6, transient = TRUE)
        eval(call, ns)
      })
      setTimeLimit()
      if (name %in% hit$calls) break
    }
    expect_match(hit$message, "time limit", label = name)
    # Raised inside the routine, not after it returned.
    expect_true(name %in% hit$calls, label = name)
    # The half-made result is garbage: nothing holds on to it.
    gc()
    expect_lt(gc()["Vcells", "used"] - before, 2^20)
    # And the session carries on.
    expect_identical(kronel:::cpp_kronelToY(c(534360000L, NA)), c(1000L, NA))
  }
})

test_that("Ctrl-C interrupts a long call, and the session carries on", {
  skip_on_os("windows")
  dir <- tempfile("interrupt")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  script <- file.path(dir, "child.R")
  writeLines(c(
    sprintf(".libPaths(%s)", paste(deparse(.libPaths()), collapse = "")),
    sprintf("dir <- %s", paste(deparse(dir), collapse = "")),
    "loadNamespace('kronel')",
    "where <- character()",
    "res <- tryCatch(withCallingHandlers({",
    "  writeLines(as.character(Sys.getpid()), file.path(dir, 'pid'))",
    "  kronel:::cpp_kronelAnyNA(534360000L:1603080000L)",
    "  kronel:::cpp_kronelAnyNA(534360000L:1603080000L)",
    "  'completed'",
    "}, interrupt = function(c) {",
    "  where <<- vapply(sys.calls(), function(x) deparse(x[[1]])[1], '')",
    "}), interrupt = function(e) 'interrupted')",
    "usable <- identical(kronel:::cpp_kronelToY(534360000L), 1000L)",
    "writeLines(c(res, usable, where), file.path(dir, 'done.tmp'))",
    "file.rename(file.path(dir, 'done.tmp'), file.path(dir, 'done'))"
  ), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  system2(rscript, c("--vanilla", shQuote(script)), wait = FALSE,
          stdout = FALSE, stderr = FALSE)
  wait_for <- function(file) {
    for (k in 1:600) {
      if (file.exists(file)) return(TRUE)
      Sys.sleep(0.1)
    }
    FALSE
  }
  expect_true(wait_for(file.path(dir, "pid")))
  pid <- as.integer(readLines(file.path(dir, "pid")))
  Sys.sleep(0.3)  # well inside the first of the two scans
  tools::pskill(pid, tools::SIGINT)
  expect_true(wait_for(file.path(dir, "done")))
  done <- readLines(file.path(dir, "done"))
  expect_identical(done[1:2], c("interrupted", "TRUE"))
  # Felt inside the routine, not once it had returned.
  expect_true("kronel:::cpp_kronelAnyNA" %in% done[-(1:2)], label = paste(done, collapse = " "))
})

test_that("loops over several strides give what one stride gives", {
  # Periodic inputs longer than two strides of 2^20 elements: the result is
  # the short result repeated, across every stride boundary.
  N <- 35 * 65536 + 35  # a multiple of 5 and of 7, beyond 2^21
  k7 <- c(534360000L, 1081544640L + 731L, NA, 0L, 1603080000L, 1099999999L, 534360001L)
  # (identical() rather than expect_identical(): a failure's report would
  # compare millions of elements one by one.)
  expect_true(identical(kronel:::cpp_kronelToYMDF(rep_len(k7, N)),
                   lapply(kronel:::cpp_kronelToYMDF(k7), rep_len, N)))
  expect_true(identical(kronel:::cpp_kronelToRString(rep_len(k7, N), TRUE),
                        rep_len(kronel:::cpp_kronelToRString(k7, TRUE), N)))
  texts <- c("2024-02-29.5", "x", NA)
  expect_true(identical(kronel:::cpp_kronelFromRStringOnly(rep_len(texts, N), FALSE, TRUE),
                        rep_len(kronel:::cpp_kronelFromRStringOnly(texts, FALSE, TRUE), N)))
  # Recycling: each argument keeps its own position across strides.
  y7 <- c(1999L, 2000L, 2024L, NA, 3000L, 1000L, 2023L)
  m5 <- c(2L, 12L, 1L, 13L, 2L)
  expect_true(identical(ymdf(rep_len(y7, N), m5, 28L, 0.5, FALSE),
                        rep_len(ymdf(rep_len(y7, 35), rep_len(m5, 35), 28L, 0.5, FALSE), N)))
  # Searches look past the first stride, and stop at the first hit.
  valid <- rep(1081544640L, N)
  expect_false(kronel:::cpp_kronelAnyNA(valid))
  for (at in c(2^20, 2^20 + 1, N)) {
    x <- valid
    x[at] <- NA
    expect_true(kronel:::cpp_kronelAnyNA(x))
  }
})
