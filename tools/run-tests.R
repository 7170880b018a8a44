# Runs the test suite against the installed package and ends with the line
# "N passed, N failed"; exits non-zero when anything fails.
library(testthat)
# Every failure is counted, not only the first few.
testthat::set_max_fails(Inf)
library(kronel)
# A developer's run: snapshot tests run here, and skip only on CRAN.
Sys.setenv(NOT_CRAN = "true")
results <- as.data.frame(test_dir(
  "tests/testthat",
  package = "kronel",
  load_package = "installed",
  reporter = ProgressReporter$new(show_praise = FALSE),
  stop_on_failure = FALSE
))
passed <- sum(results$passed)
failed <- sum(results$failed) + sum(results$error)
skipped <- sum(results$skipped)
cat(sprintf("%d passed, %d failed, %d skipped\n", passed, failed, skipped))
quit(status = if (failed > 0) 1 else 0)
