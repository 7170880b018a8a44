# The kronel class: its constructors and what they refuse.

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
  expect_snapshot(error = TRUE, variant = snapshot_variant(), {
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
