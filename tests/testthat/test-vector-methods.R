# print(), format()'s arguments, `[` and `[[` of the three classes.

test_that("print() shows at most `max` elements and refuses unknown arguments", {
  x <- as_kronel(c("2024-01-01", "2024-01-02.5", "2024-01-03"))
  expect_output(print(x, max = 2), paste0(
    "<kronel[3]>\n[1] 2024-01-01.0 2024-01-02.5\n",
    " [ reached getOption(\"max.print\") -- omitted 1 entries ]"), fixed = TRUE)
  expect_output(print(spanel(1:3), max = 0), "omitted 3 entries", fixed = TRUE)
  expect_output(print(x, with_fraction = FALSE), "2024-01-02 ", fixed = TRUE)
  expect_output(print(spanel(-1), unicode_minus = TRUE), "\u22121", fixed = TRUE)
  expect_output(print(spanel(1)[0]), "<spanel[0]>", fixed = TRUE)
  expect_error(print(x, digist = 3), "Unexpected argument `digist`.", fixed = TRUE)
  expect_error(print(spanel(1), NULL, TRUE), "Unexpected unnamed argument in `...`.",
               fixed = TRUE)
  expect_error(print(x, max = -1), "`max` must be a single number, at least 0.", fixed = TRUE)
})

test_that("a shorter logical index recycles, as for base vectors", {
  k <- as_kronel(sprintf("2024-01-%02d", 1:6))
  s <- spanel(1:6)
  iv <- kronel_interval(k, k + spanel(1))
  for (x in list(k, s, iv)) {
    expect_identical(x[c(TRUE, FALSE)], x[c(1, 3, 5)])
    expect_identical(x[c(FALSE, TRUE, TRUE)], x[c(2, 3, 5, 6)])
    expect_identical(x[TRUE], x)
    expect_identical(x[NA], x[rep(NA_integer_, 6)])
    expect_identical(x[logical()], x[0])
  }
  # A longer logical index is a mistake, as for vctrs.
  expect_error(k[rep(TRUE, 7)])
})

# Printers hand their own arguments to the format() of every column; the
# three classes ignore them, as format.Date() does, and still refuse a
# misspelt argument of their own.
test_that("format() and print() ignore printers' arguments and refuse misspelt ones", {
  k <- as_kronel(c(a = "2024-01-01", b = "2024-07-02.5", c = NA))
  vectors <- list(k, spanel(c(1, -0.5, NA)), kronel_interval(k, k + spanel(1)))
  printer_args <- list(trim = TRUE, digits = 3, nsmall = 2, justify = "right",
                       width = 20, na.encode = FALSE, big.mark = ",",
                       scientific = TRUE, drop0trailing = TRUE, timezone = TRUE,
                       quote = FALSE, right = TRUE, na.print = "-")
  for (x in vectors) {
    cls <- class(x)[1]
    expect_identical(do.call(format, c(list(x), printer_args)), format(x), label = cls)
    expect_identical(as.character(x, nsmall = 2), as.character(x), label = cls)
    expect_identical(capture.output(do.call(print, c(list(x), printer_args))),
                     capture.output(print(x)), label = cls)
  }
  misspelt <- list(
    quote(format(k, fromat = "%Y")), quote(format(k, with_fracton = TRUE)),
    quote(format(spanel(1), plus_sgin = TRUE)),
    quote(format(vectors[[3]], with_fraction = TRUE, tz = "UTC")),
    quote(print(spanel(1), year_units = "y")), quote(print(k, digist = 3))
  )
  for (call in misspelt) {
    expect_error(eval(call), "^Unexpected argument `[a-z_]+`", class = "kronel_error",
                 label = deparse1(call))
  }
})

printed_df <- function() {
  k <- as_kronel(c("2024-01-01", "2024-07-02.5"))
  data.frame(k = k, s = spanel(c(1, -0.5)), iv = kronel_interval(k, k + spanel(1)))
}

# Whether every element of every column shows, as its format() writes it.
shows_columns <- function(lines, df = printed_df()) {
  all(vapply(unlist(lapply(df, format)), function(text) {
    any(grepl(text, lines, fixed = TRUE))
  }, TRUE))
}

test_that("base R prints and formats data frames of the three classes", {
  df <- printed_df()
  expect_true(shows_columns(capture.output(print(df, digits = 3))))
  expect_true(shows_columns(as.matrix(format(df, nsmall = 2, width = 12, big.mark = ","))))
  expect_true(shows_columns(as.matrix(format(df, justify = "left"))))
})

test_that("data.table, knitr and tibble print the three classes", {
  skip_if_not_installed("data.table")
  dt <- data.table::as.data.table(printed_df())
  expect_true(shows_columns(capture.output(print(dt))))
  expect_true(shows_columns(capture.output(print(dt, timezone = TRUE))))
  skip_if_not_installed("knitr")
  expect_true(shows_columns(knitr::kable(printed_df())))
  expect_true(shows_columns(knitr::kable(printed_df(), format = "html")))
  skip_if_not_installed("tibble")
  expect_true(shows_columns(capture.output(print(tibble::as_tibble(printed_df())))))
})

test_that("`[[` takes one element, and says what to write when there is none", {
  k <- as_kronel(c(a = "2024-01-01", b = "2024-02-01"))
  iv <- kronel_interval(k, k + spanel(1))
  expect_identical(k[["b"]], unname(k[2]))
  expect_identical(k[[2]], unname(k[2]))
  expect_identical(iv[[1]], unname(iv[1]))
  expect_identical(spanel(1:2)[[2L]], spanel(2))
  subscript <- function(call) {
    tryCatch(eval(call), kronel_error_subscript = conditionMessage)
  }
  expect_identical(subscript(quote(k[[5]])),
                   "Can't extract `x[[5]]`: write a position from 1 to 2, the length of `x`.")
  expect_identical(subscript(quote(spanel(1)[[0]])),
                   "Can't extract `x[[0]]`: write a position from 1 to 1, the length of `x`.")
  expect_identical(subscript(quote(iv[[NA]])),
                   "Can't extract `x[[NA]]`: write a position from 1 to 2, the length of `x`.")
  expect_identical(subscript(quote(k[["z"]])), paste0(
    "Can't extract `x[[\"z\"]]`: `x` has no element of that name; write one of `names(x)`."))
  expect_identical(subscript(quote(spanel(1)[["z"]])), paste0(
    "Can't extract `x[[\"z\"]]`: `x` has no names; write a position from 1 to 1, ",
    "the length of `x`."))
  expect_identical(subscript(quote(k[[1:2]])), paste0(
    "Can't extract `x[[1:2]]`: `[[` takes one position or name; write `x[i]` for several."))
  expect_identical(subscript(quote(k[0][[1]])), "Can't extract `x[[1]]`: `x` is empty.")
})
