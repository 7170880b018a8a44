# The wall-clock fields of instants in a zone, read independently of kronel:
# the minute the clock shows, seconds dropped.
wall_clock_kronel <- function(t, tz) {
  lt <- as.POSIXlt(t, tz = tz)
  kronel(lt$year + 1900L, lt$mon + 1L, lt$mday,
         day_fraction = (lt$hour * 3600 + lt$min * 60) / 86400, strict = FALSE)
}

test_that("date-times become the wall-clock date and time of their zone", {
  set.seed(501)
  t <- .POSIXct(runif(3000, -30e9, 32e9), tz = "America/New_York")
  for (tz in c("UTC", "Europe/Paris", "Asia/Kolkata", "America/New_York")) {
    expect_identical(as_kronel(t, tz = tz), wall_clock_kronel(t, tz), info = tz)
    expect_identical(as_kronel(as.POSIXlt(t, tz = tz), tz = tz), wall_clock_kronel(t, tz), info = tz)
  }
  # Without `tz`, only UTC is taken as it is.
  utc <- .POSIXct(unclass(t), tz = "UTC")
  expect_identical(as_kronel(utc), wall_clock_kronel(t, "UTC"))
  expect_identical(as_kronel(as.POSIXlt(utc)), wall_clock_kronel(t, "UTC"))
})

test_that("a zone other than UTC must be named, and then round-trips to the minute", {
  p <- as.POSIXct("2013-01-01 05:00", tz = "America/New_York")
  expect_error(as_kronel(p), paste0(
    "`x` is in the time zone \"America/New_York\", and a kronel keeps no time zone. Name the ",
    "zone on the way in and on the way back: `as_kronel(x, tz = \"America/New_York\")` and ",
    "`as.POSIXct(k, tz = \"America/New_York\")`."), fixed = TRUE)
  expect_error(as_kronel(as.POSIXlt(p)), "`x` is in the time zone \"America/New_York\"", fixed = TRUE)
  expect_identical(as.POSIXct(as_kronel(p, tz = "America/New_York"), tz = "America/New_York"), p)
  # The session's zone: taken where it shows UTC, refused where it does not.
  skip_if_not_installed("withr", "2.5.0")
  withr::local_timezone("Asia/Tokyo")
  expect_error(as_kronel(.POSIXct(0)), "`x` is in the session's time zone, which is not UTC", fixed = TRUE)
  expect_identical(as_kronel(.POSIXct(0), tz = ""), as_kronel("1970-01-01.375"))
  withr::local_timezone("Europe/London")
  # (1970 was British Standard Time, an hour ahead all year.)
  winter <- .POSIXct(as.double(as.POSIXct("2024-01-15", tz = "UTC")))
  expect_identical(as_kronel(winter), as_kronel("2024-01-15"))
  expect_identical(as_kronel(.POSIXct(NA_real_)), as_kronel(NA))
})

test_that("every whole-minute date-time in any zone comes back as itself", {
  set.seed(503)
  minutes <- round(runif(20000, -20e6, 30e6))
  for (tz in c("UTC", "America/New_York", "Europe/Paris", "Asia/Kolkata", "Australia/Lord_Howe")) {
    p <- .POSIXct(minutes * 60, tz = tz)
    back <- as.POSIXct(as_kronel(p, tz = tz), tz = tz)
    # Only the second of two repeated wall-clock times changes: to the first.
    moved <- which(back != p)
    expect_true(all((as.double(p[moved]) - as.double(back[moved])) %in% c(1800, 3600)), info = tz)
    expect_identical(format(back, "%F %R"), format(p, "%F %R"), info = tz)
  }
})

test_that("date-times drop their seconds: the minute shown, as its own tick", {
  t <- as.POSIXct(c("2024-06-01 23:59:50", "2024-06-01 16:00:00", "2023-06-01 00:00:29",
                    "2023-06-01 00:00:30", "2023-06-01 00:00:59", "2023-06-01 00:01:00"), tz = "UTC")
  k <- as_kronel(t)
  expect_identical(format(k[1], "%F %R"), "2024-06-01 23:59")
  expect_identical(format(as.POSIXct(k[2]), "%H:%M:%S"), "16:00:00")
  # A tick of a common year is 86400 / 1464 = 59.02 seconds: the minute
  # 00:00 is tick 0 whatever its seconds, and 00:01 is tick 1.
  expect_identical(raw_data(k[3:6]) - 2023L * 534360L - 151L * 1464L, c(0L, 0L, 0L, 1L))
})

