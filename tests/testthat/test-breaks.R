# Breaks and bins of hours: each hour's own tick, in leap and common years.

test_that("hourly breaks, bins and labels start at each hour's own tick", {
  for (day in c("2024-03-01", "2023-03-01", "2024-12-31")) {
    p <- as.POSIXct(day, tz = "UTC") + (0:23) * 3600
    events <- as_kronel(p)
    h <- hist(events, "hour", plot = FALSE)
    expect_identical(format(h$kronel_breaks, "%F %R"), format(c(p, p[24] + 3600), "%F %R"), info = day)
    expect_identical(h$counts, rep(1L, 24L), info = day)
    axis_breaks <- kronel:::kronel_breaks(range(events), width = "hour")
    expect_identical(axis_breaks, events, info = day)
    labels <- kronel:::kronel_label_text(axis_breaks)
    expect_identical(substr(labels, 1L, 5L), format(p, "%H:%M"), info = day)
    # cut() puts each event in its own hour too.
    expect_identical(as.integer(table(cut(events, "hour"))), rep(1L, 24L), info = day)
  }
})
