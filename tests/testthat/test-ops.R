# Operators between the kronel classes and base R's dates, clock times,
# durations, numbers and text. Before R 4.3, R's dispatch does not reach
# kronel's method when the other side is a Date, POSIXct or difftime, so
# those cases call the method as later versions do.

ops <- kronel:::kronel_ops

test_that("dates compare with Date values as instants, like base R's Dates", {
  set.seed(111)
  days <- as.Date("1000-01-01") + sample(0:730484, 4000, replace = TRUE)
  other <- c(days[1:50], as.Date("1000-01-01") + sample(0:730484, 3950, replace = TRUE))
  x <- as_kronel(days)
  for (op in c("==", "!=", "<", "<=", ">", ">=")) {
    base <- get(op)(days, other)
    expect_identical(ops(op, x, other), base, info = op)
    expect_identical(ops(op, other, x), get(op)(other, days), info = op)
    # Date text reaches the method through R's own dispatch.
    expect_identical(get(op)(x, format(other)), base, info = op)
  }
  # A time of day is later than the start of that day.
  noon <- as_kronel("2020-01-01.5")
  expect_identical(ops(">", noon, as.Date("2020-01-01")), TRUE)
  expect_identical(ops("==", noon, as.POSIXct("2020-01-01 12:00", tz = "UTC")), TRUE)
  expect_identical(noon > c("2020-01-01", "2020-01-01.75", NA), c(TRUE, FALSE, NA))
  expect_identical(noon == NA, NA)
})

test_that("the other side of a comparison is read strictly, or refused", {
  x <- as_kronel(c("2020-01-01", "2021-01-01"))
  expect_error(x < "2020-13-01", "`month` must be 1 to 12 inclusive.", fixed = TRUE)
  expect_error(ops("<", x, as.Date("3001-01-01")), "outside valid `kronel` interval",
               fixed = TRUE)
  expect_error(x < c("2020-01-01", "2020-01-01", "2020-01-01"),
               "Lengths of the left operand (2) and the right operand (3) must be equal, or 1.",
               fixed = TRUE)
  expect_snapshot(error = TRUE, variant = snapshot_variant(), {
    x < spanel(1)
    x == 20200101
    spanel(1) > 1
    spanel(1) == x
  })
})

test_that("arithmetic with base R's dates, clock times and numbers says what to write", {
  x <- as_kronel("2024-01-01")
  d <- as.Date("2024-01-01")
  t <- as.POSIXct("2024-01-01 12:00", tz = "UTC")
  days <- as.difftime(1, units = "days")
  expect_snapshot(error = TRUE, variant = snapshot_variant(), {
    x + 1
    1L - x
    x * 2
    spanel(1) + 1
    ops("-", x, d)
    ops("-", t, x)
    ops("+", x, d)
    ops("+", d, spanel(1))
    ops("-", t, spanel(1))
    ops("+", x, days)
    ops("+", spanel(1), days)
  })
  # What the messages suggest works.
  expect_identical(x - as_kronel(d), spanel(0))
  expect_identical(as_kronel(d) + spanel(1), as_kronel("2025-01-01"))
  expect_identical(as_kronel(as.POSIXct(x, tz = "UTC") + days), as_kronel("2024-01-02"))
})

test_that("lubridate's periods and durations are refused with the kronel_add() call", {
  skip_without_peer("lubridate")
  x <- as_kronel(c("2024-01-31.5", "2024-02-29"))
  says <- function(expr, write) {
    e <- tryCatch(expr, error = identity)
    expect_s3_class(e, "kronel_error")
    expect_true(grepl(write, conditionMessage(e), fixed = TRUE),
                label = conditionMessage(e))
  }
  says(x + lubridate::days(1), "is not permitted. Move a date by calendar units with `kronel_add()`: write `kronel_add(x, 1L, \"day\")`.")
  says(lubridate::weeks(2) + x, "`kronel_add(x, 14L, \"day\")`")
  says(x - lubridate::period(1, "month"),
       "`kronel_add(x, -1L, \"month\", invalid = \"NA\")`. `invalid = \"NA\"` gives NA")
  says(x + (lubridate::days(1) + lubridate::hours(2)),
       "`kronel_add(kronel_add(x, 1L, \"day\"), 2L, \"hour\")`")
  says(x + lubridate::days(1:2), "`kronel_add(x, n, \"day\")`, `n` the counts of each element")
  says(x + lubridate::seconds(30),
       "`kronel_add(x, n, \"minute\")`, `n` in whole minutes: a kronel keeps no seconds.")
  says(x + lubridate::seconds(120), "`kronel_add(x, 2L, \"minute\")`.")
  says(lubridate::days(1) - x, "A date can't be subtracted from a Period")
  says(x * lubridate::days(1), "<kronel> * <Period> is not permitted")
  says(x - lubridate::ddays(2), "write `kronel_add(x, -2L, \"day\")`")
  says(lubridate::dhours(36) + x, "write `kronel_add(x, 36L, \"hour\")`")
  says(x + lubridate::dseconds(5), "`x + spanel(5 / 31556952)`")
  # What the messages suggest gives what lubridate gives for the same dates.
  p <- as.POSIXct(x, tz = "UTC")
  expect_identical(as.POSIXct(kronel_add(kronel_add(x, 1L, "day"), 2L, "hour"), tz = "UTC"),
                   p + lubridate::days(1) + lubridate::hours(2))
  expect_identical(as.POSIXct(kronel_add(x, 1L, "month", invalid = "NA"), tz = "UTC"),
                   p + lubridate::period(1, "month"))
  # Durations and periods still add to base R's dates as lubridate has them.
  expect_identical(as.Date("2024-01-01") + lubridate::days(1), as.Date("2024-01-02"))
})

