# The kronel class: constructors, conversions, accessors and the behaviour of
# an R vector class.

test_that("kronel() agrees with base R's calendar for integer and double fields", {
  set.seed(61)
  days <- sample(as.Date("1000-01-01") + 0:730484, 3000)
  y <- as.integer(format(days, "%Y"))
  m <- as.integer(format(days, "%m"))
  d <- as.integer(format(days, "%d"))
  f <- sample(0:1463, 3000, replace = TRUE) / 1464
  tpd <- ifelse(is_leap(y), 1460, 1464)
  expected <- y * 534360 + (as.integer(format(days, "%j")) - 1) * tpd +
    round_even(f * tpd)

  from_int <- kronel(y, m, d, f)
  expect_s3_class(from_int, "kronel")
  expect_identical(raw_data(from_int), as.integer(expected))
  # All-double fields with one fraction take the double routine; mixed
  # fields are converted one by one. Both must agree with the integers.
  expect_identical(kronel(as.double(y), as.double(m), as.double(d), 0.25),
                   kronel(y, m, d, 0.25))
  expect_identical(kronel(y, as.double(m), d, f), from_int)
  expect_identical(as.Date(from_int), days)
  expect_identical(get_ymdf(from_int),
                   data.frame(year = y, month = m, day = d,
                              day_fraction = get_day_fraction(from_int)))
})

test_that("kronel() recycles length 1 only and names the arguments", {
  expect_identical(raw_data(kronel(2024, 1:3, 1)),
                   raw_data(kronel(c(2024, 2024, 2024), 1:3, c(1, 1, 1))))
  expect_identical(kronel(integer(), 1, 1), kronel:::new_kronel())
  expect_identical(kronel(2024, 1, 1, numeric()), kronel:::new_kronel())
  expect_error(kronel(2024, 1:2, 1:3), paste0(
    "Lengths of `year` (1), `month` (2), `day` (3) and `day_fraction` (1) ",
    "must be equal, or 1."), fixed = TRUE)
  # Multiples are refused too: a half-length argument is a mistake.
  expect_error(kronel(2024, 1:2, 1:4), "must be equal, or 1.", fixed = TRUE)
  expect_error(start_anniversary(2024, integer(), 1:2),
               "Lengths of `year` (1), `month` (0) and `day` (2) must be equal, or 1.",
               fixed = TRUE)
})

test_that("kronel() checks its arguments before the calendar", {
  cases <- list(
    list(quote(kronel("2024", 1, 1)), "`year` must be an integer or double vector."),
    list(quote(kronel(2024, factor(1), 1)), "`month` must be an integer or double vector."),
    list(quote(kronel(2024, 1.5, 1)), "`month` must hold whole numbers."),
    list(quote(kronel(2024, 1, NaN)), "`day` must hold whole numbers."),
    list(quote(kronel(2024, 1, Inf)), "`day` must hold whole numbers."),
    list(quote(kronel(2024, 1, 1, "0")), "`day_fraction` must be an integer or double vector."),
    list(quote(kronel(2024, 1, 1, strict = NA)), "`strict` must be TRUE or FALSE."),
    list(quote(kronel(2024, 1, 1, strict = c(TRUE, FALSE))), "`strict` must be TRUE or FALSE."),
    list(quote(kronel(2023, 2, 29)), "`day` must be 1 to M, where M is the number of days in the month."),
    # Whole numbers beyond the integer range are just out of range.
    list(quote(kronel(1e10, 1, 1)), "`year` is outside [1000,2999] and date is not 3000-01-01.0."),
    list(quote(kronel(2024, -1e12, 1)), "`month` must be 1 to 12 inclusive."),
    list(quote(kronel(2024L, 1L, 1L, 1.5)), "`day_fraction` must be in the interval [0,1].")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE)
  }
  expect_identical(raw_data(kronel(c(1e10, 2024), 1, c(1, 1e12), strict = FALSE)),
                   c(NA_integer_, NA_integer_))
})

test_that("strict constructors name the first invalid element and keep the reason", {
  expect_snapshot(error = TRUE, {
    kronel(2023, 2, 27:30)
    kronel(c(2024, NA, 2024), c(1, 1, 13), 1)
    kronel(2024L, 1L, 1L, c(0, NA, NaN))
    kronel(c(1999, 3000), 1, 1, 0.5)
    kronel(c(2024, 1e10), 1, 1)
    start_anniversary(2021, 2, c(28, 30))
    as_kronel(as.Date(c("2024-01-01", NA, "3001-01-01")))
    as_kronel(as.Date("2024-12-31"), day_fraction = c(0, 0.5, 2))
    as_kronel(as.Date(c("2024-12-31", "2024-12-30")), day_fraction = -1)
    as_spanel(c("1", NA, "1e3"))
  })
  # Missing input is NA, never an error; only the first failure is named.
  expect_identical(is.na(kronel(c(NA, 2024), 1, 1)), c(TRUE, FALSE))
})

