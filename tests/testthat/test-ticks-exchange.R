# Ticks in and out: the one exact form that databases and files keep.

test_that("dates and durations round-trip through their ticks", {
  set.seed(21)
  k <- c(random_kronels(200), kronel:::new_kronel(NA_integer_))
  ticks <- kronel_ticks(k)
  expect_type(ticks, "integer")
  expect_identical(kronel_from_ticks(ticks), k)
  expect_identical(kronel_from_ticks(as.double(ticks)), k)
  expect_identical(kronel_ticks(k), raw_data(k))

  s <- kronel:::new_spanel(c(-max_s, max_s, 0L, NA,
                             sample(-max_s:max_s, 100)))
  expect_identical(spanel_from_ticks(kronel_ticks(s)), s)
  expect_identical(kronel_ticks(spanel(c(1, -0.25))), c(534360L, -133590L))
})

test_that("ticks outside the range or not numbers give NA", {
  outside <- list(
    kronel = list(f = kronel_from_ticks, lo = min_k, hi = max_k),
    spanel = list(f = spanel_from_ticks, lo = -max_s, hi = max_s)
  )
  for (name in names(outside)) {
    case <- outside[[name]]
    out <- case$f(c(case$lo - 1, case$hi + 1, Inf, -Inf, NaN, NA, case$hi))
    expect_identical(is.na(out), c(rep(TRUE, 6), FALSE), label = name)
    expect_identical(is.na(case$f(c(case$lo - 1L, NA))), c(TRUE, TRUE))
  }
  expect_identical(kronel_from_ticks(NA), kronel_from_ticks(NA_integer_))
  expect_identical(kronel_from_ticks(c(a = 534360000L)),
                   c(a = as_kronel("1000-01-01")))
})

test_that("fractions of ticks and other types are refused", {
  expect_error(kronel_from_ticks(c(534360000, 534360000.5)),
               "`ticks` must hold whole numbers: `ticks[2]` is 534360000.5.",
               fixed = TRUE)
  expect_error(spanel_from_ticks(0.5), "whole numbers")
  expect_error(kronel_from_ticks("1081544640"),
               "`ticks` must be an integer or double vector.", fixed = TRUE)
  expect_error(kronel_from_ticks(as_kronel("2024-01-01")),
               "integer or double")
  for (x in list(as.Date("2024-01-01"), "x", 1081544640L, 1i)) {
    expect_error(kronel_ticks(x), "`x` must be a kronel or spanel vector.",
                 fixed = TRUE)
  }
})

test_that("data frames go to tick columns and back in one call each way", {
  k <- as_kronel(c("2024-01-01", "2024-07-02.5", NA, "1000-01-01",
                   "3000-01-01"))
  df <- data.frame(
    id = 1:5, when = k, span = spanel(c(1, -0.25, NA, 2000, -2000)),
    period = kronel_interval(k, as_kronel(c("2025-01-01", NA, "2000-01-01",
                                             "3000-01-01", "3000-01-01"))),
    note = letters[1:5]
  )
  plain <- kronel_columns_to_ticks(df)
  expect_identical(names(plain), c("id", "when", "span", "period_start",
                                   "period_end", "note"))
  expect_true(all(vapply(plain[2:5], is.integer, logical(1))))
  expect_identical(plain$period_end, c(1082079000L, NA, NA, max_k, max_k))
  back <- kronel_columns_from_ticks(plain, kronel = "when", spanel = "span",
                                    interval = "period")
  expect_identical(back, df)

  skip_if_not_installed("tibble")
  tb <- tibble::as_tibble(df)
  expect_identical(
    kronel_columns_from_ticks(kronel_columns_to_ticks(tb), "when", "span",
                              "period"),
    tb
  )
  skip_if_not_installed("data.table")
  dt <- data.table::as.data.table(df)
  plain <- kronel_columns_to_ticks(dt)
  expect_s3_class(plain, "data.table")
  # A data.table made here takes new columns by reference without a warning.
  expect_silent(data.table::set(plain, j = "extra", value = 1L))
  data.table::set(plain, j = "extra", value = NULL)
  back <- kronel_columns_from_ticks(plain, "when", "span", "period")
  expect_equal(back, dt, ignore_attr = ".internal.selfref")
})

test_that("data frame helpers say which column is wrong", {
  df <- data.frame(period = kronel_interval(as_kronel("2024-01-01"),
                                            as_kronel("2025-01-01")),
                   period_end = 1L)
  expect_error(kronel_columns_to_ticks(df),
               "`data` already has a column `period_end`", fixed = TRUE)
  expect_error(kronel_columns_from_ticks(data.frame(a = 1L), kronel = "b"),
               "`data` has no column `b`.", fixed = TRUE)
  expect_error(kronel_columns_from_ticks(data.frame(a_start = 1L),
                                         interval = "a"),
               "no column `a_end`", fixed = TRUE)
  expect_error(kronel_columns_from_ticks(list(a = 1L)), "data frame")
  expect_error(kronel_columns_from_ticks(data.frame(a = 1L), kronel = 1),
               "column names")
})

test_that("tick columns read doubles as integers read them", {
  set.seed(31)
  ticks <- c(sample(534360000L:1603080000L, 500), NA, 534360000L, 1603080000L)
  expect_identical(kronel_from_ticks(as.double(ticks)), kronel_from_ticks(ticks))
  # NaN among ticks in range is missing, a fraction among them refused.
  expect_identical(is.na(kronel_from_ticks(c(ticks[1:2], NaN, -0))),
                   c(FALSE, FALSE, TRUE, TRUE))
  expect_error(kronel_from_ticks(c(as.double(ticks), ticks[1] + 0.25)),
               "`ticks[504]` is", fixed = TRUE)
  df <- data.frame(a = ticks, b = as.double(rev(ticks)), c = 0L)
  out <- kronel_columns_from_ticks(df, kronel = c("a", "b"), spanel = "c")
  expect_identical(out$a, kronel_from_ticks(ticks))
  expect_identical(out$b, kronel_from_ticks(rev(ticks)))
  expect_identical(kronel_columns_to_ticks(out), transform(df, b = as.integer(b)))
})

test_that("kronel columns go to text that reads back exactly, through fwrite too", {
  k <- as_kronel(c("2024-01-01", "2024-07-02.5", NA))
  df <- data.frame(id = 1:3, when = k, span = spanel(c(1.5, NA, -0.25)),
                   period = kronel_interval(k, as_kronel("2025-01-01")))
  text <- kronel_columns_to_text(df)
  expect_identical(lapply(text, class),
                   list(id = "integer", when = "character", span = "character",
                        period = "character"))
  expect_identical(as_kronel(text$when), df$when)
  expect_identical(as_spanel(text$span), df$span)
  expect_identical(as_kronel_interval(text$period), df$period)
  expect_error(kronel_columns_to_text(k), "`data` must be a data frame.",
               fixed = TRUE)
  skip_if_not_installed("data.table")
  path <- withr::local_tempfile(fileext = ".csv")
  data.table::fwrite(kronel_columns_to_text(data.table::as.data.table(df)), path)
  back <- data.table::fread(path, colClasses = list(character = 2:4))
  expect_identical(as_kronel(back$when, blank_is_NA = TRUE), df$when)
})
