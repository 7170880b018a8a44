library(testthat)
library(kronel)

test_check("kronel")
