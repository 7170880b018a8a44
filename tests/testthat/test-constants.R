# The calendar's tables, filled when the package loads.

test_that("the year tables, filled on load, give each year's length in days", {
  ns <- asNamespace("kronel")
  years <- ns$cal_year
  jan1 <- as.Date(sprintf("%04d-01-01", c(years, max(years) + 1L)))
  expect_identical(365L + ns$cal_leap, as.integer(diff(jan1)))
  expect_identical(ns$cal_tpd, 1464L - 4L * ns$cal_leap)
  expect_identical(ns$cal_jan1, as.integer(jan1[-length(jan1)]))
})
