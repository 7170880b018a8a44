# ISO 8601 date-times: read by default, and the quick path for layouts
# that start with an ISO date.

test_that("ISO 8601 date-times read by default, an offset moving the instant", {
  skip_without_peer("lubridate")
  set.seed(403)
  t <- .POSIXct(round(runif(3000, -20e6, 25e6)) * 60, tz = "UTC")
  offsets <- sample(c(-300, 0, 60, 330, 545), 3000, replace = TRUE)
  sign <- ifelse(offsets < 0, "-", "+")
  zone <- sprintf("%s%02d:%02d", sign, abs(offsets) %/% 60, abs(offsets) %% 60)
  text <- paste0(format(t + offsets * 60, "%Y-%m-%dT%H:%M:%S"), zone)
  expect_identical(as_kronel(text), as_kronel(t))
  expect_identical(as_kronel(text), as_kronel(lubridate::ymd_hms(text)))
  cases <- c("2024-03-01 06:30" = "2024-03-01 06:30", "2024-03-01T06:30Z" = "2024-03-01 06:30",
             "2024-03-01T06:30:00.5+0100" = "2024-03-01 05:30", "2024-12-31T22:00-05" = "2025-01-01 03:00",
             "2024-03-01T06:30:59.9" = "2024-03-01 06:30")
  expect_identical(format(as_kronel(names(cases)), "%F %R"), unname(cases))
  bad <- c("2024-03-01 24:00", "2024-02-30 10:00", "2024-03-01T10:00+2400", "2024-03-01 6:30")
  expect_identical(as_kronel(bad, strict = FALSE), as_kronel(rep(NA, 4)))
  expect_error(as_kronel(c("2024-03-01 06:30", "2024-02-30 10:00")), "Can't convert `x[2]`", fixed = TRUE)
  expect_identical(as_kronel(c("", "2024-03-01 06:30"), blank_is_NA = TRUE)[1], as_kronel(NA))
})

test_that("an ISO date with clock fields reads as the general layout reader reads it", {
  set.seed(406)
  t <- .POSIXct(round(runif(3000, -30610224000, 32503680000)), tz = "UTC")
  odd <- c(NA, "", "2024-02-30 10:00:00", "2023-02-29 10:00", "2024-01-01 24:00:00",
           "2024-01-01 10:60:00", "2024-1-01 10:00:00", " 2024-01-01 10:00:00",
           "2024-01-01 10:00:00 ", "3000-01-01 00:00:00", "3000-01-01 00:01:00",
           "0999-12-31 23:59:59", "2024-01-0\u00e9 10:00:00", "+024-01-01 10:00:00")
  general <- getFromNamespace("read_layout_fully", "kronel")
  check <- getFromNamespace("check_layout", "kronel")
  for (layout in c("%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M", "%Y-%m-%d %H",
                   "%Y-%m-%d_%H%M%S", "%Y-%m-%d %S:%M:%H UTC", "%Y-%m-%d %%%H")) {
    text <- c(format(t, layout), odd)
    expect_identical(unclass(as_kronel(text, format = layout, strict = FALSE, blank_is_NA = TRUE)),
                     general(text, check(layout), NULL, FALSE, TRUE), info = layout)
  }
})
