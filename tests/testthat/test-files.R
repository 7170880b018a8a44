# Data frames of dates, durations and intervals written to files and read
# back: text files through their text, RDS files as they are.

# Random values of all three classes, missing, reversed and collapsed ones
# among them, beside columns of base types.
files_fixture <- function(n) {
  s <- random_kronels(n)
  e <- random_kronels(n)
  e[1:5] <- s[1:5]
  s[6:10] <- NA
  span <- kronel:::new_spanel(sample(-1068720000L:1068720000L, n))
  span[11:15] <- NA
  when <- random_kronels(n)
  when[16:20] <- NA
  data.frame(id = seq_len(n), label = sample(c("a, b", "c", NA), n, replace = TRUE),
             when = when, span = span, period = kronel_interval(s, e))
}

kronel_columns <- c("when", "span", "period")

as_text_columns <- function(df) {
  df[kronel_columns] <- lapply(df[kronel_columns], format)
  df
}

from_text_columns <- function(df) {
  df$when <- as_kronel(df$when, blank_is_NA = TRUE)
  df$span <- as_spanel(df$span, blank_is_NA = TRUE)
  df$period <- as_kronel_interval(df$period, blank_is_NA = TRUE)
  df
}

test_that("a data frame of all three classes round-trips through CSV as text", {
  set.seed(91)
  df <- files_fixture(2000)
  path <- tempfile(fileext = ".csv")
  on.exit(unlink(path))

  write.csv(as_text_columns(df), path, row.names = FALSE)
  back <- read.csv(path, colClasses = c(when = "character", span = "character",
                                        period = "character"))
  expect_identical(from_text_columns(back), df)

  skip_if_not_installed("data.table")
  data.table::fwrite(as_text_columns(df), path)
  back <- data.table::fread(path, data.table = FALSE,
                            colClasses = list(character = c("label", kronel_columns)))
  back$label[back$label == ""] <- NA
  expect_identical(from_text_columns(back), df)
})

test_that("binary RDS and serialize() keep all three classes exactly", {
  set.seed(92)
  df <- files_fixture(2000)
  path <- tempfile(fileext = ".rds")
  on.exit(unlink(path))
  saveRDS(df, path)
  expect_identical(readRDS(path), df)
  expect_identical(unserialize(serialize(df, NULL)), df)
})

test_that("dput() with hexadecimal numbers keeps intervals exactly", {
  set.seed(93)
  x <- files_fixture(2000)$period
  path <- tempfile(fileext = ".R")
  on.exit(unlink(path))
  dput(x, path, control = c("all", "hexNumeric"))
  expect_identical(dget(path), x)
})