test_that("double fields take the cheap path and still name their faults", {
  set.seed(66)
  y <- sample(1000:2999, 5000, replace = TRUE)
  m <- sample(1:12, 5000, replace = TRUE)
  d <- sample(1:28, 5000, replace = TRUE)
  expect_identical(kronel(as.double(y), as.double(m), as.double(d)), kronel(y, m, d))
  expect_identical(kronel(as.double(y), as.double(m), 1), kronel(y, m, 1L))
  expect_identical(kronel(c(a = 2024), 1, 1), kronel(2024L, 1L, 1L))
  expect_identical(kronel(c(2024, NA), 1, 1), kronel(c(2024L, NA), 1L, 1L))
  expect_error(kronel(c(2024, 2024.5), 1, 1), "`year` must hold whole numbers.", fixed = TRUE)
  expect_error(kronel(2024, 1, c(1, NaN)), "`day` must hold whole numbers.", fixed = TRUE)
  expect_error(start_anniversary(2024, 1.5, 1), "`month` must hold whole numbers.", fixed = TRUE)
})

test_that("constructors give valid dates or NA, never hidden out-of-range values", {
  set.seed(62)
  n <- 2000
  y <- sample(c(990:1010, 2990:3010, NA), n, replace = TRUE)
  m <- sample(c(-1:14, NA), n, replace = TRUE)
  d <- sample(c(-1:33, NA), n, replace = TRUE)
  f <- sample(c(-0.5, 0, 0.5, 1, 1.5, NA, NaN), n, replace = TRUE)
  expect_valid_or_na(kronel(y, m, d, f, strict = FALSE))
  expect_valid_or_na(kronel(as.double(y), m, d, strict = FALSE))
  expect_valid_or_na(start_anniversary(y, m, d, strict = FALSE))
  expect_valid_or_na(as_kronel(sprintf("%04d-%02d-%02d", y, m, d), strict = FALSE))
  expect_valid_or_na(with_day_fraction(random_kronels(n), f, strict = FALSE))
  expect_valid_or_na(from_decimal_year(runif(n, 990, 3010), strict = FALSE))
  # NA travels through every constructor, even under strict.
  expect_identical(raw_data(kronel(NA, 1, 1)), NA_integer_)
  expect_identical(raw_data(kronel(2024, 1, 1, NA)), NA_integer_)
  expect_identical(raw_data(start_anniversary(2024, NA, 1)), NA_integer_)
  expect_identical(raw_data(as_kronel(NA)), NA_integer_)
  expect_identical(raw_data(as_kronel(NA_character_)), NA_integer_)
  expect_identical(raw_data(as_kronel(as.Date(NA))), NA_integer_)
  expect_identical(raw_data(as_kronel(as.POSIXct(NA))), NA_integer_)
})

test_that("start anniversaries land on the grid and come back as their day", {
  cases <- data.frame(
    y = c(2021, 2021, 2024, 2999, 3000),
    m = c(2, 3, 1, 12, 1),
    d = c(29, 1, 1, 31, 1),
    ticks = c(2021 * 534360 + 86317, 2021 * 534360 + 86682, 2024 * 534360,
              2999 * 534360 + 532897, 1603080000)
  )
  x <- start_anniversary(cases$y, cases$m, cases$d)
  expect_identical(raw_data(x), as.integer(cases$ticks))
  # All 366 slots of a common and a leap year, and back.
  slots <- as.Date("2024-01-01") + 0:365
  for (year in c(2023L, 2024L)) {
    m <- as.integer(format(slots, "%m"))
    d <- as.integer(format(slots, "%d"))
    a <- start_anniversary(year, m, d)
    expect_identical(get_start_anniversary(a),
                     data.frame(year = rep(year, 366), month = m, day = d))
  }
  expect_identical(get_start_anniversary(as_kronel("2024-01-01.5"))$year, NA_integer_)
  expect_error(start_anniversary(2021, 2, 30),
               "`day` must be 1 to M, where M is the number of days in the month.",
               fixed = TRUE)
})

test_that("date text reads back exactly what format() writes", {
  set.seed(63)
  x <- random_kronels(5000)
  expect_identical(as_kronel(format(x, with_fraction = TRUE)), x)
  # Without fractions the text is the day, read back at day_fraction 0.
  expect_identical(as_kronel(format(x, with_fraction = FALSE)),
                   with_day_fraction(x, 0))
  # (3000-01-01 has no later instant: leave it out.)
  expect_identical(as_kronel(format(x[-2], with_fraction = FALSE), day_fraction = 0.5),
                   with_day_fraction(x[-2], 0.5))
})

