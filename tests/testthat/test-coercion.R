# Date text, Date and POSIXct values meet kronels in matching, assignment,
# combination and between() exactly as they do in comparisons.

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

test_that("assignment and combination read text, Date and POSIXct strictly", {
  k <- as_kronel(c("2024-01-15", "2024-02-01", "2024-03-01"))
  k[2] <- "2024-05-01.5"
  k[[3]] <- as.Date("2020-01-01")
  expect_identical(format(k), c("2024-01-15.0", "2024-05-01.5", "2020-01-01.0"))
  k[1] <- as.POSIXct("2024-06-01 18:00", tz = "UTC")
  expect_identical(k[1], as_kronel("2024-06-01.75"))
  expect_error(k[1] <- "2024-02-30", 'Can\'t convert `value[1]` ("2024-02-30")', fixed = TRUE,
               class = "kronel_error_invalid_date")
  expect_error(k[1] <- 5L, "Can't convert `value` <integer> to <kronel>.", fixed = TRUE)

  both <- c(k[1], "2024-12-31", as.Date("2020-02-02"))
  expect_identical(both, as_kronel(c("2024-06-01.75", "2024-12-31", "2020-02-02")))
  expect_identical(vctrs::vec_c(as.Date("2020-02-02"), k[1]),
                   as_kronel(c("2020-02-02", "2024-06-01.75")))
  expect_error(c(k, "2024-1-1"), 'element 1 of argument 2 ("2024-1-1")', fixed = TRUE,
               class = "kronel_error_invalid_date")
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

test_that("functions that want a kronel say how to make one", {
  expect_error(kronel_floor(as.Date("2024-01-01"), "day"),
               "`x` must be a kronel vector. Convert it first, as in `as_kronel(x)`.",
               fixed = TRUE, class = "kronel_error_type")
  expect_error(decimal_year(1), "Make one with `as_kronel()`", fixed = TRUE)
})

test_that("vctrs::vec_in() follows the same rules", {
  k <- as_kronel(c("2024-01-15", "2024-03-01.5", NA))
  expect_identical(vctrs::vec_in(k, c("2024-03-01.50", NA)), c(FALSE, TRUE, TRUE))
  expect_error(vctrs::vec_in(k, "x"), class = "kronel_error_invalid_date")
})
