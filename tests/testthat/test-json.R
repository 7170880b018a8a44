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
