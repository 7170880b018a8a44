# Comparing many elements in one expectation.

# The results of `f` for each of `i`, named by `i`: when two such lists
# differ, the comparison names the first element that does.
each_of <- function(i, f) setNames(lapply(i, f), i)
