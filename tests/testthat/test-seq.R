# seq() of dates: steps by a duration or by calendar units.

test_that("seq() steps through dates by a duration", {
  from <- as_kronel("2024-01-01")
  expect_identical(format(seq(from, by = spanel(0.25), length.out = 5)),
                   format(from + spanel(c(0, 0.25, 0.5, 0.75, 1))))
  expect_identical(seq(from, to = as_kronel("2025-01-01"), by = spanel(0.375)),
                   from + spanel(c(0, 0.375, 0.75)))
  expect_identical(seq(from, to = as_kronel("2023-01-01"), by = spanel(-0.5)),
                   from + spanel(c(0, -0.5, -1)))
  expect_identical(seq(from, by = spanel(1), length.out = 0), kronel:::new_kronel())
  expect_identical(raw_data(seq(kronel(2998, 1, 1), by = spanel(1), length.out = 3)),
                   c(2998L, 2999L, 3000L) * 534360L)
  expect_identical(seq(from, to = as_kronel("2024-01-02"), length.out = 3),
                   as_kronel(c("2024-01-01", "2024-01-01.5", "2024-01-02")))
})

test_that("seq() takes calendar steps counted from `from`", {
  from <- as_kronel("2024-01-31.25")
  expect_identical(format(seq(from, by = "month", length.out = 4, invalid = "previous")),
                   c("2024-01-31.25", "2024-02-29.25", "2024-03-31.25", "2024-04-30.25"))
  expect_identical(seq(from, by = "-1 year", length.out = 3),
                   kronel_add(from, c(0L, -1L, -2L), "year"))
  # Never past `to`, also when the last day overflows beyond it.
  expect_identical(format(seq(from, to = as_kronel("2024-03-01"), by = "month", invalid = "overflow")),
                   "2024-01-31.25")
  expect_identical(format(seq(from, to = as_kronel("2024-03-02.5"), by = "month", invalid = "overflow")),
                   c("2024-01-31.25", "2024-03-02.25"))
  expect_identical(format(seq(as_kronel("2024-05-31"), to = as_kronel("2023-10-01"), by = "-1 quarter",
                              invalid = "NA")),
                   c("2024-05-31", NA, NA))
  expect_error(seq(from, by = "month", length.out = 2),
               "Can't add 1 month to `from[1]` (2024-01-31.25)", fixed = TRUE)
})

test_that("calendar sequences agree with seq.Date and clock's date_seq()", {
  skip_without_peer("clock")
  set.seed(304)
  starts <- shift_fixture(40)
  days <- as.Date(starts)
  # Per step, the sequences from every start that base R keeps in the range.
  for (by in c("day", "3 days", "2 weeks", "-1 week")) {
    expected <- each_of(seq_along(days), function(i) seq(days[i], by = by, length.out = 30))
    inside <- vapply(expected, function(e) {
      all(e >= as.Date("1000-01-01") & e <= as.Date("3000-01-01"))
    }, NA)
    expect_identical(each_of(which(inside), function(i) {
      as.Date(seq(starts[i], by = by, length.out = 30))
    }), expected[inside], info = by)
  }
  early <- which(get_year(starts) < 2995)
  expect_identical(
    each_of(early, function(i) {
      as.Date(seq(starts[i], by = "2 months", length.out = 18, invalid = "previous"))
    }),
    each_of(early, function(i) {
      clock::date_seq(days[i], by = clock::duration_months(2), total_size = 18,
                      invalid = "previous")
    })
  )
})

