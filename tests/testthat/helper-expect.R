# Comparing many elements in one expectation.

# The results of `f` for each of `i`, named by `i`: when two such lists
# differ, the comparison names the first element that does.
each_of <- function(i, f) setNames(lapply(i, f), i)

# testthat 3.2 writes errors in snapshots in another form ("Condition" and
# "Error:"), so the snapshots of each form are kept apart.
snapshot_variant <- function() {
  if (utils::packageVersion("testthat") >= "3.2.0") "testthat-3.2"
}