test_that("as_kronel() reads text with the options of the readers", {
  expect_identical(raw_data(as_kronel(c("2024-01-01", NA, "2024-01-01.5"))),
                   c(1081544640L, NA, 1081545370L))
  expect_identical(raw_data(as_kronel(c("2024-01-01", "2024-01-02"),
                                      day_fraction = c(0.5, 0))),
                   c(1081545370L, 1081546100L))
  expect_identical(raw_data(as_kronel(c("", "2024-13-01"), blank_is_NA = TRUE,
                                      strict = FALSE)),
                   c(NA_integer_, NA_integer_))
  expect_identical(as_kronel(character()), kronel:::new_kronel())
  expect_error(as_kronel(""), "Blank kronel text (and blank_is_NA is FALSE).",
               fixed = TRUE)
  expect_error(as_kronel("2024-13-01"), "`month` must be 1 to 12 inclusive.",
               fixed = TRUE)
  expect_error(as_kronel("2024-01-01", blank_is_NA = "yes"),
               "`blank_is_NA` must be TRUE or FALSE.", fixed = TRUE)
  expect_error(as_kronel(c("2024-01-01", "2024-01-02"), day_fraction = c(0, 0.5, 1)),
               "Lengths of `x` (2) and `day_fraction` (3) must be equal, or 1.",
               fixed = TRUE)
  expect_error(as_kronel("2024-01-01", fraction = 0.5),
               "Unexpected argument `fraction`.", fixed = TRUE)
  expect_error(as_kronel(20240101), "give their layout, `as_kronel(x, format = \"%Y%m%d\")`",
               fixed = TRUE)
  expect_error(as_kronel(TRUE), paste0(
    "`x` of class <logical> cannot be converted to a kronel unless it holds only NA."),
    fixed = TRUE)
})

test_that("a Date's day fraction must lie in [0, 1], as for the other constructors", {
  d <- as.Date(c("2024-12-31", "2024-06-01"))
  for (bad in list(2, -1, 366, 1.0000001, NaN, c(0.5, 2))) {
    expect_error(as_kronel(d, day_fraction = bad),
                 "`day_fraction` must be in the interval [0,1].", fixed = TRUE)
  }
  expect_identical(is.na(as_kronel(d, day_fraction = c(2, 0.5), strict = FALSE)),
                   c(TRUE, FALSE))
  expect_identical(is.na(as_kronel(d, day_fraction = -1, strict = FALSE)), c(TRUE, TRUE))
  expect_identical(as_kronel(d, day_fraction = c(1, 0)),
                   as_kronel(c("2025-01-01", "2024-06-01")))
  expect_identical(is.na(as_kronel(d, day_fraction = NA)), c(TRUE, TRUE))
})

test_that("Date values convert both ways over the whole range", {
  days <- as.Date("1000-01-01") + 0:730484
  x <- as_kronel(days)
  expect_identical(as.Date(x), days)
  expect_identical(get_day_fraction(x), rep(0, length(days)))
  expect_identical(as.Date(as_kronel(days[1:3], day_fraction = c(0, 0.5, 1))),
                   days[c(1, 2, 4)])
  # A Date stored as an integer is the same day.
  expect_identical(as_kronel(structure(0L, class = "Date")), kronel(1970, 1, 1))
  # The last instant converts both ways, although the Date routine refuses
  # its day; any later time of that day is out of range.
  expect_identical(as.Date(kronel(3000, 1, 1)), as.Date("3000-01-01"))
  expect_identical(as_kronel(as.Date(c("3000-01-01", "2999-12-31"))),
                   kronel(c(3000, 2999), c(1, 12), c(1, 31)))
  expect_identical(raw_data(as_kronel(as.Date("3000-01-01"), c(0.5, 0), strict = FALSE)),
                   c(NA, max_k))
  expect_error(as_kronel(as.Date("3001-01-01")),
               "`Date` calendar year is outside valid `kronel` interval [1000,3000).",
               fixed = TRUE)
  expect_identical(as.Date(kronel:::new_kronel(NA_integer_)), as.Date(NA))
})

test_that("POSIXct values convert through their wall-clock time of day", {
  set.seed(64)
  x <- random_kronels(2000)
  # Clock time goes out to the nearest minute, and that minute's tick is
  # at most one tick away.
  expect_true(all(abs(raw_data(as_kronel(as.POSIXct(x, tz = "UTC"))) - raw_data(x)) <= 1L))
  noon <- as.POSIXct(c("2024-03-31 12:00", "2024-10-27 12:00", "2024-06-01 18:00"),
                     tz = "Europe/Paris")
  expect_identical(get_day_fraction(as_kronel(noon, tz = "Europe/Paris")), c(0.5, 0.5, 0.75))
  expect_identical(as.Date(as_kronel(noon, tz = "Europe/Paris")),
                   as.Date(c("2024-03-31", "2024-10-27", "2024-06-01")))
  back <- as.POSIXct(as_kronel("2024-10-27.5"), tz = "Europe/Paris")
  expect_identical(format(back, "%Y-%m-%d %H:%M:%S"), "2024-10-27 12:00:00")
  expect_error(as.POSIXct(x, tz = NA), "`tz` must be a single string.", fixed = TRUE)
})