test_that("kronel's methods decide against base R's classes from R 4.3", {
  skip_if(getRversion() < "4.3.0")
  x <- as_kronel(c("1999-06-01", "2021-01-01"))
  expect_identical(x > as.Date("2020-01-01"), c(FALSE, TRUE))
  expect_identical(as.Date("2020-01-01") < x, c(FALSE, TRUE))
  expect_error(as.Date("2024-01-01") + spanel(1), "as_kronel(x) + spanel(1)", fixed = TRUE)
  expect_error(x + as.difftime(1, units = "days"), "is not permitted", fixed = TRUE)
})

test_that("dates, durations and intervals are not numbers", {
  x <- as_kronel("2024-01-01")
  expect_false(is.numeric(x))
  expect_false(is.numeric(spanel(1)))
  expect_false(is.numeric(kronel_interval(x, x + spanel(1))))
})

test_that("integer-stored values take the fast paths with the general answers", {
  # The same ticks stored as doubles go the general way; stored values out
  # of range are missing on both; no overflow warning escapes.
  lo <- 1000 * 534360
  hi <- 3000 * 534360
  span <- 2000 * 534360
  for (seed in 1:10) {
    set.seed(seed)
    n <- sample(0:40, 1)
    k <- sample(c(lo, hi, lo + 1, hi - 1, -5, hi + 7,
                  round(runif(30, lo, hi)), NA), n, replace = TRUE)
    s <- sample(c(span, -span, span + 1, 0, round(runif(30, -span, span)), NA),
                n, replace = TRUE)
    fast_k <- kronel:::new_kronel(as.integer(k))
    slow_k <- kronel:::new_kronel(as.double(k))
    fast_s <- kronel:::new_spanel(as.integer(s))
    slow_s <- kronel:::new_spanel(as.double(s))
    one <- if (n > 0) fast_k[sample(n, 1)] else fast_k[NA_integer_]
    for (op in c("==", "!=", "<", "<=", ">", ">=")) {
      f <- match.fun(op)
      expect_identical(f(fast_k, one), f(slow_k, one), info = op)
      expect_identical(f(fast_k, rev(fast_k)), f(slow_k, rev(slow_k)))
      expect_identical(f(fast_s, 0 * fast_s[1]), f(slow_s, 0 * slow_s[1]))
    }
    expect_no_warning(moved <- fast_k + fast_s)
    expect_identical(moved, slow_k + slow_s)
    expect_identical(fast_s + fast_k, slow_s + slow_k)
    expect_identical(fast_k - fast_s, slow_k - slow_s)
    expect_identical(fast_k - rev(fast_k), slow_k - rev(slow_k))
    expect_identical(fast_s - rev(fast_s), slow_s - rev(slow_s))
    expect_identical(fast_s + rev(fast_s), slow_s + rev(slow_s))
    for (f in list(min, max, range)) {
      for (na.rm in c(FALSE, TRUE)) {
        expect_identical(f(fast_k, na.rm = na.rm), f(slow_k, na.rm = na.rm))
        expect_identical(f(fast_s, na.rm = na.rm), f(slow_s, na.rm = na.rm))
      }
    }
  }
  expect_error(min(fast_k, na.rm = NA), "`na.rm` must be TRUE or FALSE.")
})

