# Taking dates apart: year, month, day, day fraction, day of the year,
# weekday and quarter; leap years.

test_that("accessors take dates apart and check their argument", {
  x <- kronel:::new_kronel(c(1081632605L, 1603080000L, 534359999L, NA))
  expect_identical(get_year(x), c(2024L, 3000L, NA, NA))
  expect_identical(get_month(x), c(3L, 1L, NA, NA))
  expect_identical(get_day(x), c(1L, 1L, NA, NA))
  expect_identical(get_day_fraction(x), c(0.25, 0, NA, NA))
  expect_identical(is.na(x), c(FALSE, FALSE, TRUE, TRUE))
  expect_true(anyNA(x))
  expect_false(anyNA(x[1:2]))
  # Text, which clock's generics do not take either: a Date is handed to
  # clock's get_year() and its kin whenever clock is loaded.
  for (f in list(get_year, get_month, get_day, get_day_fraction, get_ymdf,
                 get_start_anniversary, decimal_year)) {
    expect_error(f("2024-01-01"), "`x` must be a kronel vector.", fixed = TRUE)
  }
  expect_identical(get_ymdf(kronel:::new_kronel()),
                   data.frame(year = integer(), month = integer(), day = integer(),
                              day_fraction = double()))
})

test_that("with_day_fraction() moves dates within their day", {
  x <- as_kronel(c("2024-01-01.5", "2023-12-31"))
  expect_identical(format(with_day_fraction(x, 0.25)), c("2024-01-01.25", "2023-12-31.25"))
  expect_identical(format(with_day_fraction(x, c(0, 1))), c("2024-01-01", "2024-01-01"))
  expect_identical(raw_data(with_day_fraction(kronel(3000, 1, 1), 0.5, strict = FALSE)),
                   NA_integer_)
  expect_error(with_day_fraction(kronel(3000, 1, 1), 0.5), "Resulting kronel is invalid.",
               fixed = TRUE)
  expect_error(with_day_fraction(x, c(0, 0.5, 1)),
               "Lengths of `x` (2) and `day_fraction` (3) must be equal, or 1.", fixed = TRUE)
})

test_that("is_leap_year() answers for integer, double and kronel years", {
  expect_identical(is_leap_year(c(2000L, 1900L, 2024L, 999L, NA)), c(TRUE, FALSE, TRUE, NA, NA))
  expect_identical(is_leap_year(c(2000.9, 2003.99, 3000.5, NaN)), c(TRUE, FALSE, NA, NA))
  expect_identical(is_leap_year(as_kronel(c("2000-12-31", "2001-01-01", NA))), c(TRUE, FALSE, NA))
  expect_identical(is_leap_year(NA), NA)
  # Agreement with the Gregorian rule over every year of the range.
  expect_identical(is_leap_year(1000:3000), is_leap(1000:3000))
  expect_identical(is_leap_year(kronel(1000:2999, 6, 1)), is_leap(1000:2999))
  expect_error(is_leap_year("2024"),
               "`x` must be an integer or double vector of years, or a kronel vector.",
               fixed = TRUE)
  expect_error(is_leap_year(as.Date("2024-01-01")),
               "`x` must be an integer or double vector of years, or a kronel vector.",
               fixed = TRUE)
})

test_that("fields agree with lubridate on random dates", {
  skip_without_peer("lubridate")
  set.seed(201)
  x <- random_kronels(5000)
  d <- as.Date(x)
  expect_identical(get_yday(x), as.integer(lubridate::yday(d)))
  expect_identical(get_quarter(x), as.integer(lubridate::quarter(d)))
  for (ws in 1:7) {
    expect_identical(get_wday(x, week_start = ws),
                     as.integer(lubridate::wday(d, week_start = ws)), info = ws)
    for (abbr in c(TRUE, FALSE)) {
      ours <- get_wday(x, week_start = ws, label = TRUE, abbr = abbr)
      theirs <- lubridate::wday(d, week_start = ws, label = TRUE, abbr = abbr)
      expect_identical(levels(ours), levels(theirs), info = ws)
      expect_identical(as.character(ours), as.character(theirs), info = ws)
      expect_true(is.ordered(ours))
    }
  }
  expect_error(get_wday(x, label = NA), "`label` must be TRUE or FALSE.",
               fixed = TRUE)
})

test_that("fields carry NA and refuse what is not a date", {
  x <- kronel:::new_kronel(c(NA, 534359999L, 1603080001L, 1603080000L))
  expect_identical(get_yday(x), c(NA, NA, NA, 1L))
  expect_identical(get_wday(x), c(NA, NA, NA, 3L))
  expect_identical(get_quarter(x), c(NA, NA, NA, 1L))
  expect_identical(get_yday(kronel:::new_kronel()), integer())
  # Fields of named dates are unnamed; a date stored as a double (as
  # data.table's grouped mean() leaves it) gives the fields of its tick.
  named <- c(a = x[[4]])
  expect_identical(get_wday(named, week_start = 7L), 4L)
  expect_identical(get_yday(named), 1L)
  stored_double <- vctrs::new_vctr(c(1603080000.4, 1603079999.6, 3e9), class = "kronel")
  expect_identical(get_wday(stored_double), c(3L, 3L, NA))
  expect_identical(get_yday(stored_double), c(1L, 1L, NA))
  expect_error(get_yday(as.Date("2024-01-01")), "`x` must be a kronel vector.", fixed = TRUE)
  for (bad in list(0L, 8L, 1.5, NA, "1", 1:2)) {
    expect_error(get_wday(x, week_start = bad), "`week_start` must be a whole number", fixed = TRUE)
  }
})
