# Calls every registered routine on small inputs that take each success and
# error path, first normally and then under gctorture(TRUE), which collects
# garbage at every allocation, and compares the two results. An object that
# the library forgets to protect is then collected while still in use, which
# shows as a crash or as a different result. Run with `make gctorture`.
#
# Every registered routine must have cases here; the run fails otherwise.
# With the argument --list it only prints what each case gives, without
# gctorture, to check that the cases take the paths they are meant to.
library(kronel)
# --only=REGEX keeps the routines whose names match.
args <- commandArgs(trailingOnly = TRUE)
list_only <- "--list" %in% args
only <- sub("^--only=", "", grep("^--only=", args, value = TRUE))

routines <- sub("^_kronel_", "", names(getDLLRegisteredRoutines("kronel")$.Call))

na_int <- NA_integer_
k2024 <- 1081544640L               # 2024-01-01.0
kmin <- 534360000L
kmax <- 1603080000L
latin1 <- iconv("2024-01-0\u00e9", "UTF-8", "latin1")   # translated to UTF-8
bytes <- "2024-01-01\xff"
Encoding(bytes) <- "bytes"                             # cannot be translated
unit_latin1 <- iconv("ann\u00e9es", "UTF-8", "latin1")
text_latin1 <- iconv("1 ann\u00e9es", "UTF-8", "latin1")
dates <- c("2024-01-01", NA, "2024-01-01.5", "", "2024-13-01", "2024-02-30",
           "20x4-01-01", "2024-01-01.", "3000-01-01", "0999-12-31", latin1)
interval <- function(s, e) {
  # Packs two kronels the way the library does, for inputs made without it.
  kronel:::cpp_kronelInterval(as.integer(s), as.integer(e))
}
intervals <- function() {
  c(interval(c(k2024, kmin, 1069254360L, 1068720000L, na_int),
             c(k2024 + 534360L, kmax, 1068720000L, 1068720000L, na_int)),
    0, 1.5, Inf, NaN, NA)
}