test_that("comparisons of plain vectors without missing values agree with the general path", {
  # No NA at all (the quick test settles them), one value out of range and
  # no NA, empty operands, and spanels.
  lo <- 1000 * 534360
  hi <- 3000 * 534360
  set.seed(41)
  valid <- round(runif(50, lo, hi))
  cases <- list(valid, c(valid, hi + 1), c(lo - 1, valid), numeric(), c(lo, hi))
  for (k in cases) {
    fast <- kronel:::new_kronel(as.integer(k))
    slow <- kronel:::new_kronel(as.double(k))
    one <- kronel:::new_kronel(as.integer(valid[1]))
    for (op in c("==", "!=", "<", "<=", ">", ">=")) {
      f <- match.fun(op)
      expect_identical(f(fast, one), f(slow, one), info = op)
      expect_identical(f(one, fast), f(one, slow), info = op)
      expect_identical(f(fast, rev(fast)), f(slow, rev(slow)), info = op)
    }
  }
  s <- kronel:::new_spanel(c(-3L, 0L, 5L, 2000L * 534360L + 1L))
  expect_identical(s > spanel(0), c(FALSE, FALSE, TRUE, NA))
  # Named dates take the general path, whose answers have no names.
  named <- as_kronel(c(a = "2020-01-01", b = "2021-01-01"))
  expect_identical(named > as_kronel("2020-06-01"), c(FALSE, TRUE))
})

# Date text, Date and POSIXct values meet kronels in matching and between()
# exactly as they do in comparisons.

# TRUE where some element of `table` equals `x[i]` by `==` (the other side
# converted first, as R before 4.3 needs for Date and POSIXct).
in_by_equality <- function(x, table) {
  table <- as_kronel(table)
  vapply(seq_along(x), function(i) {
    any(vapply(seq_along(table), function(j) {
      identical(x[i] == table[j], TRUE) || (is.na(x[i]) && is.na(table[j]))
    }, NA))
  }, NA)
}

test_that("%in% and match() agree with == for text, Date and POSIXct, seeded", {
  set.seed(20)
  for (trial in 1:25) {
    days <- as.Date("2023-12-20") + sample(0:40, 8, TRUE)
    f <- sample(c(0, 0, 0.5, 0.25), 8, TRUE)
    k <- as_kronel(days, day_fraction = f)
    k[sample.int(8, 1)] <- NA
    picks <- sample(days, 5)
    forms <- list(
      text = format(as_kronel(picks)),
      text_with_fraction = sprintf("%s.%s", format(picks), sample(c("0", "00", "5", "50"), 5, TRUE)),
      Date = picks,
      POSIXct = as.POSIXct(format(picks), tz = "UTC") + sample(c(0, 43200), 5, TRUE) # noon: 0.5
    )
    for (form in names(forms)) {
      table <- forms[[form]]
      expected <- in_by_equality(k, table)
      expect_identical(k %in% table, expected, label = form)
      expect_identical(!is.na(match(k, table)), expected, label = form)
      # The other way round, a table of dates.
      expect_identical(table %in% k, in_by_equality(as_kronel(table), k), label = form)
    }
  }
})

test_that("matching finds missing values and refuses what == refuses", {
  k <- as_kronel(c("2024-01-15", NA, "2024-03-01.5"))
  expect_identical(k %in% c(NA, "2024-01-15"), c(TRUE, TRUE, FALSE))
  expect_identical(k %in% NA, c(FALSE, TRUE, FALSE))
  expect_identical(match("2024-03-01.50", k), 3L)
  expect_identical(k %in% k[3:1], c(TRUE, TRUE, TRUE))
  # Before, the first gave FALSE without a word.
  expect_identical(as_kronel("2024-01-15") %in% "2024-01-15", TRUE)
  expect_error(k %in% c("2024-01-15", "2024-13-01"), class = "kronel_error_invalid_date")
  expect_error(k %in% c("2024-01-15", "2024-13-01"),
               'Can\'t convert `table[2]` ("2024-13-01")', fixed = TRUE)
  expect_error(match("15/01/2024", k), "`x[1]`", fixed = TRUE)
  expect_error(k %in% 20240115, "Can't match <kronel> with <double>", fixed = TRUE)
  expect_error(k %in% factor("2024-01-15"), "Can't match <kronel>", fixed = TRUE)
})

test_that("dplyr::between() takes text and base dates as bounds", {
  skip_if_not_installed("dplyr")
  k <- as_kronel(c("2023-12-31.9", "2024-01-01", "2024-06-30.5", "2024-07-01", NA))
  expected <- k >= "2024-01-01" & k <= "2024-06-30.5"
  expect_identical(dplyr::between(k, "2024-01-01", "2024-06-30.5"), expected)
  expect_identical(dplyr::between(k, as.Date("2024-01-01"), as.Date("2024-07-01")),
                   k >= "2024-01-01" & k <= "2024-07-01")
  expect_error(dplyr::between(k, "2024-01-01", "June"), class = "kronel_error_invalid_date")
})
