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
