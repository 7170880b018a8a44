register_arrow_methods <- function() invisible()
