# Names kronel shares with other packages: both load orders work for both
# packages' classes.

test_that("every name kronel shares with a peer package is a shared generic", {
  shared <- kronel:::shared_generics
  exports <- getNamespaceExports("kronel")
  for (peer in c("clock", "lubridate", "data.table", "ivs")) {
    path <- system.file(package = peer)
    if (!nzchar(path)) next
    # Read from its NAMESPACE file: loading some peers has side effects.
    ns <- parseNamespaceFile(basename(path), dirname(path))
    patterns <- vapply(exports, function(name) any(vapply(ns$exportPatterns, grepl, NA, name)), NA)
    clash <- union(intersect(exports, ns$exports), exports[patterns])
    expect_identical(setdiff(clash, names(shared)[shared == peer]), character(), label = peer)
  }
  for (generic in names(shared)) {
    expect_true(is.function(getExportedValue("kronel", generic)))
  }
})

# Runs `code` in a fresh R process with this library path and returns what
# it prints after "result:".
run_fresh <- function(code) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(code, script)
  libs <- paste(unique(c(dirname(find.package("kronel")), .libPaths())),
                collapse = .Platform$path.sep)
  out <- suppressWarnings(system2(
    file.path(R.home("bin"), "Rscript"), shQuote(script),
    stdout = TRUE, stderr = TRUE, env = paste0("R_LIBS=", shQuote(libs))
  ))
  line <- grep("^result:", out, value = TRUE)
  if (length(line) != 1L) {
    return(paste(out, collapse = "\n"))
  }
  sub("^result:", "", line)
}

test_that("the shared generics work in both load orders", {
  skip_if_not_installed("clock")
  checks <- c(
    "k <- kronel::as_kronel('2024-03-01.25')",
    "d <- as.Date('2023-07-15')",
    "ymd <- clock::year_month_day(2022, 11, 5)",
    "f <- list(get_year, get_month, get_day)",
    "v <- unlist(lapply(f, function(g) c(g(k), g(d), g(ymd))))",
    "q <- c(get_quarter(k), get_quarter(clock::year_quarter_day(2022, 4, 5)))",
    "cat('result:', v, q, '\\n')"
  )
  expected <- " 2024 2023 2022 3 7 11 1 15 5 1 4 "
  for (order in list(c("kronel", "clock"), c("clock", "kronel"))) {
    attach <- sprintf("suppressPackageStartupMessages(library(%s))", order)
    expect_identical(run_fresh(c(attach, checks)), expected,
                     label = paste(order, collapse = " then "))
  }
  # What neither package takes gets kronel's message, clock loaded or not;
  # without clock, other classes are refused too.
  refused <- "e <- tryCatch(get_day(%s), error = conditionMessage)"
  expect_identical(
    run_fresh(c("library(clock)", "library(kronel)", sprintf(refused, "'2023-07-15'"),
                "cat('result:', e, '\\n')")),
    " `x` must be a kronel vector. "
  )
  expect_identical(
    run_fresh(c("library(kronel)", sprintf(refused, "as.Date('2023-07-15')"),
                "cat('result:', isNamespaceLoaded('clock'), e, '\\n')")),
    " FALSE `x` must be a kronel vector. "
  )
})

# The documented way to JSON and back: format() and the readers, exact.

test_that("text columns go through JSON and read back to the same values", {
  skip_if_not_installed("jsonlite")
  set.seed(7)
  n <- 300
  k <- as_kronel("1000-01-01") + spanel(runif(n, 0, 1999.99))
  k[3] <- NA
  df <- data.frame(
    when = k,
    took = spanel(runif(n, -1999, 1999)),
    span = kronel_interval(k, k + spanel(runif(n, 0, 0.01)))
  )
  as_text <- df
  as_text[] <- lapply(df, format)
  back <- jsonlite::fromJSON(jsonlite::toJSON(as_text))
  expect_identical(as_kronel(back$when), df$when)
  expect_identical(as_spanel(back$took), df$took)
  expect_identical(as_kronel_interval(back$span), df$span)
})
