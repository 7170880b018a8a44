# Every routine over long vectors (R serves short vectors from its own pools,
# where a read past the end goes unseen even under a sanitizer) agrees with
# the same routine called one element at a time. Inputs mix valid, invalid
# and missing elements; strict is off so that invalid elements give NA.

routine <- function(name) get(name, envir = asNamespace("kronel"))

# Element i of each recycled argument is element (i - 1) %% length + 1;
# `fixed` arguments (flags, units) are passed unchanged.
expect_elementwise <- function(name, recycled, fixed = list()) {
  f <- routine(name)
  n <- max(lengths(recycled))
  whole <- do.call(f, c(recycled, fixed))
  one <- function(i) {
    do.call(f, c(lapply(recycled, function(a) a[(i - 1L) %% length(a) + 1L]), fixed))
  }
  parts <- lapply(seq_len(n), one)
  expected <- if (is.list(whole)) {
    structure(lapply(seq_along(whole), function(j) unlist(lapply(parts, `[[`, j))),
              names = names(whole))
  } else {
    unlist(parts)
  }
  expect_identical(whole, expected, label = name)
  expect_length(if (is.list(whole)) whole[[1]] else whole, n)
}

set.seed(20240611)
n <- 2000L
kmin <- 534360000L
kmax <- 1603080000L
mix <- function(valid, invalid, na) {
  x <- valid
  pick <- sample(length(x), length(x) %/% 5)
  x[pick] <- sample(invalid, length(pick), replace = TRUE)
  x[sample(length(x), length(x) %/% 20)] <- na
  x
}
kronels <- mix(sample(kmin:kmax, n), c(kmin - 1L, kmax + 1L, 0L, -5L), NA_integer_)
fractions <- mix(runif(n), c(-0.5, 1.5, NaN, 1, 0), NA_real_)
years <- mix(sample(1000:2999, n, TRUE), c(999L, 3000L, 3001L, 0L), NA_integer_)
months <- mix(sample(1:12, n, TRUE), c(0L, 13L, -1L), NA_integer_)
days <- mix(sample(1:31, n, TRUE), c(0L, 32L, -1L), NA_integer_)
dates <- sprintf("%04d-%02d-%02d", sample(990:3005, n, TRUE), sample(0:13, n, TRUE), sample(0:32, n, TRUE))
dates <- mix(dates, c("", "2024-1-01", "2024/01/01", "2024-01-01.", " 2024-01-01"), NA_character_)
dates_with_fraction <- paste0(dates, ifelse(runif(n) < 0.5, "", paste0(".", sample(0:99999, n, TRUE))))

test_that("date constructors over long vectors agree element by element", {
  expect_elementwise("cpp_kronelFromYMDF", list(years, months, days, fractions), list(FALSE))
  expect_elementwise("cpp_kronelFromYMDF", list(years, months, days), list(0.5, FALSE))
  expect_elementwise("cpp_kronelFromYMDF", list(years[1:1000], months[1:500], days, fractions[1:250]), list(FALSE))
  # A compact sequence is read element by element, never expanded.
  expect_elementwise("cpp_kronelFromYMDF", list(1000:2999, 2L, 28L), list(0.25, TRUE))
  expect_elementwise("cpp_startAnniversaryDayFromYMD", list(years, months, days), list(FALSE))
  expect_elementwise("cpp_startAnniversaryDayFromYMD", list(years, months[1:1000], days[1:500]), list(FALSE))
  expect_elementwise("cpp_kronelWithNewDayFraction", list(kronels, fractions), list(FALSE))
  expect_elementwise("cpp_kronelWithNewDayFraction", list(kronels), list(0.75, FALSE))
  rdates <- mix(runif(n, -360000, 380000), c(NaN, Inf, -Inf), NA_real_)
  expect_elementwise("cpp_kronelFromRDateAndFraction", list(rdates, fractions * 3), list(FALSE))
  expect_elementwise("cpp_kronelFromRDateAndFraction", list(rdates), list(0.5, FALSE))
  expect_elementwise("cpp_kronelFromRStringAndDayFraction", list(dates, fractions), list(FALSE, TRUE))
  expect_elementwise("cpp_kronelFromRStringAndDayFraction", list(dates), list(0.5, FALSE, TRUE))
  expect_elementwise("cpp_kronelFromRStringOnly", list(dates_with_fraction), list(FALSE, TRUE))
  expect_elementwise("cpp_kronelFromYMDF_dblYMD", list(as.double(years), as.double(months), as.double(days)), list(0.5, FALSE))
  expect_elementwise("cpp_asSafeIntegers", list(as.double(kronels)))
})

