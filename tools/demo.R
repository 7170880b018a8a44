# A short tour of what kronel does. Run with `make demo`.
library(kronel)
ymdf <- kronel:::cpp_kronelFromYMDF

cat("Dates are integers: year * 534360 + tick within the year.\n")
k <- ymdf(c(2024L, 2023L, 2999L), c(1L, 7L, 12L), c(1L, 15L, 31L), c(0, 0.5, 1), TRUE)
print(k)
cat("2024-01-01.0 starts year 2024:", k[1] == 2024L * 534360L, "\n")
cat("A leap-year day is 1460 ticks:",
    ymdf(2024L, 1L, 2L, 0, TRUE) - ymdf(2024L, 1L, 1L, 0, TRUE), "\n")
cat("A common-year day is 1464 ticks:",
    ymdf(2023L, 1L, 2L, 0, TRUE) - ymdf(2023L, 1L, 1L, 0, TRUE), "\n")
cat("2999-12-31 with fraction 1 is the last instant, 3000-01-01.0:",
    k[3], "\n")

cat("\nInvalid input: NA without strict, a precise error with it.\n")
print(ymdf(2023L, 2L, 29L, 0, FALSE))
print(tryCatch(ymdf(2023L, 2L, 29L, 0, TRUE), error = conditionMessage))

cat("\nDate text: written with or without the day fraction, read back exactly.\n")
to_text <- kronel:::cpp_kronelToRString
read_text <- kronel:::cpp_kronelFromRStringOnly
noon <- kronel:::cpp_kronelFromRStringAndDayFraction("2024-03-01", 0.5, TRUE, FALSE)
print(to_text(c(noon, noon + 1L, NA), FALSE))
print(to_text(c(noon, noon + 1L, NA), TRUE))
print(read_text(c("2024-03-01.5", "2024-03-01.5007", "", "2024-02-30"),
                FALSE, TRUE))
print(tryCatch(read_text("2024-02-30", TRUE, FALSE), error = conditionMessage))
print(tryCatch(read_text("2024-03-01.", TRUE, FALSE), error = conditionMessage))
cat("From R Dates:", to_text(kronel:::cpp_kronelFromRDateAndFraction(
  as.numeric(as.Date(c("1000-01-01", "2999-12-31"))), c(0, 1), TRUE), TRUE), "\n")

cat("\nIntervals: two dates packed into one double, start included, end excluded.\n")
interval <- kronel:::cpp_kronelInterval
y2000 <- ymdf(2000L, 1L, 1L, 0, TRUE)
y2001 <- ymdf(2001L, 1L, 1L, 0, TRUE)
x <- interval(c(y2000, y2001, y2000, NA), c(y2001, y2000, y2000, y2001))
print(kronel:::cpp_kronelIntervalToRString(x, FALSE))
cat("The interval of a missing end is R's own NA:", is.na(x[4]), "\n")
cat("Proper:   ", kronel:::cpp_kronelIntervalIsProper(x), "\n")
cat("Collapsed:", kronel:::cpp_kronelIntervalIsCollapsed(x), "\n")
cat("Duration in ticks (534360 make a year):",
    kronel:::cpp_kronelIntervalDuration(x), "\n")
cat("Year 2000 includes its first and last tick, not 2001-01-01.0:",
    kronel:::cpp_kronelIntervalIncludes(x[1], c(y2000, y2001 - 1L, y2001)), "\n")
cat("Any missing:", kronel:::cpp_kronelIntervalAnyNA(x),
    " all proper:", kronel:::cpp_kronelIntervalAllProper(x[1:3]), "\n")

cat("\nDurations are signed tick counts, at most 2000 years either way.\n")
from_text <- kronel:::cpp_spanelFromRString
to_text <- kronel:::cpp_spanelToRString
d <- from_text(c("1", "-0.5", "\u22122.25", "0.0625", "2000", NA), TRUE, FALSE, "")
print(d)
cat("Written back:", to_text(d, FALSE, FALSE, ""), "\n")
cat("With plus sign, Unicode minus and a unit:",
    to_text(d, TRUE, TRUE, "years"), "\n")
cat("One tick is 0.000002 years:", to_text(1L, FALSE, FALSE, ""), "\n")
print(from_text(c("3 years", "3 yrs", "2001 years"), FALSE, FALSE, "years"))
print(tryCatch(from_text("3 yrs", TRUE, FALSE, "years"), error = conditionMessage))
print(tryCatch(to_text(1L, FALSE, FALSE, "ann\u00e9es"), error = conditionMessage))
cat("Missing durations:", kronel:::cpp_spanelIsNA(c(d, 1068720001L)), "\n")
