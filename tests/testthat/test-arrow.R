# Dates, durations and intervals in Arrow arrays and IPC streams.

skip_if_not_installed("nanoarrow")

arrow_frame <- function() {
  k <- as_kronel(c("2024-01-01", "2024-07-02.5", NA, "1000-01-01",
                   "3000-01-01"))
  data.frame(
    id = 1:5, when = k, span = spanel(c(1, -0.25, NA, 2000, -2000)),
    period = kronel_interval(k, as_kronel(c("2025-01-01", NA, "2000-01-01",
                                             "3000-01-01", "3000-01-01")))
  )
}

test_that("a data frame of all three classes round-trips through a stream", {
  df <- arrow_frame()
  path <- tempfile(fileext = ".arrows")
  on.exit(unlink(path), add = TRUE)
  nanoarrow::write_nanoarrow(df, path)
  expect_identical(as.data.frame(nanoarrow::read_nanoarrow(path)), df)
  expect_identical(nanoarrow::convert_array(nanoarrow::as_nanoarrow_array(df)),
                   df)
})

test_that("the types are extensions of int32 and of a struct of two", {
  schema <- nanoarrow::infer_nanoarrow_schema(arrow_frame())$children
  ext <- function(s) s$metadata[["ARROW:extension:name"]]
  expect_identical(vapply(schema[-1], ext, character(1)),
                   c(when = "kronel.kronel", span = "kronel.spanel",
                     period = "kronel.interval"))
  expect_identical(schema$when$format, "i")
  expect_identical(schema$span$format, "i")
  expect_identical(schema$period$format, "+s")
  expect_identical(names(schema$period$children), c("start", "end"))
})

test_that("a reader without kronel's types gets the plain storage", {
  df <- arrow_frame()
  array <- nanoarrow::as_nanoarrow_array(df)
  for (name in c("kronel.kronel", "kronel.spanel", "kronel.interval")) {
    nanoarrow::unregister_nanoarrow_extension(name)
  }
  on.exit(kronel:::register_arrow_specs(), add = TRUE)
  warnings <- character()
  plain <- withCallingHandlers(
    nanoarrow::convert_array(array),
    warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    }
  )
  # The warnings name the extension types.
  for (name in c("kronel.kronel", "kronel.spanel", "kronel.interval")) {
    expect_true(any(grepl(name, warnings, fixed = TRUE)), label = name)
  }
  ticks <- kronel_columns_to_ticks(df)
  expect_identical(plain[c("id", "when", "span")],
                   ticks[c("id", "when", "span")])
  expect_identical(plain$period,
                   data.frame(start = ticks$period_start,
                              end = ticks$period_end))
})

test_that("asking for another R type converts the storage", {
  when <- arrow_frame()$when
  array <- nanoarrow::as_nanoarrow_array(when)
  expect_identical(nanoarrow::convert_array(array, double()),
                   as.double(kronel_ticks(when)))
  expect_error(nanoarrow::as_nanoarrow_array(
    1:3, schema = nanoarrow::infer_nanoarrow_schema(when)
  ), "made from a kronel vector")
})