test_that("kronels read back as the same wall-clock time in any zone", {
  set.seed(502)
  x <- random_kronels(3000)
  # Clock time to the minute: the tick of each minute stays as it is.
  x <- as_kronel(as.POSIXct(x))
  expect_identical(as_kronel(as.POSIXct(x), tz = "UTC"), x)
  for (tz in c("Europe/Paris", "Australia/Lord_Howe", "America/Sao_Paulo")) {
    back <- as_kronel(as.POSIXct(x, tz = tz), tz = tz)
    moved <- which(back != x)
    # Only times in a gap of a clock change move, forward by the gap.
    shift <- as.double(as.POSIXct(back[moved])) - as.double(as.POSIXct(x[moved]))
    expect_true(all(shift > 0 & shift <= 3600 + 60), info = tz)
    expect_true(length(moved) < 10, info = tz)
  }
})

test_that("clock changes: a gap moves forward, a repeated hour is the first", {
  # 02:24 on the nights of the clock changes, and noon of those days.
  x <- as_kronel(c("2024-03-31.1", "2024-10-27.1", "2024-03-31.5", "2024-10-27.5"))
  t <- as.POSIXct(x, tz = "Europe/Paris")
  expect_identical(format(t, "%H:%M %Z"), c("03:24 CEST", "02:24 CEST", "12:00 CEST", "12:00 CET"))
  expect_identical(as.double(t[2]), as.double(as.POSIXct("2024-10-27 00:24", tz = "UTC")))
  expect_identical(names(as.POSIXct(as_kronel(c(a = "2024-01-01")))), "a")
})

test_that("time zones are checked and out-of-range instants named", {
  expect_error(as_kronel(Sys.time(), tz = "Mars/Olympus"),
               "`tz` (\"Mars/Olympus\") is not a time zone that R knows", fixed = TRUE)
  expect_error(as.POSIXct(as_kronel("2024-01-01"), tz = "Europe/Pariss"),
               "`tz` (\"Europe/Pariss\")", fixed = TRUE)
  expect_error(kronel_now("nowhere"), "`tz` (\"nowhere\")", fixed = TRUE)
  expect_error(kronel_today(NA_character_), "`tz` must be a single string.", fixed = TRUE)
  expect_error(as_kronel(.POSIXct(c(0, Inf)), tz = "UTC"), paste0(
    "Can't convert `x[2]` (\"Inf\"): the date and time are outside the range of kronel dates, ",
    "1000-01-01 to 3000-01-01 00:00."), fixed = TRUE)
  expect_error(as_kronel(as.POSIXct("0999-12-31 12:00", tz = "UTC")), "`x[1]` (\"999-12-31 12:00:00 UTC\")",
               fixed = TRUE)
  expect_identical(raw_data(as_kronel(.POSIXct(c(NA, Inf, NaN), tz = "UTC"), strict = FALSE)),
                   rep(NA_integer_, 3))
  expect_error(as_kronel(.POSIXct(NaN, tz = "UTC")), "Can't convert `x[1]`", fixed = TRUE)
  expect_error(as_kronel(Sys.time(), zone = "UTC"), "Unexpected argument `zone`.", fixed = TRUE)
  expect_error(as.POSIXct(as_kronel("2024-01-01"), "UTC", 1), "Unexpected unnamed argument", fixed = TRUE)
})

test_that("now and today are the current instant and its day", {
  now <- kronel_now("UTC")
  expect_true(abs(as.double(as.POSIXct(now)) - as.double(Sys.time())) < 120)
  before <- Sys.time()
  today <- kronel_today("Pacific/Kiritimati")
  after <- Sys.time()
  expect_identical(get_day_fraction(today), 0)
  # The day may change between the calls.
  days <- as.Date(format(c(before, after), tz = "Pacific/Kiritimati"))
  expect_true(as.Date(today) %in% days)
})

