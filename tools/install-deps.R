# Installs the R packages that DESCRIPTION names (Depends, Imports,
# LinkingTo, Suggests), at the versions it asks for, and only those that are
# missing or older than asked. DESCRIPTION is the one list: nothing here
# names a package or a version of its own.
#
#   Rscript tools/install-deps.R             what DESCRIPTION names
#   Rscript tools/install-deps.R roxygen2    ... and the packages named
#   Rscript tools/install-deps.R --newest=DIR
#       the newest CRAN version of each package DESCRIPTION names and of
#       everything they need in turn, into the library DIR (see below)
#   Rscript tools/install-deps.R --versions  "pkg=version" of each package
#       DESCRIPTION names, as the libraries R sees now hold them
#
# Suggests are installed too: the tests skip the comparisons with peers
# (lubridate, clock, ivs, ...) when a peer is missing, and the vignettes need
# knitr and rmarkdown, so a set-up that leaves them out would test less.
# Where the machine is Debian and we are root, a Debian r-cran-* package is
# taken when its version is new enough (seconds instead of minutes of
# compiling); whatever is still missing or too old comes from the configured
# CRAN repository, with whatever it needs in turn.

# "pkg (>= 1.2.3)" entries of a DESCRIPTION field, as a named vector of
# minimum versions ("0.0" where none is asked).
parse_deps <- function(field) {
  if (is.na(field) || !nzchar(trimws(field))) return(character())
  items <- trimws(strsplit(gsub("\\s+", " ", field), ",")[[1]])
  items <- items[nzchar(items)]
  name <- trimws(sub("\\(.*$", "", items))
  min <- ifelse(grepl(">=", items),
                trimws(sub(".*>=\\s*([^)]+)\\).*", "\\1", items)), "0.0")
  stats::setNames(min, name)
}

# The highest minimum asked for each package.
merge_mins <- function(x) {
  out <- character()
  for (name in unique(names(x))) {
    versions <- x[names(x) == name]
    out[[name]] <- as.character(max(package_version(versions)))
  }
  out
}

args <- commandArgs(trailingOnly = TRUE)
newest_lib <- sub("^--newest=", "", grep("^--newest=", args, value = TRUE))
list_versions <- "--versions" %in% args
args <- args[!grepl("^--", args)]

desc <- read.dcf("DESCRIPTION")
field <- function(name) {
  if (name %in% colnames(desc)) desc[1, name] else NA_character_
}
needed <- unlist(lapply(c("Depends", "Imports", "LinkingTo", "Suggests"),
                        function(f) parse_deps(field(f))))
needed <- c(needed, stats::setNames(rep("0.0", length(args)), args))
base_pkgs <- c("R", rownames(utils::installed.packages(priority = "base")))
needed <- merge_mins(needed[!names(needed) %in% base_pkgs])

installed_version <- function(pkg) {
  suppressWarnings(tryCatch(
    as.character(utils::packageVersion(pkg)),
    error = function(e) NA_character_
  ))
}

satisfied <- function(pkg, min) {
  v <- installed_version(pkg)
  !is.na(v) && package_version(v) >= package_version(min)
}

unsatisfied <- function(wanted) {
  names(wanted)[!mapply(satisfied, names(wanted), wanted)]
}

# Tools outside R: pandoc renders the vignettes, and qpdf lets
# `R CMD check --as-cran` check the size of the documents they make.
missing_tools <- function() {
  tools <- c("pandoc", "qpdf")
  tools[!nzchar(Sys.which(tools))]
}

apt_env <- "DEBIAN_FRONTEND=noninteractive"
apt_get <- function(...) {
  system2("apt-get", c(...), env = apt_env, stdout = FALSE, stderr = FALSE)
}

# The upstream version of Debian's candidate for a package, or NA. Debian
# writes "1.9.2+dfsg-1" or "1:2.0-3": the epoch, the repacking suffix and
# the Debian revision go.
debian_version <- function(deb) {
  out <- suppressWarnings(system2("apt-cache", c("show", "--no-all-versions", deb),
                                  stdout = TRUE, stderr = FALSE))
  line <- grep("^Version: ", out, value = TRUE)
  if (length(line) == 0L) return(NA_character_)
  v <- sub("^Version: ", "", line[1])
  v <- sub("^[0-9]+:", "", v)
  v <- sub("-[^-]*$", "", v)
  sub("[+~].*$", "", v)
}

debian_satisfies <- function(deb, min) {
  v <- debian_version(deb)
  !is.na(v) && !is.na(package_version(v, strict = FALSE)) &&
    package_version(v) >= package_version(min)
}

