# What every vector routine shares: it leaves its arguments as it found them,
# and a long call can be interrupted without leaving anything behind.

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

test_that("the table above calls every registered routine", {
  registered <- sub("^_kronel_", "", names(getDLLRegisteredRoutines("kronel")$.Call))
  called <- vapply(calls_of_every_routine, function(cl) as.character(cl[[1]]), "")
  expect_setequal(called, registered)
})

test_that("no routine leaves its arguments shared: the next edit copies nothing", {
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
    eval(cl, env)
    copies <- capture.output(local(envir = env, {
      i[1] <- 6L
      d[1] <- 6
      l[1] <- FALSE
      s[1] <- "x"
      u[1] <- "y"
    }))
    for (v in used) untracemem(env[[v]])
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