# R frees a collected vector by returning its node to the pool of its size
# class, where only a later allocation of the same class overwrites it. The
# string routines therefore also get results whose vector is in the class of
# the strings written into it (8, 16 and 32 bytes: 1, 2 and 3-4 elements),
# so that a result left unprotected is handed out again for one of its own
# strings.
cases <- list(
  kronelFromYMDF = function() list(
    list(c(2024L, 2023L, 2999L, na_int), c(1L, 2L, 12L, 1L), c(1L, 28L, 31L, 1L), c(0, 0.5, 1, 0), TRUE),
    list(1000:1011, 1:12, 1L, 0.0625, TRUE),                      # ALTREP year
    list(c(2001L, 2000L), c(2L, 13L), c(29L, 1L), 0, FALSE),
    list(2001L, 2L, 29L, 0, TRUE),
    list(2020L, 13L, 0L, 5, TRUE),
    list(2020L, 1L, 0L, 5, TRUE),
    list(2020L, 1L, 40L, 5, TRUE),
    list(3000L, 1L, 1L, 0.5, TRUE),
    list(999L, 12L, 31L, c(1, 0.5), TRUE),
    list(integer(), integer(), integer(), 0.5, TRUE),
    list(integer(), integer(), integer(), c(0.5, 1), TRUE),
    list(c(2000L, 2001L), 1:3, 1:6, 0, TRUE),
    list(c(2000L, 2001L), 1:4, 1:4, c(0, 0.5, 1), TRUE),
    list(2000, 1L, 1L, 0, TRUE),
    list(2000L, 1L, 1L, 0, NA),
    list(2000L, 1L, 1L, 0, c(TRUE, TRUE)),
    list(2000L, 1L, 1L, 0, 1L)),
  kronelFromYMDF_dblYMD = function() list(
    list(c(2024, NA, 2000), c(1, 1, 2), c(1, 1, 29), 0.5, TRUE),
    list(c(2024, 2023), c(1, 2), 1, 0, TRUE),
    list(2024, 1, 1, c(0, 0), TRUE),
    list(2024.5, 1, 1, 0, TRUE),
    list(c(2024, 2024), c(1, 13), c(1, 1), 0, FALSE),
    list(2024, 13, 1, 0, TRUE),
    list(1L, 1, 1, 0, TRUE)),
  startAnniversaryDayFromYMD = function() list(
    list(2024L, 1:12, 1L, TRUE),
    list(c(2021L, 2021L, 3000L, na_int), c(2L, 3L, 1L, 1L), c(29L, 1L, 1L, 1L), TRUE),
    list(2021L, 2L, 30L, TRUE),
    list(3000L, 1L, 2L, TRUE),
    list(2021L, 0L, 1L, TRUE),
    list(2021L, 1L, 0L, TRUE),
    list(c(2021L, 3001L), 1L, 1L, FALSE),
    list(2021L, 1L, integer(), TRUE),
    list(1:2, 1:3, 1L, TRUE)),
  kronelWithNewDayFraction = function() list(
    list(c(k2024, kmax, na_int, 0L), 0.5, FALSE),
    list(kmax, 0.5, TRUE),
    list(k2024, c(0, 0.25, NA, 1), TRUE),
    list(k2024, 1.5, TRUE),
    list(integer(), 0.5, TRUE),
    list(k2024, double(), TRUE),
    list(c(k2024, kmin), c(0, 0.5, 1), TRUE),
    list(c(k2024, kmin), c(0, 0.5, 1, NaN), FALSE)),
  kronelFromRDateAndFraction = function() list(
    list(c(0, 376199, -354285, -0.5, NA, 376200), c(0, 1, 0, 0, 0, 0), FALSE),
    list(376200, 0, TRUE),
    list(c(0, 1), c(0, 2, 1e10, -0.5), FALSE),
    list(double(), 0, TRUE),
    list(0, double(), TRUE),
    list(1:3, 0, TRUE)),
  kronelFromRStringAndDayFraction = function() list(
    list(c("2024-01-01", NA, "0999-12-31"), 1, FALSE, FALSE),
    list(c("2024-01-01", ""), NA_real_, TRUE, FALSE),
    list("", 0, FALSE, FALSE),
    list("", 0, TRUE, TRUE),
    list("2024-01-01.5", 0, TRUE, FALSE),
    list("2024-01-01.5", 0, TRUE, TRUE),
    list("2024-13-01", 0, TRUE, FALSE),
    list("2024-01-01", 1.5, TRUE, FALSE),
    list(latin1, 0, TRUE, FALSE),
    list(bytes, 0, TRUE, FALSE),
    list(dates, c(0, 0.5), FALSE, TRUE),
    list(dates[1:2], c(0, 0.5, 1), FALSE, TRUE),
    list(character(), c(0, 0.5), FALSE, TRUE)),
  kronelFromRStringOnly = function() list(
    list(dates, FALSE, TRUE),
    list(c("2024-01-01", NA, "2024-01-01.5", "2999-12-31.99999999999999999999"), TRUE, FALSE),
    list("", FALSE, FALSE),
    list("2024-01-01.", TRUE, TRUE),
    list("2024-01-01.", TRUE, FALSE),
    list(strrep("1", 101), TRUE, FALSE),
    list("20x4-01-01", TRUE, FALSE),
    list("3000-01-01.5", TRUE, FALSE),
    list(latin1, TRUE, FALSE),
    list(bytes, FALSE, FALSE),
    list(1L, TRUE, TRUE)),
  asSafeIntegers = function() list(
    list(c(1, NA, -0, 2147483647, -2147483647)),
    list(c(1, 1.5)),
    list(NaN),
    list(Inf),
    list(-2147483648),
    list(double()),
    list(1L)),
  kronelIsNA = function() list(list(c(k2024, na_int, kmin - 1L, kmax + 1L, kmax)), list(integer())),
  kronelAnyNA = function() list(list(c(k2024, kmax)), list(c(k2024, na_int)), list(integer()), list(1.5)),
  kronelToY = function() list(list(c(k2024, na_int, kmax, kmin - 1L)), list(kmin:(kmin + 5L)), list(1.5)),
  kronelToM = function() list(list(c(k2024, na_int, kmax, 1081632605L))),
  kronelToD = function() list(list(c(k2024, na_int, kmax, 1081632605L))),
  kronelToF = function() list(list(c(k2024, na_int, kmax, 1081632605L))),
  kronelToYMDF = function() list(list(c(k2024, na_int, kmax, 1081632605L)), list(integer())),
  kronelToStartAnniversaryYMD = function() list(list(c(k2024, k2024 + 1L, na_int, kmax)), list(integer())),
  kronelToRString = function() list(
    list(c(k2024, na_int, kmax, 1081632605L, k2024 + 1L), TRUE),
    list(c(k2024, kmax), NA),
    list(integer(), FALSE),
    list(k2024, logical()),
    list(c(1081632605L, 1081632605L + 9L * 1460L), FALSE)),
  isLeapYear_integer = function() list(list(c(2000L, 1900L, 999L, 3001L, na_int, 3000L)), list(1000:1010)),
  isLeapYear_double = function() list(list(c(2000, 2000.9, 3000.5, NA, NaN, Inf, -Inf, 999.99)), list(2000L)),
  isLeapYear_kronel = function() list(list(c(kmin, 1069254359L, kmax, na_int, kmax + 1L))),
  kronelInterval = function() list(
    list(c(k2024, 1069254360L, na_int), c(kmax, 1068720000L, k2024)),
    list(k2024, c(kmax, k2024, na_int, kmax + 1L)),
    list(integer(), integer()),
    list(integer(), 1:3),
    list(1:2, 1:3),
    list(1, 1L)),
  kronelIntervalStart = function() list(list(intervals()), list(1L)),
  kronelIntervalEnd = function() list(list(intervals())),
  kronelIntervalDuration = function() list(list(intervals())),
  kronelIntervalIsNA = function() list(list(intervals())),
  kronelIntervalIsProper = function() list(list(intervals())),
  kronelIntervalIsCollapsed = function() list(list(intervals())),
  kronelIntervalIncludes = function() list(
    list(intervals(), k2024),
    list(intervals()[1:2], c(k2024, kmin, kmax, na_int)),
    list(double(), integer()),
    list(double(), 1:2),
    list(intervals()[1:2], 1:3)),
  kronelIntervalFromLogical = function() list(list(c(TRUE, FALSE, NA)), list(logical())),
  kronelIntervalToRString = function() list(
    list(intervals(), TRUE), list(intervals(), NA), list(intervals(), c(TRUE, FALSE)),
    list(intervals()[1:3], FALSE)),
  kronelIntervalAnyNA = function() list(list(intervals()), list(intervals()[1:2]), list(double())),
  kronelIntervalAllProper = function() list(list(intervals()), list(intervals()[1:2]), list(double())),
  kronelIntervalAllCollapsed = function() list(list(intervals()), list(intervals()[3:4]), list(double())),
  kronelIntervalAnyCollapsed = function() list(list(intervals()), list(intervals()[1:2]), list(double())),
  spanelFromRString = function() list(
    list(c("1", "+1", "-1", "\u22121", "-0", "2000", "0.5", "1.99999999", NA), TRUE, FALSE, ""),
    list(c("3 years", "-0.5 years", NA, ""), TRUE, TRUE, "years"),
    list(c("00000", ".5", "1.", "1 ", "3years", "3 Years", "", text_latin1), FALSE, TRUE, "years"),
    list("", FALSE, FALSE, ""),
    list("2001", TRUE, FALSE, ""),
    list(strrep("1", 101), TRUE, FALSE, ""),
    list("1.", TRUE, FALSE, ""),
    list("3", TRUE, FALSE, "years"),
    list("3 Years", TRUE, FALSE, "years"),
    list("1e3", TRUE, FALSE, ""),
    list(bytes, TRUE, FALSE, ""),
    list(character(), TRUE, FALSE, c("a", "b")),
    list("1", TRUE, FALSE, character()),
    list("1", TRUE, FALSE, strrep("y", 21)),
    list("1", TRUE, FALSE, "a\tb"),
    list("1", TRUE, FALSE, unit_latin1),
    list("1", TRUE, FALSE, NA_character_),
    list("1", TRUE, FALSE, 1L)),
  spanelToRString = function() list(
    list(c(534360L, 0L, -267180L, 1L, 1068720000L, 1068720001L, na_int), TRUE, TRUE, "years"),
    list(c(534360L, -1068720000L, 178120L), FALSE, FALSE, ""),
    list(integer(), FALSE, FALSE, c("a", "b")),
    list(1L, FALSE, FALSE, strrep("y", 21)),
    list(1L, FALSE, FALSE, unit_latin1),
    list(1L, NA, NA, "y"),
    list(c(5L, 7L), FALSE, FALSE, ""),
    list(c(-267180L, 5343600L, 11L), FALSE, FALSE, "y")),
  spanelIsNA = function() list(list(c(0L, na_int, 1068720001L, -1068720000L)), list(integer())),
  spanelAnyNA = function() list(list(c(0L, 1068720000L)), list(c(0L, 1068720001L)), list(integer()))
)