test_that("date accessors and leap-year tests over long vectors agree element by element", {
  for (name in c("cpp_kronelIsNA", "cpp_kronelToY", "cpp_kronelToM", "cpp_kronelToD",
                 "cpp_kronelToF", "cpp_kronelToYMDF", "cpp_kronelToStartAnniversaryYMD",
                 "cpp_isLeapYear_integer", "cpp_isLeapYear_kronel")) {
    expect_elementwise(name, list(kronels))
  }
  expect_elementwise("cpp_isLeapYear_integer", list(years))
  # Compact sequences (ALTREP) are read element by element.
  expect_elementwise("cpp_kronelToYMDF", list((kmax - 1999L):(kmax + 1L)))
  expect_elementwise("cpp_kronelToRString", list((kmin - 1L):(kmin + 1998L)), list(TRUE))
  expect_elementwise("cpp_isLeapYear_double", list(years + runif(n, -1, 1)))
  expect_elementwise("cpp_kronelToRString", list(kronels), list(TRUE))
  expect_elementwise("cpp_kronelToRString", list(kronels), list(FALSE))
  any_na <- routine("cpp_kronelAnyNA")
  if (!is.null(any_na)) {
    expect_identical(any_na(kronels), TRUE)
    expect_identical(any_na(sample(kmin:kmax, n)), FALSE)
  }
})

test_that("interval routines over long vectors agree element by element", {
  pack <- routine("cpp_kronelInterval")
  ends <- mix(sample(kmin:kmax, n), c(kmin - 1L, kmax + 1L), NA_integer_)
  expect_elementwise("cpp_kronelInterval", list(kronels, ends))
  expect_elementwise("cpp_kronelInterval", list(kronels, ends[1:500]))
  iv <- c(pack(kronels, ends), runif(100, -1e300, 1e300), NaN, Inf, 0)
  for (name in c("cpp_kronelIntervalStart", "cpp_kronelIntervalEnd", "cpp_kronelIntervalDuration",
                 "cpp_kronelIntervalIsNA", "cpp_kronelIntervalIsProper",
                 "cpp_kronelIntervalIsCollapsed")) {
    expect_elementwise(name, list(iv))
  }
  expect_elementwise("cpp_kronelIntervalIncludes", list(iv[1:n], kronels))
  expect_elementwise("cpp_kronelIntervalIncludes", list(iv[1:n], kronels[1:400]))
  expect_elementwise("cpp_kronelIntervalToRString", list(iv), list(TRUE))
  expect_elementwise("cpp_kronelIntervalFromLogical", list(mix(rep(TRUE, n), FALSE, NA)))
  proper <- pack(sort(kronels[!is.na(kronels) & kronels >= kmin & kronels <= kmax])[1:500],
                 rep(kmax, 500))
  aggregates <- list(
    cpp_kronelIntervalAnyNA = "cpp_kronelIntervalIsNA",
    cpp_kronelIntervalAllProper = "cpp_kronelIntervalIsProper",
    cpp_kronelIntervalAllCollapsed = "cpp_kronelIntervalIsCollapsed",
    cpp_kronelIntervalAnyCollapsed = "cpp_kronelIntervalIsCollapsed")
  for (name in names(aggregates)) {
    agg <- routine(name)
    each <- routine(aggregates[[name]])
    summary <- if (grepl("All", name)) all else any
    for (x in list(iv, proper, rev(proper), c(proper, NA))) {
      expect_identical(agg(x), summary(each(x)), label = name)
    }
  }
})

test_that("duration routines over long vectors agree element by element", {
  spanels <- mix(sample(-1068720000:1068720000, n), c(1068720001L, -1068720001L), NA_integer_)
  expect_elementwise("cpp_spanelIsNA", list(spanels))
  expect_elementwise("cpp_spanelToRString", list(spanels), list(TRUE, TRUE, "years"))
  expect_identical(routine("cpp_spanelAnyNA")(spanels), TRUE)
  text <- paste0(sample(c("", "+", "-", "\u2212", "--"), n, TRUE), sample(0:2100, n, TRUE),
                 ifelse(runif(n) < 0.5, "", paste0(".", sample(0:999999, n, TRUE))),
                 sample(c("", " years", "years", " Years"), n, TRUE))
  text <- mix(text, c("", " 1", "1e3", "."), NA_character_)
  expect_elementwise("cpp_spanelFromRString", list(text), list(FALSE, TRUE, "years"))
  expect_elementwise("cpp_spanelFromRString", list(text), list(FALSE, TRUE, ""))
  # A deferred string vector (ALTREP) is read like any other.
  deferred <- as.character(0:2100)
  expect_elementwise("cpp_spanelFromRString", list(deferred), list(FALSE, TRUE, ""))
})
