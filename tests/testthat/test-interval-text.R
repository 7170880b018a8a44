# Interval text: what format() writes reads back, and what does not read.

test_that("interval text reads back to the same intervals", {
  set.seed(82)
  n <- 4000
  s <- random_kronels(n)
  e <- random_kronels(n)
  # Collapsed and missing intervals, and ends without a time of day.
  e[1:200] <- s[1:200]
  s[201:300] <- NA
  days <- as_kronel(format(s[301:1000], with_fraction = FALSE))
  s[301:1000] <- days
  e[301:1000] <- days[sample(700)]
  x <- kronel_interval(s, e)
  names(x) <- paste0("i", seq_len(n))
  expect_true(any(!interval_is_proper(x) & !is.na(x)))
  expect_identical(as_kronel_interval(format(x)), x)
  whole <- x[301:1000]
  expect_identical(format(whole[1]), format(whole[1], with_fraction = FALSE))
  expect_identical(as_kronel_interval(format(whole)), whole)
  expect_identical(as_kronel_interval(format(whole, with_fraction = TRUE)), whole)
  expect_identical(as_kronel_interval(character()), kronel:::new_kronel_interval())
  # Each end as as_kronel() reads it, up to 100 bytes long.
  long <- paste0("[2024-01-01.", "5", strrep("0", 88), ", 2024-01-02)")
  expect_identical(format(as_kronel_interval(long)), "[2024-01-01.5, 2024-01-02.0)")
})

test_that("interval text that does not read stops at the first failure, or gives NA", {
  shape <- "Invalid kronel_interval text. Should be \"[start, end)\""
  date <- "Invalid kronel text. Should be"
  cases <- list(
    c("[2024-01-01, 2025-01-01", shape), c("2024-01-01, 2025-01-01)", shape),
    c("[2024-01-01,2025-01-01)", shape), c(" [2024-01-01, 2025-01-01)", shape),
    c("[, 2025-01-01)", shape), c("2024-01-01", shape),
    c("[2024-01-01, 2025-01-01\xff)", shape),
    c(paste0("[2024-01-01, 2025-01-01)", strrep(" ", 1e5)), shape),
    c("[2024-01-01 , 2025-01-01)", paste("its start:", date)),
    c("[2024-13-01, 2025-01-01)", "its start: `month` must be 1 to 12 inclusive."),
    c("[2024-01-01, 2025-02-30)", "its end: `day` must be 1 to M"),
    c("[2024-01-01, 2025-01-01, 2026-01-01)", paste("its end:", date)),
    c("[2024-01-01, NA)", shape)
  )
  ok <- "[2024-01-01, 2025-01-01)"
  for (case in cases) {
    expect_error(as_kronel_interval(c(ok, NA, case[1])),
                 paste0("Can't convert `x[3]` (", kronel:::quote_text(case[1]), "): ",
                        case[2]), fixed = TRUE)
  }
  texts <- vapply(cases, `[`, "", 1L)
  expect_identical(is.na(as_kronel_interval(c(ok, texts), strict = FALSE)),
                   c(FALSE, rep(TRUE, length(texts))))
  # A blank text is refused whatever `strict` says, unless it stands for NA.
  for (strict in c(TRUE, FALSE)) {
    expect_error(as_kronel_interval(c(ok, ""), strict = strict),
                 "Can't convert `x[2]` (\"\"): Blank interval text (and blank_is_NA is FALSE).",
                 fixed = TRUE)
  }
  expect_identical(is.na(as_kronel_interval(c("", ok), blank_is_NA = TRUE)), c(TRUE, FALSE))
  expect_error(as_kronel_interval(ok, strict = NA), "`strict` must be TRUE or FALSE.", fixed = TRUE)
  expect_error(as_kronel_interval(ok, blank_is_NA = 1), "`blank_is_NA` must be TRUE or FALSE.",
               fixed = TRUE)
  expect_error(as_kronel_interval(ok, digits = 3), "Unexpected argument `digits`.", fixed = TRUE)
  expect_error(as_kronel_interval(factor(ok)), "`x` of class <factor> cannot be converted",
               fixed = TRUE)
})

test_that("interval layouts and clock time write both ends as dates are written", {
  s <- as_kronel(c("2024-01-01", "2024-03-01.25", NA, "2024-05-01"))
  e <- as_kronel(c("2024-01-01.5", "2024-03-02", "2024-04-01", "2024-06-01"))
  x <- kronel_interval(s, e)
  names(x) <- letters[1:4]
  ends <- function(layout) {
    out <- paste0("[", format(s, layout), ", ", format(e, layout), ")")
    out[is.na(x)] <- NA
    setNames(out, letters[1:4])
  }
  for (layout in c("%F %R", "%Y", "%d %b %Y %H:%M", "%Y-%m-%d.%f")) {
    expect_identical(format(x, layout), ends(layout), label = layout)
    expect_identical(format(x, format = layout), ends(layout), label = layout)
  }
  expect_identical(format(x, ""), format(x))
  expect_identical(as.character(x, format = "%Y"), ends("%Y"))
  withr::local_options(kronel.clock_time = TRUE)
  expect_identical(format(x), ends("%Y-%m-%d %H:%M"))
  # Whole days stay day text, and the fraction still reads back.
  expect_identical(format(x[4]), c(d = "[2024-05-01, 2024-06-01)"))
  expect_identical(as_kronel_interval(format(x, with_fraction = TRUE)), x)
  expect_error(format(x, "%F", with_fraction = TRUE),
               "`with_fraction` applies to kronel's own interval text, not to a `format`",
               fixed = TRUE, class = "kronel_error")
  expect_error(format(x, "%Q"), class = "kronel_error")
})
