# The calendar's tables, filled when the package loads.

test_that("the year-indexed tables, filled on load, follow base R's calendar", {
  ns <- asNamespace("kronel")
  years <- 999:3001
  jan1 <- as.Date(sprintf("%04d-01-01", c(years, 3002L)))
  days <- as.integer(diff(jan1))
  expect_identical(ns$cal_jan1[years], as.integer(jan1[-length(jan1)]))
  expect_identical(ns$cal_leap[years], days == 366L)
  expect_identical(ns$cal_tpd[years], ns$year_ticks %/% days)
  # Every table answers t[year] over the same years and NA before them.
  tables <- mget(c("cal_jan1", "cal_leap", "cal_tpd", "cal_offset",
                   "cal_yday_shift", "cal_days_shift"), envir = ns)
  expect_identical(
    vapply(tables, function(t) c(length(t), sum(is.na(t)), anyNA(t[years])),
           numeric(3)),
    matrix(c(3001, 998, 0), 3L, 6L, dimnames = list(NULL, names(tables)))
  )
})
