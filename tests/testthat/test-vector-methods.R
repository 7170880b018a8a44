# print() and `[` of the three classes.

test_that("print() shows at most `max` elements and refuses unknown arguments", {
  x <- as_kronel(c("2024-01-01", "2024-01-02.5", "2024-01-03"))
  expect_output(print(x, max = 2), paste0(
    "<kronel[3]>\n[1] 2024-01-01.0 2024-01-02.5\n",
    " [ reached getOption(\"max.print\") -- omitted 1 entries ]"), fixed = TRUE)
  expect_output(print(spanel(1:3), max = 0), "omitted 3 entries", fixed = TRUE)
  expect_output(print(x, with_fraction = FALSE), "2024-01-02 ", fixed = TRUE)
  expect_output(print(spanel(-1), unicode_minus = TRUE), "\u22121", fixed = TRUE)
  expect_output(print(spanel(1)[0]), "<spanel[0]>", fixed = TRUE)
  expect_error(print(x, digits = 3), "Unexpected argument `digits`.", fixed = TRUE)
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