test_that("daily and weekly sequences are kronel_add() of each step, to the tick", {
  # Across years of both lengths, with a time of day, forwards and back,
  # steps that skip whole years, up to `to` and near the ends of the range.
  set.seed(305)
  froms <- c(as_kronel(c("2000-02-28.37", "1999-12-31.9", "1000-01-01", "2999-12-30.5")),
             as_kronel(as.Date("1000-01-01") + sample(0:730000, 20)) +
               spanel(runif(20, 0, 1 / 366)))
  # Each sequence under its start and step, compared all at once below; a
  # sequence refused as too long is TRUE.
  by_length <- want_by_length <- up_to <- want_up_to <- list()
  for (i in seq_along(froms)) {
    from <- froms[i]
    for (by in c("day", "-1 day", "3 days", "2 weeks", "-1 week", "400 days", "-1000 days")) {
      parts <- strsplit(by, " ")[[1]]
      count <- if (length(parts) == 2) as.integer(parts[1]) else 1L
      unit <- sub("s$", "", parts[length(parts)])
      n <- sample(1:2000, 1)
      steps <- (seq_len(n) - 1L) * count
      expected <- kronel_add(rep(from, n), steps, unit)
      case <- paste(i, by)
      by_length[[case]] <- tryCatch(seq(from, by = by, length.out = n),
                                    error = function(e) grepl("too long", conditionMessage(e)))
      # Past the end of the range, the sequence is too long.
      want_by_length[[case]] <- if (anyNA(expected)) TRUE else expected
      expected <- expected[!is.na(expected)]
      if (length(expected) > 1) {
        to <- expected[length(expected)] + spanel(if (count > 0) 1e-6 else -1e-6)
        up_to[[case]] <- seq(from, to = to, by = by)
        want_up_to[[case]] <- expected
      }
    }
  }
  expect_identical(by_length, want_by_length)
  expect_identical(up_to, want_up_to)
})

test_that("seq() with steps longer than the range starts at `from`, without warnings", {
  from <- as_kronel("2024-01-01")
  expect_no_warning(out <- seq(from, by = "99999999999 days", length.out = 1))
  expect_identical(out, from)
  expect_no_warning(out <- seq(from, to = from + spanel(1), by = "3000000000 days"))
  expect_identical(out, from)
  expect_error(seq(from, by = "-99999999999 months", length.out = 2), "`length.out` is too long")
})

test_that("seq() refuses sequences it cannot make, before allocating them", {
  from <- as_kronel("2024-01-01")
  expect_error(seq(from, by = spanel(1), length.out = 3000),
               "`length.out` is too long: the sequence would leave the range of dates", fixed = TRUE)
  for (by in list(spanel(1), spanel(-0.001), "day", "-3 months")) {
    expect_error(seq(from, by = by, length.out = .Machine$integer.max), "`length.out` is too long")
  }
  expect_error(seq(from, by = spanel(0), length.out = 2),
               "`by` must be a single spanel that is neither NA nor zero.", fixed = TRUE)
  expect_error(seq(from, to = as_kronel("2023-01-01"), by = spanel(1)),
               "`by` must go from `from` towards `to`.", fixed = TRUE)
  expect_error(seq(from, to = as_kronel("2023-01-01"), by = "month"),
               "`by` must go from `from` towards `to`.", fixed = TRUE)
  expect_error(seq(from, by = spanel(1)),
               "Exactly one of `to` and `length.out` must be given.", fixed = TRUE)
  expect_error(seq(from, by = spanel(1), length.out = 1.5),
               "`length.out` must be a single whole number, at least 0.", fixed = TRUE)
  for (by in list("fortnight", "1.5 days", "2  days", 1, c("day", "week"))) {
    expect_error(seq(from, by = by, length.out = 2), "`by` must be a spanel or a calendar step")
  }
  expect_error(seq(from, by = "0 days", length.out = 2), "`by` must not be a step of zero.", fixed = TRUE)
  expect_error(seq(from, length.out = 2), "Without `by`, both `to` and `length.out` must be given.",
               fixed = TRUE)
})

test_that("hourly and quarter-hourly sequences keep to whole clock times", {
  from <- as_kronel("2024-12-31 22:00", format = "%F %R")
  expect_identical(format(seq(from, by = "hour", length.out = 4), "%F %R"),
                   c("2024-12-31 22:00", "2024-12-31 23:00", "2025-01-01 00:00", "2025-01-01 01:00"))
  expect_identical(format(seq(from, to = kronel_add(from, 1L, "hour"), by = "15 min"), "%R"),
                   c("22:00", "22:15", "22:30", "22:45", "23:00"))
  expect_identical(format(seq(from, by = "-2 hours", length.out = 2), "%R"), c("22:00", "20:00"))
  # A year of hours is every hour of the clock, in both kinds of year.
  year <- seq(as_kronel("2023-01-01"), to = as_kronel("2025-01-01"), by = "hour")
  expect_length(year, (365 + 366) * 24 + 1)
  expect_identical(get_minute(year), rep(0L, length(year)))
  expect_identical(get_hour(year), rep_len(0:23, length(year)))
})