test_that("format() writes fractions when some element has one", {
  x <- as_kronel(c(a = "2024-01-01", b = "2024-03-01.25", c = NA))
  expect_identical(format(x), c(a = "2024-01-01.0", b = "2024-03-01.25", c = NA))
  expect_identical(format(x[1]), c(a = "2024-01-01"))
  expect_identical(format(x[1], with_fraction = TRUE), c(a = "2024-01-01.0"))
  expect_identical(as.character(x, with_fraction = FALSE),
                   c(a = "2024-01-01", b = "2024-03-01", c = NA))
  expect_error(format(x, with_fraction = "yes"), "`with_fraction` must be TRUE or FALSE.",
               fixed = TRUE)
  expect_output(print(unname(x)), "2024-01-01.0  2024-03-01.25 <NA>", fixed = TRUE)
  expect_output(print(kronel:::new_kronel()), "<kronel[0]>", fixed = TRUE)
})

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

test_that("decimal years round-trip exactly for every kind of value", {
  set.seed(65)
  x <- random_kronels(100000)
  y <- decimal_year(x)
  expect_identical(from_decimal_year(y), x)
  expect_identical(floor(y), as.double(get_year(x)))
  expect_equal(y, raw_data(x) / 534360)
  expect_identical(decimal_year(kronel(2024, 1, 1)), 2024)
  expect_identical(decimal_year(kronel:::new_kronel(NA_integer_)), NA_real_)
  expect_identical(from_decimal_year(c(1000, 3000, NA)),
                   kronel:::new_kronel(c(min_k, max_k, NA)))
  # Half a tick away rounds to the nearest tick.
  expect_identical(raw_data(from_decimal_year(2024 + 0.4 / 534360)), 2024L * 534360L)
  expect_identical(raw_data(from_decimal_year(c(999.99, 3000.01, NaN), strict = FALSE)),
                   rep(NA_integer_, 3))
  for (bad in list(999.99, 3000.01, NaN, Inf)) {
    expect_error(from_decimal_year(bad), "`x` must be decimal years from 1000 to 3000.",
                 fixed = TRUE)
  }
})

test_that("kronel vectors behave like R vectors", {
  x <- as_kronel(c("2024-06-01", "2023-01-01.5", NA, "2024-06-01"))
  expect_identical(format(sort(x)), c("2023-01-01.5", "2024-06-01.0", "2024-06-01.0"))
  expect_identical(order(x), c(2L, 1L, 4L, 3L))
  expect_identical(x < x[1], c(FALSE, TRUE, NA, FALSE))
  expect_identical(x == x[4], c(TRUE, FALSE, NA, TRUE))
  expect_identical(unique(x), x[1:3])
  expect_identical(c(x[1], NA, x[2]), x[c(1, 3, 2)])
  expect_identical(rep(x[2], 2), x[c(2, 2)])
  expect_identical(max(x, na.rm = TRUE), x[1])
  expect_identical(raw_data(vctrs::vec_c(x[1], kronel(2020, 1, 1))),
                   c(raw_data(x[1]), 2020L * 534360L))
  expect_error(c(x, spanel(1)), "Can't combine argument 1 <kronel> and argument 2 <spanel>.",
               fixed = TRUE)
  # Bare vectors are not restored into dates: no raw integer hides inside.
  expect_error(x[1] <- 5L, "Can't convert `value` <integer> to <kronel>.", fixed = TRUE)
  expect_error(x[[1]] <- 5, "Can't convert `value` <double> to <kronel>.", fixed = TRUE)
  expect_error(vctrs::vec_cast(1L, x), class = "vctrs_error_incompatible_type")
  z <- x
  z[2] <- NA
  expect_identical(raw_data(z), raw_data(x)[c(1, 3, 3, 4)])
  expect_false(inherits(x, "Date"))
  expect_true(is_kronel(x))
  expect_false(is_kronel(as.Date("2024-01-01")))

  df <- data.frame(when = x)
  expect_identical(df$when, x)
  expect_output(print(df), "2023-01-01.5", fixed = TRUE)
  skip_if_not_installed("tibble")
  tb <- tibble::tibble(when = x)
  expect_output(print(tb), "<krnl>", fixed = TRUE)
  expect_output(print(tb), "2024-06-01.0", fixed = TRUE)
})
