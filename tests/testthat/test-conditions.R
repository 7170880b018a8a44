# A strict conversion asks the routine to be strict first and explains a
# failure only afterwards; both paths must agree with the lenient answer.

# Runs `convert(strict)` both ways over random input and checks that the
# strict call fails exactly when the lenient one has an NA where the input
# had none (`asked`), naming the first such element, and otherwise gives the
# lenient values.
expect_strict_agrees <- function(convert, asked, label) {
  lenient <- convert(FALSE)
  unasked <- which(is.na(lenient) & !asked)
  strict <- tryCatch(convert(TRUE), error = identity)
  if (length(unasked) == 0L) {
    expect_identical(strict, lenient, label = label)
  } else {
    expect_s3_class(strict, "error")
    expect_match(conditionMessage(strict),
                 paste0("(\\[|element )", unasked[1], "[]` ]"), label = label)
  }
}

test_that("strict conversions fail exactly where the lenient ones give unasked NA", {
  set.seed(42)
  for (trial in 1:60) {
    n <- sample(c(1L, 5L, 200L), 1)
    bad <- trial %% 3 != 0  # a third of the trials are all valid
    y <- sample(c(1000:2999, if (bad) c(999L, 3000L)), n, TRUE)
    m <- sample(c(1:12, if (bad) 13L), n, TRUE)
    d <- sample(c(1:28, if (bad) c(29:31, 0L)), n, TRUE)
    y[sample.int(n, n %/% 10)] <- NA
    expect_strict_agrees(function(s) raw_data(kronel(y, m, d, strict = s)),
                         is.na(y), "kronel()")
    expect_strict_agrees(function(s) raw_data(kronel(as.double(y), as.double(m), d + 0, strict = s)),
                         is.na(y), "kronel() of doubles")
    expect_strict_agrees(function(s) raw_data(start_anniversary(y, m, d, strict = s)),
                         is.na(y), "start_anniversary()")

    text <- sprintf("%04d-%02d-%02d", y, m, d)
    text[is.na(y)] <- NA
    if (bad) text[sample.int(n, 1)] <- sample(c("2024-1-01", "x", "2023-02-29.5"), 1)
    expect_strict_agrees(function(s) raw_data(as_kronel(text, strict = s)),
                         is.na(text), "as_kronel(<character>)")
    expect_strict_agrees(function(s) raw_data(as_kronel(text, day_fraction = 0.25, strict = s)),
                         is.na(text), "as_kronel(<character>, day_fraction)")

    days <- as.Date("2000-01-01") + sample(c(-300000:300000, if (bad) c(-400000, 376200)), n, TRUE)
    days[sample.int(n, n %/% 10)] <- NA
    f <- if (bad) sample(c(0, 0.5, 1, 1.5, NaN), 1) else 0.5
    expect_strict_agrees(function(s) raw_data(as_kronel(days, day_fraction = f, strict = s)),
                         is.na(days) | is.na(f) & !is.nan(f), "as_kronel(<Date>)")

    st <- sprintf("%.3f", runif(n, -2500, 2500) * if (bad) 1 else 0.5)
    st[sample.int(n, n %/% 10)] <- NA
    expect_strict_agrees(function(s) vctrs::vec_data(as_spanel(st, strict = s)),
                         is.na(st), "as_spanel(<character>)")
  }
})

# Errors are conditions of a class that programs can catch, with the
# position and the input of the element at fault as fields.
test_that("conversion, shift and interval errors have classes and fields", {
  cases <- list(
    list(quote(as_kronel(c("2024-01-01", "2024-13-01"))),
         "kronel_error_invalid_date", 2L, "2024-13-01"),
    list(quote(as_kronel(c("2024-01-01", ""))), "kronel_error_invalid_date", 2L, ""),
    list(quote(as_kronel(c("2024-01-01", "01/02/2024"), format = "%Y-%m-%d")),
         "kronel_error_invalid_date", 2L, "01/02/2024"),
    list(quote(kronel(2023, 2, 27:30)), "kronel_error_invalid_date", 3L, NULL),
    list(quote(as_kronel(as.Date(c("2000-01-01", "3001-01-01")))),
         "kronel_error_invalid_date", 2L, NULL),
    list(quote(as_spanel(c("1", "x"))), "kronel_error_invalid_duration", 2L, "x"),
    list(quote(spanel(c(1, 3000))), "kronel_error_invalid_duration", 2L, NULL),
    list(quote(as_kronel_interval(c("[2024-01-01, 2024-02-01)", "[2024-01-01"))),
         "kronel_error_invalid_interval", 2L, "[2024-01-01"),
    list(quote(kronel_add(as_kronel(c("2024-01-01", "2024-01-31")), 1L, "month")),
         "kronel_error_invalid_shift", 2L, NULL)
  )
  for (case in cases) {
    label <- deparse1(case[[1]])
    e <- tryCatch(eval(case[[1]]), error = identity)
    expect_s3_class(e, c(case[[2]], "kronel_error", "error"))
    expect_identical(e$position, case[[3]], label = label)
    if (!is.null(case[[4]])) {
      expect_identical(e$input, case[[4]], label = label)
    }
    expect_null(conditionCall(e))
    expect_match(conditionMessage(e), paste0("(\\[|element )", case[[3]], "[]` ]"), label = label)
  }
  # Every other refusal is a kronel_error too.
  expect_error(kronel(2024, 1, 1, strict = NA), class = "kronel_error")
  expect_error(as_kronel(1), class = "kronel_error")
  expect_error(get_day_fraction(as.Date("2024-01-01")), class = "kronel_error_type")
})

test_that("the messages users read", {
  expect_snapshot(error = TRUE, {
    as_kronel(c("2024-01-01", "2024-02-30"))
    as_kronel(c("2024-01-01", ""))
    kronel(2023, 2, 27:30)
    as_spanel("1 year")
    as_kronel_interval(c("[2024-01-01, 2024-02-01)", "[2024-02-01, 2024-13-01)"))
    kronel_add(as_kronel("2024-01-31.25"), 1L, "month")
    interval_locate_overlaps(kronel_interval(as_kronel("2024-01-01"), as_kronel("2024-02-01")),
                             kronel_interval(as_kronel("2025-01-01"), as_kronel("2025-02-01")),
                             no_match = "error")
    kronel_floor(as.Date("2024-01-01"), "month")
    decimal_year(2024)
    x <- as_kronel("2024-01-01")
    x[1] <- "2024-1-1"
    x %in% c("2024-01-01", "tomorrow")
    x %in% 1
    trunc(x, units = "secs")
  })
})

test_that("functions that want a kronel say how to make one", {
  expect_error(kronel_floor(as.Date("2024-01-01"), "day"),
               "`x` must be a kronel vector. Convert it first, as in `as_kronel(x)`.",
               fixed = TRUE, class = "kronel_error_type")
  expect_error(decimal_year(1), "Make one with `as_kronel()`", fixed = TRUE)
})