apt_first <- function(wanted) {
  if (Sys.info()[["user"]] != "root" || !nzchar(Sys.which("apt-get"))) {
    return(invisible())
  }
  debs <- paste0("r-cran-", tolower(names(wanted)), recycle0 = TRUE)
  if (length(debs) > 0L || length(missing_tools()) > 0L) {
    # Package lists may be missing or stale on a fresh machine.
    apt_get("update", "-q")
  }
  ok <- mapply(debian_satisfies, debs, wanted)
  debs <- c(debs[ok], missing_tools())
  if (length(debs) == 0L) return(invisible())
  message("Installing from Debian: ", paste(debs, collapse = " "))
  if (apt_get("install", "-y", "-q", "--no-install-recommends", debs) != 0) {
    # One unknown or broken package must not hold back the others.
    for (d in debs) apt_get("install", "-y", "-q", "--no-install-recommends", d)
  }
  invisible()
}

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
    if (pkg %in% base_pkgs || satisfied(pkg, min) || pkg %in% plan) next
    if (!pkg %in% rownames(db)) stop("CRAN has no package ", pkg)
    if (package_version(db[pkg, "Version"]) < package_version(min)) {
      stop("CRAN has ", pkg, " ", db[pkg, "Version"], ", older than ", min)
    }
    plan <- c(plan, pkg)
    fields <- db[pkg, c("Depends", "Imports", "LinkingTo")]
    deps <- unlist(lapply(unname(fields), parse_deps))
    deps <- deps[!names(deps) %in% base_pkgs]
    queue <- merge_mins(c(queue, deps))
  }
  plan
}

if (list_versions) {
  versions <- vapply(names(needed), installed_version, "")
  writeLines(paste0(names(needed), "=", ifelse(is.na(versions), "none", versions)))
  quit(save = "no")
}

# The newest end of what DESCRIPTION accepts: every package it names and
# everything they need (Depends, Imports, LinkingTo, all the way down) at
# CRAN's newest version, in a library of its own. R's base and recommended
# packages stay the ones R came with: CRAN's newest recommended packages
# may ask for a newer R (Matrix and MASS do), and they are part of the R
# users have. Packages already in that library at the newest version are
# kept, so a second run installs only what CRAN has updated. Nothing is
# taken from Debian, and packages in other libraries count for nothing.
install_newest <- function(lib, wanted) {
  dir.create(lib, recursive = TRUE, showWarnings = FALSE)
  .libPaths(c(lib, .libPaths()))
  kept <- rownames(utils::installed.packages(
    lib.loc = .Library, priority = c("base", "recommended")))
  db <- utils::available.packages()
  closure <- tools::package_dependencies(
    wanted, db = db, which = c("Depends", "Imports", "LinkingTo"),
    recursive = TRUE)
  plan <- unique(c(wanted, unlist(closure, use.names = FALSE)))
  with_r <- intersect(plan, kept)
  plan <- setdiff(plan, c("R", kept))
  # What CRAN has only for a newer R is dropped from `db` by
  # available.packages(); say so rather than fail on a missing name.
  too_new <- setdiff(plan, rownames(db))
  if (length(too_new) > 0L) {
    all_db <- utils::available.packages(filters = list())
    for (pkg in too_new) {
      message("Cannot take ", pkg, ": ", if (pkg %in% rownames(all_db)) {
        paste0("CRAN's ", all_db[pkg, "Version"], " needs ",
               all_db[pkg, "Depends"])
      } else "CRAN has no such package")
    }
    stop("The newest versions cannot all be installed on R ",
         getRversion(), ".")
  }
  have <- utils::installed.packages(lib.loc = lib)
  current <- plan[plan %in% rownames(have)]
  current <- current[have[current, "Version"] == db[current, "Version"]]
  todo <- setdiff(plan, current)
  if (length(todo) > 0L) {
    # fs (which testthat needs) links the system's libuv, which a fresh
    # machine lacks, unless told to build the copy it bundles.
    if (!nzchar(Sys.getenv("USE_BUNDLED_LIBUV"))) {
      Sys.setenv(USE_BUNDLED_LIBUV = "1")
    }
    message("Installing the newest from CRAN into ", lib, ": ",
            paste(todo, collapse = ", "))
    utils::install.packages(todo, lib = lib, quiet = TRUE,
                            dependencies = FALSE, Ncpus = 2L)
  }
  have <- utils::installed.packages(lib.loc = lib)
  ok <- plan %in% rownames(have)
  ok[ok] <- have[plan[ok], "Version"] == db[plan[ok], "Version"]
  failed <- plan[!ok]
  if (length(failed) > 0L) {
    stop("Could not install the newest: ", paste(failed, collapse = ", "))
  }
  # Base packages are R's alone; CRAN lists only the recommended ones.
  for (pkg in intersect(with_r, rownames(db))) {
    if (package_version(db[pkg, "Version"]) > utils::packageVersion(pkg, .Library)) {
      message("Kept with R: ", pkg, " ", utils::packageVersion(pkg, .Library),
              " (CRAN has ", db[pkg, "Version"], ")")
    }
  }
}

if (length(newest_lib) == 1L) {
  install_newest(newest_lib, names(needed))
  quit(save = "no")
}

missing <- unsatisfied(needed)
if (length(missing) > 0L || length(missing_tools()) > 0L) {
  apt_first(needed[missing])
  missing <- unsatisfied(needed)
}
if (length(missing) > 0L) {
  db <- utils::available.packages()
  plan <- cran_plan(needed[missing], db)
  message("Installing from CRAN: ", paste(plan, collapse = ", "))
  utils::install.packages(plan, quiet = TRUE, dependencies = FALSE,
                          Ncpus = 2L)
}
still <- unsatisfied(needed)
if (length(still) > 0L) {
  stop("Could not install: ", paste(still, collapse = ", "))
}
