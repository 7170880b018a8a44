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
  expect_snapshot(error = TRUE, variant = snapshot_variant(), {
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

# Units with counts, zones per element, ts times, interval layouts, plot
# limits and slider bounds: each refusal is kronel's own, and says what to
# write.
test_that("time-series tools and lubridate habits are refused in kronel's words", {
  x <- as_kronel(c("2024-01-01", "2024-01-02"))
  iv <- kronel_interval(x[1], x[2])
  cases <- list(
    list(quote(kronel_floor(x, "1.5 hours")), "or in `n`, as in `unit = \"minute\", n = 15L`."),
    list(quote(kronel_add(x, 1L, "0 days")), "`unit` must count at least one unit, as in \"15 minutes\"."),
    list(quote(as_kronel(as.POSIXct(x), tz = c("UTC", "UTC", "UTC"))),
         "`tz` must be one time zone name, or one for each element of `x` (2), with no NA."),
    list(quote(as.POSIXct(x, tz = c("UTC", "Nowhere/City"))), "is not a time zone that R knows"),
    list(quote(as_kronel(ts(1:3))), "as in a ts made with a `start`"),
    list(quote(kronel_as_ts(1:2, x[c(2, 1)])), "`dates` must be increasing dates"),
    list(quote(kronel_as_ts(1:3, kronel(2023, 12, 30:31) + spanel(c(0, 0.5)))),
         "`x` must have one element or row for each of the 2 `dates`."),
    list(quote(format(iv, "%F", with_fraction = FALSE)),
         "`with_fraction` applies to kronel's own interval text"),
    list(quote(plot(x, 1:2, xlim = list(1, 2))), "`xlim` must be dates"),
    list(quote(kronel:::slider_minus_number(x, 7)), "`.before = ~ kronel_add(.x, -7L, \"day\")`")
  )
  for (case in cases) {
    e <- tryCatch(eval(case[[1]]), error = identity)
    expect_s3_class(e, "kronel_error")
    expect_null(conditionCall(e))
    expect_true(grepl(case[[2]], conditionMessage(e), fixed = TRUE),
                label = deparse1(case[[1]]))
  }
})

# Every reader raises the failure of one element in one form: its class,
# the `position`, the `input` (NULL where no text was given) and the
# `reason`, in a message "Can't convert <where>: <reason>". A reader that
# builds its own error shows up here.

test_that("every reader's element errors carry class, position and input", {
  date <- "kronel_error_invalid_date"
  duration <- "kronel_error_invalid_duration"
  interval <- "kronel_error_invalid_interval"
  k <- as_kronel(c("2024-01-01", "2024-01-02"))
  cases <- list(
    # kronel text: its own form, ISO date-times, with a day fraction, blank
    # text when not strict, and the hint of a layout that would read it
    list(quote(as_kronel(c("2024-01-01", "2024-02-30"))), date, 2L, "2024-02-30"),
    list(quote(as_kronel(c("2024-01-01T10:00:00Z", "2024-01-01T25:00:00Z"))),
         date, 2L, "2024-01-01T25:00:00Z"),
    list(quote(as_kronel(c("2024-01-01", "x", "y"), day_fraction = 0.5)), date, 2L, "x"),
    list(quote(as_kronel(c("2024-01-01", NA, ""), strict = FALSE)), date, 3L, ""),
    list(quote(as_kronel(c("2024-01-01", "31/12/2024"))), date, 2L, "31/12/2024"),
    # one layout, and several in turn
    list(quote(as_kronel(c("01/01/2024", "2024"), format = "%d/%m/%Y")), date, 2L, "2024"),
    list(quote(as_kronel(c("2023-001", "2023-366"), format = "%Y-%j")), date, 2L, "2023-366"),
    list(quote(as_kronel(c("01/01/2024 10:00", "01/01/2024 25:00"), format = "%d/%m/%Y %H:%M")),
         date, 2L, "01/01/2024 25:00"),
    list(quote(as_kronel(c("01/01/2024", "2024-01-01", "1 Jan"), format = c("%d/%m/%Y", "%F"))),
         date, 3L, "1 Jan"),
    list(quote(as_kronel(c("01/01/2024", NA, ""), format = c("%d/%m/%Y", "%F"))), date, 3L, ""),
    list(quote(as_kronel(c("01/01/2024", ""), format = c("%d/%m/%Y", "%F"), strict = FALSE)),
         date, 2L, ""),
    list(quote(as_kronel(c("x", ""), format = c("%Y", "%d/%m/%Y"), strict = FALSE)),
         date, 2L, ""),
    list(quote(as_kronel(c("x", "", "y"), format = c("%Y", "%d/%m/%Y"))), date, 1L, "x"),
    # factors: the element of `x`, not the position of its level
    list(quote(as_kronel(factor(c("2024-13-01", "2024-01-01")))), date, 1L, "2024-13-01"),
    # numbers read with a layout, as their text
    list(quote(as_kronel(c(20240101, 20241301), format = "%Y%m%d")), date, 2L, "20241301"),
    list(quote(as_kronel(c(20240101, 20241301), format = c("%Y%m%d", "%d%m%Y"))),
         date, 2L, "20241301"),
    # text whose bytes are no characters, by every reader of text
    list(quote(as_kronel(c("2024-01-01", "2024-01-\xff1"))), date, 2L, "2024-01-\xff1"),
    list(quote(as_kronel(c("2024-01-01 10:00", "2024-01-01 10:0\xff"))), date, 2L,
         "2024-01-01 10:0\xff"),
    list(quote(as_kronel(c("01/01/2024", "\xff/01/2024"), format = "%d/%m/%Y")), date, 2L,
         "\xff/01/2024"),
    list(quote(as_kronel(c("\xff", "2024-01-01"), format = c("%d/%m/%Y", "%F"))), date, 1L, "\xff"),
    list(quote(as_kronel(factor(c("2024-01-01", "\xff")))), date, 2L, "\xff"),
    # fields, base dates and date-times
    list(quote(kronel(2023, 2, 27:30)), date, 3L, NULL),
    list(quote(start_anniversary(2023, c(1, 13), 1)), date, 2L, NULL),
    list(quote(as_kronel(as.Date(c("2000-01-01", "3001-01-01")))), date, 2L, NULL),
    list(quote(as_kronel(as.Date("2000-01-01") + 0:1, day_fraction = c(0, 1.5))),
         date, 2L, NULL),
    list(quote(as_kronel(as.POSIXct(c("2024-01-01", "3500-01-01"), tz = "UTC"))),
         date, 2L, "3500-01-01 UTC"),
    # text assigned into a kronel vector: vctrs names it `value`
    list(quote(k[2] <- "2024-13-01"), date, 1L, "2024-13-01"),
    # spanel text, blank text strict or not, and numbers
    list(quote(as_spanel(c("1", "1 year"))), duration, 2L, "1 year"),
    list(quote(as_spanel(c("1", ""))), duration, 2L, ""),
    list(quote(as_spanel(c("1", NA, ""), strict = FALSE)), duration, 3L, ""),
    list(quote(as_spanel(c("x", ""))), duration, 1L, "x"),
    list(quote(spanel(c(1, NaN))), duration, 2L, NULL),
    list(quote(as_spanel(c(1, -2001))), duration, 2L, NULL),
    # interval text: its shape, one of its dates, blank text
    list(quote(as_kronel_interval(c("[2024-01-01, 2024-02-01)", "2024"))), interval, 2L, "2024"),
    list(quote(as_kronel_interval(c("[2024-01-01, 2024-02-01)", "[2024-01-01, 2024-13-01)"))),
         interval, 2L, "[2024-01-01, 2024-13-01)"),
    list(quote(as_kronel_interval(c("[2024-01-01, 2024-02-01)", NA, ""), strict = FALSE)),
         interval, 3L, "")
  )
  for (case in cases) {
    label <- deparse1(case[[1]])
    e <- tryCatch(eval(case[[1]]), error = identity)
    expect_s3_class(e, c(case[[2]], "kronel_error", "error"))
    expect_identical(e$position, case[[3]], label = label)
    expect_identical(e$input, case[[4]], label = label)
    expect_null(conditionCall(e))
    message <- conditionMessage(e)
    expect_true(is.character(e$reason) &&
                  startsWith(message, "Can't convert ") &&
                  endsWith(message, paste0(": ", e$reason)), label = label)
    if (!is.null(case[[4]])) {
      shown <- paste0("[", case[[3]], "]` (", encodeString(case[[4]], quote = "\""), "): ")
      expect_true(grepl(shown, message, fixed = TRUE), label = label)
    }
  }
})

test_that("blank text is refused in one wording for each class", {
  reasons <- function(calls) {
    unique(vapply(calls, function(call) {
      tryCatch({
        eval(call)
        "no error"
      }, error = function(e) if (is.null(e$reason)) "no reason" else e$reason)
    }, ""))
  }
  expect_identical(reasons(list(
    quote(as_kronel("")), quote(as_kronel("", strict = FALSE)),
    quote(as_kronel("", day_fraction = 0.5)), quote(as_kronel("", format = "%Y")),
    quote(as_kronel(c("2024", ""), format = c("%Y", "%d/%m/%Y"))),
    quote(as_kronel(c("2024", ""), format = c("%Y", "%d/%m/%Y"), strict = FALSE))
  )), "Blank kronel text (and blank_is_NA is FALSE).")
  expect_identical(reasons(list(
    quote(as_spanel("")), quote(as_spanel("", strict = FALSE)),
    quote(as_spanel(c("1 years", ""), year_unit = "years"))
  )), "Blank spanel text (and blank_is_NA is FALSE).")
  expect_identical(reasons(list(
    quote(as_kronel_interval("")), quote(as_kronel_interval("", strict = FALSE))
  )), "Blank interval text (and blank_is_NA is FALSE).")
})

# Dates and durations read text by the same rules: under `strict` the first
# element that fails, blank or not, is the one named; otherwise only blank
# text fails. Both readers must name the same element for the same pattern.
test_that("duration text fails where date text fails", {
  # 0 when the text reads, NULL for an error that names no element
  failing_at <- function(expr) tryCatch({
    expr
    0L
  }, error = function(e) e$position)
  set.seed(7)
  for (trial in 1:40) {
    kind <- sample(c("valid", "invalid", "missing", "blank"), 8, TRUE,
                   prob = c(5, 1, 1, 1))
    dates <- c(valid = "2024-03-01", invalid = "2024-3-01", missing = NA, blank = "")[kind]
    years <- c(valid = "1.5", invalid = "1.5 years", missing = NA, blank = "")[kind]
    for (strict in c(TRUE, FALSE)) {
      for (blank_is_NA in c(TRUE, FALSE)) {
        from_dates <- failing_at(as_kronel(dates, strict = strict, blank_is_NA = blank_is_NA))
        from_years <- failing_at(as_spanel(years, strict = strict, blank_is_NA = blank_is_NA))
        expect_false(is.null(from_dates))
        expect_identical(from_years, from_dates,
                         label = paste(c(kind, strict, blank_is_NA), collapse = " "))
      }
    }
  }
})

# The recurring shapes of messages, one case each.
test_that("argument errors keep their wording", {
  x <- as_kronel("2024-01-01")
  iv <- kronel_interval(x, x + spanel(1))
  argument <- "kronel_error_argument"
  cases <- list(
    list(quote(format(x, foo = 1)), "Unexpected argument `foo`: kronel text has no such option."),
    list(quote(format(x, NULL, NULL, 1)), "Unexpected unnamed argument in `...`."),
    list(quote(print(x, 10, 1)), "Unexpected unnamed argument in `...`."),
    list(quote(as_spanel("1", foo = 1)), "Unexpected argument `foo`."),
    list(quote(as_kronel(TRUE)),
         "`x` of class <logical> cannot be converted to a kronel unless it holds only NA."),
    list(quote(as_spanel(list())), "`x` of class <list> cannot be converted to a spanel."),
    list(quote(var(x)),
         "var(<kronel>) is not permitted: take the variance of `decimal_year(x)`, in squared years."),
    list(quote(sum(x)), "sum(<kronel>) is not permitted."),
    list(quote(as_spanel("1", strict = NA)), "`strict` must be TRUE or FALSE."),
    list(quote(kronel_from_ticks(c(1, 1.5))), "`ticks` must hold whole numbers: `ticks[2]` is 1.5."),
    list(quote(interval_span(as_kronel_interval(character()), empty = "error")),
         "`x` can't be empty."),
    # Refusals that base R or vctrs used to word, with a class of their own
    list(quote(cut(as_kronel(NA), "month")), paste0(
      "`x` must hold at least one date that is not NA to place the breaks; give ",
      "`breaks` as kronel dates to cut dates that are all missing."), argument),
    list(quote(cut(x, "bogus")), paste0(
      "`breaks` must be a calendar unit such as \"month\", a number of cells, or a ",
      "kronel vector."), argument),
    list(quote(x[[5]]), "Can't extract `x[[5]]`: write a position from 1 to 1, the length of `x`.",
         "kronel_error_subscript"),
    list(quote(kronel_columns_from_ticks(data.frame(a = 1L), kronel = "a", spanel = "a")),
         paste0("`kronel`, `spanel` and `interval` must name each column once: `a` is ",
                "named twice."), argument),
    list(quote(kronel_columns_from_ticks(data.frame(w_start = 1L, w_end = 2L),
                                         interval = c("w", "w"))),
         paste0("`kronel`, `spanel` and `interval` must name each column once: `w` is ",
                "named twice."), argument),
    list(quote(interval_align(iv, iv, locations = data.frame(needles = 2L, haystack = 1L))),
         paste0("`locations$needles` must hold positions from 1 to 1 in `needles`, or NA, ",
                "as the `interval_locate_*()` functions give: `locations$needles[1]` is 2."),
         argument),
    list(quote(interval_align(iv, iv, locations = data.frame(needles = 1L, haystack = 0))),
         paste0("`locations$haystack` must hold positions from 1 to 1 in `haystack`, or NA, ",
                "as the `interval_locate_*()` functions give: `locations$haystack[1]` is 0."),
         argument),
    list(quote(interval_align(iv, iv, locations = list())),
         "`locations` must be a data frame with columns `needles` and `haystack`.", argument),
    list(quote(spanel()), "`years` must be given, as in `spanel(1.5)`.", argument),
    list(quote(with_day_fraction(x, c(0.5, 1.5))),
         "Can't convert `day_fraction[2]` (1.5): `day_fraction` must be in the interval [0,1].",
         "kronel_error_invalid_date"),
    list(quote(format(spanel(0.001), "%H:%M")), paste0(
      "format(<spanel>) takes no layout: a duration is written in years, as ",
      "`format(x, year_unit = \"years\")` does. Layouts such as \"%H:%M\" write dates: ",
      "format a kronel, as in `format(start + x, \"%H:%M\")`."), argument)
  )
  for (case in cases) {
    cls <- if (length(case) > 2L) case[[3]] else "kronel_error"
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = cls)
  }
})

test_that("64-bit ticks out of range are missing, without bit64's warning", {
  skip_if_not_installed("bit64")
  ticks <- bit64::as.integer64(c("1081544640", "9007199254740993", NA))
  expect_no_warning(k <- kronel_from_ticks(ticks))
  expect_identical(k, kronel_from_ticks(c(1081544640, NA, NA)))
})
