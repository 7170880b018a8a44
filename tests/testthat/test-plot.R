# Base graphics draw into a PNG file that is thrown away afterwards.
with_png <- function(code) {
  skip_if_not(capabilities("png"))
  path <- tempfile(fileext = ".png")
  grDevices::png(path, width = 600, height = 400)
  on.exit({
    grDevices::dev.off()
    unlink(path)
  })
  force(code)
}

test_that("plot() takes a kronel on either axis and labels it with dates", {
  when <- as_kronel("2023-01-01") + spanel(seq(0, 2, length.out = 50))
  value <- cos(seq_along(when) / 8)
  with_png({
    plot(when, value, type = "l")
    # The points sit at their decimal years, and lines() follows them.
    expect_equal(graphics::par("usr")[1:2],
                 range(decimal_year(when)) + c(-0.04, 0.04) * 2)
    lines(when, value + 1)
    at <- Axis(when, side = 3)
    expect_equal(at, decimal_year(kronel(c(2023, 2023, 2024, 2024, 2025),
                                         c(1, 7, 1, 7, 1), 1)))
    plot(value, when)
    at <- Axis(side = 4, at = as_kronel(c("2023-06-01", NA)), labels = "June")
    expect_equal(at, decimal_year(as_kronel("2023-06-01")))
  })
  expect_identical(as.double(when), decimal_year(when))
})

test_that("plot() limits may be dates on the axes that hold dates", {
  when <- as_kronel("2023-01-01") + spanel(seq(0, 2, length.out = 50))
  value <- cos(seq_along(when) / 8)
  lim <- as_kronel(c("2023-06-01", "2024-06-01"))
  window <- function(lim) lim + c(-0.04, 0.04) * diff(lim)
  with_png({
    # As with Date values, which plot at their own numbers.
    plot(as.Date(when), value, xlim = as.Date(lim))
    expect_equal(graphics::par("usr")[1:2], window(as.double(as.Date(lim))))
    for (given in list(lim, as.Date(lim), format(lim), decimal_year(lim))) {
      plot(when, value, type = "l", xlim = given)
      expect_equal(graphics::par("usr")[1:2], window(decimal_year(lim)))
      # The axis is labelled with dates inside the window.
      at <- Axis(when, side = 1)
      expect_true(length(at) >= 3 && all(at >= decimal_year(lim)[1]))
    }
    plot(when, ylim = lim)
    expect_equal(graphics::par("usr")[3:4], window(decimal_year(lim)))
    plot(when, when, xlim = lim, ylim = rev(lim))
    expect_equal(graphics::par("usr"), c(window(decimal_year(lim)), rev(window(decimal_year(lim)))))
    expect_error(plot(when, value, xlim = list(1, 2)),
                 "`xlim` must be dates (a kronel, Date or date text) or decimal years.",
                 fixed = TRUE, class = "kronel_error")
  })
})

test_that("hist() bins dates by calendar periods, each period half-open", {
  # Two dates at the first instant of a month count in that month.
  x <- as_kronel(c("2024-01-01", "2024-01-31.9", "2024-02-01", "2024-03-01",
                   "2024-03-15", "2024-04-30", "2024-05-01", NA))
  h <- hist(x, breaks = "month", plot = FALSE)
  expect_identical(h$kronel_breaks, kronel(2024, 1:6, 1))
  expect_identical(h$counts, c(2L, 1L, 2L, 1L, 1L))
  expect_equal(h$breaks, decimal_year(h$kronel_breaks))

  # Against base R's calendar, over a few thousand random dates.
  set.seed(7)
  y <- from_decimal_year(runif(3000, 1990, 2030))
  for (width in c("year", "3 months", "decade")) {
    h <- hist(y, breaks = width, plot = FALSE)
    expect_identical(sum(h$counts), 3000L)
    expect_true(all(get_day_fraction(h$kronel_breaks) == 0))
    bin <- findInterval(decimal_year(y), h$breaks)
    expect_identical(tabulate(bin, length(h$counts)), h$counts)
  }
  h <- hist(y, breaks = "year", plot = FALSE)
  # Years are all the same length, so yearly bins are equal.
  expect_true(h$equidist)
  expect_identical(h$kronel_breaks, kronel(1990:2030, 1, 1))

  with_png({
    h <- hist(y)
    expect_s3_class(h, "histogram")
    # Sturges' rule asks for 13 bins over 40 years: 5-year periods.
    expect_identical(get_year(h$kronel_breaks), seq(1990L, 2030L, 5L))
    hist(y, breaks = kronel(c(1990, 2010, 2030), 1, 1), freq = TRUE,
         format = "%Y")
    # Counts per quarter are what was asked for, though quarters differ.
    expect_no_warning(hist(y, breaks = "quarter", freq = TRUE))
  })
})

test_that("hist() refuses breaks it cannot use", {
  x <- as_kronel(c("2024-01-01", "2024-06-01"))
  expect_error(hist(x, breaks = list(10)), "`breaks` must be NULL", fixed = TRUE)
  expect_error(hist(x, breaks = "fortnight"), "`breaks` must be a width",
               fixed = TRUE)
  expect_error(hist(x, breaks = as_kronel(NA)), "at least two dates",
               fixed = TRUE)
  for (cells in list(NA_integer_, NaN, 0, -1, Inf)) {
    expect_error(hist(x, breaks = cells, plot = FALSE),
                 "A number of `breaks` must be a finite number, at least 1.",
                 fixed = TRUE)
  }
  expect_error(hist(x[0]), "`x` must hold at least one date", fixed = TRUE)
  expect_error(hist(as_kronel(NA)), "`x` must hold at least one date",
               fixed = TRUE)
  # A single date is binned by its day.
  h <- hist(as_kronel("2024-02-29.5"), plot = FALSE)
  expect_identical(h$kronel_breaks, as_kronel(c("2024-02-29", "2024-03-01")))
  h <- hist(as_kronel("2024-03-01"), plot = FALSE)
  expect_identical(h$kronel_breaks, as_kronel(c("2024-03-01", "2024-03-02")))
  expect_error(hist(x, breaks = as_kronel(c("2024-02-01", "2024-03-01"))),
               "`breaks` must span every date of `x`.", fixed = TRUE)
})

test_that("hist() takes a number of cells as hist.Date() does", {
  x <- as_kronel(sprintf("2024-%02d-15", 1:12))
  h <- hist(x, breaks = 4, plot = FALSE)
  expect_identical(h$kronel_breaks[1], as_kronel("2024-01-01"))
  expect_true(length(h$kronel_breaks) >= 3L && length(h$kronel_breaks) <= 8L)
  expect_identical(sum(h$counts), 12L)
})
