# Installs the R packages that building, testing, checking and documenting
# need, and only those that are missing or older than required.
#
#   Rscript tools/install-deps.R            packages the build and tests need
#   Rscript tools/install-deps.R roxygen2   ... and the packages named
#
# The peers the tests compare with (lubridate, clock, ivs, data.table,
# dplyr, ggplot2) and the vignette tools (knitr, rmarkdown, pandoc) are
# Suggests: the tests skip without them, but CI installs them so that the
# comparisons run. Where the machine is Debian and we are root, the binary
# r-cran-* packages come first (seconds instead of minutes of compiling);
# whatever is still missing or too old comes from the configured CRAN
# repository, together with whatever it needs in turn.

needed <- c(
  cpp11 = "0.4.0", vctrs = "0.6.0", rlang = "1.1.0", testthat = "3.0.0",
  pillar = "1.9.0", tibble = "3.2.0",
  lubridate = "1.9.0", clock = "0.6.0", ivs = "0.2.0",
  data.table = "1.14.0", dplyr = "1.1.0", ggplot2 = "3.5.0",
  scales = "1.3.0", knitr = "1.40", rmarkdown = "2.20"
)
extra <- commandArgs(trailingOnly = TRUE)
needed <- c(needed, stats::setNames(rep("0.0", length(extra)), extra))

installed_version <- function(pkg) {
  v <- suppressWarnings(tryCatch(
    as.character(utils::packageVersion(pkg)),
    error = function(e) NA_character_
  ))
  v
}

satisfied <- function(pkg, min) {
  v <- installed_version(pkg)
  !is.na(v) && package_version(v) >= package_version(min)
}

# Tools outside R: pandoc renders the vignettes, and qpdf lets
# `R CMD check --as-cran` check the size of the documents they make.
missing_tools <- function() {
  tools <- c("pandoc", "qpdf")
  tools[!nzchar(Sys.which(tools))]
}

apt_first <- function(pkgs) {
  if (Sys.info()[["user"]] != "root" || !nzchar(Sys.which("apt-get"))) {
    return(invisible())
  }
  debs <- c(paste0("r-cran-", tolower(pkgs), recycle0 = TRUE), missing_tools())
  if (length(debs) == 0L) return(invisible())
  message("Installing from Debian where it has them: ",
          paste(debs, collapse = " "))
  env <- "DEBIAN_FRONTEND=noninteractive"
  status <- system2("apt-get", c("install", "-y", "-q", "--no-install-recommends", debs),
                    env = env, stdout = FALSE, stderr = FALSE)
  if (status != 0) {
    # Package lists may be stale on a fresh machine, or one name unknown:
    # refresh once, then take each package on its own.
    system2("apt-get", c("update", "-q"), env = env, stdout = FALSE, stderr = FALSE)
    for (d in debs) {
      system2("apt-get", c("install", "-y", "-q", "--no-install-recommends", d),
              env = env, stdout = FALSE, stderr = FALSE)
    }
  }
  invisible()
}

base_pkgs <- rownames(utils::installed.packages(priority = "base"))

# Every package to fetch from CRAN: the wanted ones that are missing or too
# old, and, for each of those, the dependencies that are missing or older
# than it requires.
cran_plan <- function(wanted, db) {
  plan <- character()
  queue <- wanted
  while (length(queue) > 0L) {
    pkg <- names(queue)[1]
    min <- queue[[1]]
    queue <- queue[-1]
    if (pkg %in% base_pkgs || satisfied(pkg, min)) next
    if (pkg %in% plan) next
    if (!pkg %in% rownames(db)) stop("CRAN has no package ", pkg)
    plan <- c(plan, pkg)
    fields <- db[pkg, c("Depends", "Imports", "LinkingTo")]
    deps <- unlist(strsplit(paste(fields[!is.na(fields)], collapse = ","), ","))
    deps <- trimws(gsub("\n", " ", deps))
    deps <- deps[nzchar(deps)]
    for (d in deps) {
      name <- sub("\\s*\\(.*$", "", d)
      if (name == "R") next
      min_d <- if (grepl(">", d)) trimws(sub(".*>=?\\s*([^)]+)\\).*", "\\1", d)) else "0.0"
      # One entry per package, asking for the highest version any asks.
      if (!is.null(queue[name][[1]]) && !is.na(queue[name]) &&
          package_version(queue[[name]]) >= package_version(min_d)) next
      queue[[name]] <- min_d
    }
  }
  plan
}

missing <- names(needed)[!mapply(satisfied, names(needed), needed)]
if (length(missing) > 0L || length(missing_tools()) > 0L) {
  apt_first(missing)
  missing <- names(needed)[!mapply(satisfied, names(needed), needed)]
}
if (length(missing) > 0L) {
  db <- utils::available.packages()
  plan <- cran_plan(needed[missing], db)
  message("Installing from CRAN: ", paste(plan, collapse = ", "))
  utils::install.packages(plan, quiet = TRUE, dependencies = FALSE,
                          Ncpus = max(1L, parallel::detectCores()))
}
still <- names(needed)[!mapply(satisfied, names(needed), needed)]
if (length(still) > 0L) {
  stop("Could not install: ", paste(still, collapse = ", "))
}