run <- function(f, args, torture) {
  if (torture) {
    gctorture(TRUE)
    on.exit(gctorture(FALSE))
  }
  tryCatch(do.call(f, args), error = function(e) list(error = conditionMessage(e)))
}

missing <- setdiff(routines, paste0("cpp_", names(cases)))
calls <- 0L
differ <- 0L
selected <- intersect(paste0("cpp_", names(cases)), routines)
if (length(only) > 0) selected <- grep(only, selected, value = TRUE)
for (name in selected) {
  f <- get(name, envir = asNamespace("kronel"))
  argsets <- cases[[sub("^cpp_", "", name)]]()
  errors <- 0L
  for (i in seq_along(argsets)) {
    args <- argsets[[i]]
    # The tortured call comes first: made second, it would find the strings
    # of the plain result in R's string cache, allocate nothing and so never
    # give the collector a chance to strike.
    if (!list_only) {
      tortured <- run(f, args, TRUE)
      gc()
    }
    plain <- run(f, args, FALSE)
    if (list_only) {
      cat(sprintf("%s #%d: %s\n", name, i,
                  paste(format(if (is.list(plain) && !is.null(plain$error)) plain$error else unlist(plain)),
                        collapse = " ")))
      next
    }
    calls <- calls + 1L
    if (is.list(plain) && identical(names(plain), "error")) errors <- errors + 1L
    if (!identical(plain, tortured)) {
      differ <- differ + 1L
      cat(sprintf("DIFFERS: %s case %d\n", name, i))
      str(plain)
      str(tortured)
    }
  }
  cat(sprintf("%-36s %2d cases, %2d raise errors\n", name, length(argsets), errors))
}
cat(sprintf("gctorture: %d routines registered, %d calls, %d differ\n",
            length(routines), calls, differ))
if (length(missing) > 0) {
  cat("Registered routines without cases:", paste(missing, collapse = ", "), "\n")
}
quit(status = if (differ > 0 || length(missing) > 0) 1 else 0)