test_that("today is the wall-clock day even in the last seconds before midnight", {
  # 23:59:50 in Kiritimati (UTC+14) is 23:59 there, still the same day
  late <- as.POSIXct("2024-06-01 09:59:50", tz = "UTC")
  expect_identical(as.Date(as_kronel(late, tz = "Pacific/Kiritimati")), as.Date("2024-06-01"))
  expect_identical(day_at(late, "Pacific/Kiritimati"), as_kronel("2024-06-01"))
  expect_identical(day_at(late, "UTC"), as_kronel("2024-06-01"))
  expect_identical(day_at(late + 11, "Pacific/Kiritimati"), as_kronel("2024-06-02"))
})

test_that("wall clocks taken day by day agree with R's fields for every instant", {
  # The offset is asked once per UTC day unless it changes within the day;
  # compare with asking R for every instant, around clock changes too.
  wall <- kronel:::wall_seconds
  exact <- function(s, z) s + kronel:::utc_offsets(s, z)
  set.seed(19)
  zones <- c("America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu",
             "Europe/Dublin", "Pacific/Apia", "Africa/Casablanca")
  for (z in zones) {
    s <- c(round(runif(5000, -3.1e10, 3.2e10)), NA,
           as.vector(outer(round(runif(200, 0, 2e9) / 3600) * 3600,
                           -90:90 * 60, "+")))
    expect_identical(wall(s, z), exact(s, z), info = z)
  }
})

test_that("long vectors, looked up in a table of days, agree with their distinct days", {
  # Instants at least as many as the days they span use a table of every
  # one of those days (with integer seconds from 1970 to 2038); one far
  # instant more makes the same instants sparse, looked up by their
  # distinct days.
  set.seed(23)
  far <- 3.2e10
  ranges <- list(c(-1.5e8, 1.5e8), c(1.0e9, 1.1e9), c(2.1e9, 2.2e9))
  for (z in c("America/New_York", "Australia/Lord_Howe", "Pacific/Apia", "Europe/Dublin")) {
    for (r in ranges) {
      s <- c(runif(15000, r[1], r[2]), NA)
      p <- .POSIXct(s, tz = z)
      k <- as_kronel(p, tz = z)
      expect_identical(k, as_kronel(c(p, .POSIXct(far, tz = z)), tz = z)[seq_along(s)], info = z)
      expect_identical(as.POSIXct(k, tz = z),
                       as.POSIXct(c(k, as_kronel("2999-12-31")), tz = z)[seq_along(s)], info = z)
    }
  }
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

test_that("`tz` may name one zone per element, each as its own call would", {
  set.seed(29)
  zones <- c("America/New_York", "Europe/Paris", "UTC", "Asia/Kolkata", "")
  p <- .POSIXct(round(runif(300, 0, 2e9) / 60) * 60, tz = "UTC")
  tz <- sample(zones, 300, replace = TRUE)
  k <- as_kronel(p, tz = tz)
  back <- as.POSIXct(k, tz = tz)
  for (zone in zones) {
    at <- tz == zone
    expect_identical(k[at], as_kronel(p[at], tz = zone), label = zone)
    expect_equal(unclass(back[at]), unclass(as.POSIXct(k[at], tz = zone)),
                 ignore_attr = TRUE, label = zone)
  }
  # Instants shown in UTC, as a POSIXct shows one zone.
  expect_identical(attr(back, "tzone"), "UTC")
  expect_identical(as_kronel(back, tz = tz), k)
  expect_error(as_kronel(p[1:2], tz = c("UTC", "UTC", "UTC")), paste0(
    "`tz` must be one time zone name, or one for each element of `x` (2), with no NA."),
    fixed = TRUE)
  expect_error(as.POSIXct(k[1:2], tz = c("UTC", NA)), "with no NA", fixed = TRUE)
  expect_error(as_kronel(p[1:2], tz = c("UTC", "Mars/Olympus")),
               "`tz` (\"Mars/Olympus\") is not a time zone that R knows", fixed = TRUE)
})

test_that("one zone per element agrees with lubridate's force_tzs()", {
  skip_without_peer("lubridate")
  k <- as_kronel(c("2024-03-10 01:30", "2024-07-01 12:00", "2024-11-03 08:15"), format = "%F %R")
  tz <- c("America/New_York", "Europe/Paris", "Australia/Sydney")
  wall <- as.POSIXct(k, tz = "UTC")
  expect_identical(as.POSIXct(k, tz = tz), lubridate::force_tzs(wall, tzones = tz))
})
