# Installs the R packages that building, testing and documenting need, and
# only those that are missing.
needed <- c("cpp11", "vctrs", "testthat", "pillar", "tibble")
# Extra packages named on the command line, such as roxygen2 for `make document`.
needed <- c(needed, commandArgs(trailingOnly = TRUE))
missing <- needed[!vapply(needed, requireNamespace, logical(1), quietly = TRUE)]
if (length(missing) > 0) {
  message("Installing: ", paste(missing, collapse = ", "))
  install.packages(missing, quiet = TRUE)
}
still <- needed[!vapply(needed, requireNamespace, logical(1), quietly = TRUE)]
if (length(still) > 0) stop("Could not install: ", paste(still, collapse = ", "))
