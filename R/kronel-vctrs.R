# The kronel class in vctrs: missing values, proxies, prototypes and casts.

#' @export
is.na.kronel <- function(x) {
  cpp_kronelIsNA(stored_ticks(x))
}

#' @export
anyNA.kronel <- function(x, recursive = FALSE) {
  cpp_kronelAnyNA(stored_ticks(x))
}

# Equality, order and sorting see every missing value as NA, however it
# was stored.
#' @export
#' @method vec_proxy_equal kronel
vec_proxy_equal.kronel <- function(x, ...) {
  ticks_or_na(x)
}

#' @export
#' @method vec_proxy_compare kronel
vec_proxy_compare.kronel <- function(x, ...) {
  vec_proxy_equal.kronel(x)
}

#' @export
#' @method vec_proxy_order kronel
vec_proxy_order.kronel <- function(x, ...) {
  vec_proxy_equal.kronel(x)
}

#' @export
#' @method vec_ptype_abbr kronel
vec_ptype_abbr.kronel <- function(x, ...) {
  "krnl"
}

#' @export
#' @method vec_ptype_full kronel
vec_ptype_full.kronel <- function(x, ...) {
  "kronel"
}

#' @export
#' @method vec_ptype2 kronel.kronel
vec_ptype2.kronel.kronel <- function(x, y, ...) {
  kronel_ptype
}

#' @export
#' @method vec_cast kronel.kronel
vec_cast.kronel.kronel <- function(x, to, ...) {
  x
}

#' @exportS3Method vctrs::vec_proxy
vec_proxy.kronel <- function(x, ...) {
  if (typeof(x) == "list") unclass(x) else x
}

#' @export
#' @method vec_restore kronel
vec_restore.kronel <- function(x, to, ...) {
  a <- attributes(x)
  if (typeof(x) == typeof(to) &&
      (is.null(a) || (length(a) == 1L && !is.null(a$names))) &&
      length(attributes(to)) == 1L + !is.null(attr(to, "names", exact = TRUE))) {
    attr(x, "class") <- attr(to, "class")
    return(x)
  }
  NextMethod()
}

#' @export
#' @method vec_cast kronel.integer
vec_cast.kronel.integer <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast kronel.double
vec_cast.kronel.double <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

#' @export
#' @method vec_cast kronel.logical
vec_cast.kronel.logical <- function(x, to, ...) {
  refuse_cast(x, to, ...)
}

# Date text, Date and POSIXct values join kronels as comparisons take them:
# read strictly, as as_kronel() reads them, so that `x[2] <- "2024-05-01"`,
# `c(x, as.Date("2024-05-01"))` and dplyr::between(x, "2024-01-01",
# "2024-06-30") mean what `x == "2024-05-01"` means, and text that is no date
# is an error rather than a missing value.

#' @export
#' @method vec_cast kronel.character
vec_cast.kronel.character <- function(x, to, ...) {
  cast_to_kronel(x, ...)
}

#' @export
#' @method vec_cast kronel.Date
vec_cast.kronel.Date <- function(x, to, ...) {
  cast_to_kronel(x, ...)
}

#' @export
#' @method vec_cast kronel.POSIXct
vec_cast.kronel.POSIXct <- function(x, to, ...) {
  cast_to_kronel(x, ...)
}

# The argument is named as vctrs names it (`value` is what `[<-` assigns,
# `..2` the second argument of c()); `x` when vctrs gives no name.
cast_to_kronel <- function(x, ..., x_arg = "") {
  names(x) <- NULL
  read_dates_as(x, if (nzchar(x_arg)) x_arg else "x")
}

# as_kronel(x), strictly, with an error that names `x` as `arg`.
read_dates_as <- function(x, arg) {
  tryCatch(as_kronel(x), kronel_error_invalid_date = function(e) {
    i <- e$position
    shown <- if (is.character(x)) quote_text(x[[i]]) else format(x[i])
    # c() hands vctrs its arguments as `..1`, `..2`: named by position.
    where <- if (grepl("^\\.\\.[0-9]+$", arg)) {
      paste0("element ", i, " of argument ", substring(arg, 3L), " (",
             shown, ")")
    } else {
      describe_element(arg, i, shown)
    }
    stop_invalid_element("kronel_error_invalid_date", i, e$reason,
                         input = x[i], where = where)
  })
}

#' @export
#' @method vec_ptype2 kronel.character
vec_ptype2.kronel.character <- function(x, y, ...) new_kronel()

#' @export
#' @method vec_ptype2 character.kronel
vec_ptype2.character.kronel <- function(x, y, ...) new_kronel()

#' @export
#' @method vec_ptype2 kronel.Date
vec_ptype2.kronel.Date <- function(x, y, ...) new_kronel()

#' @export
#' @method vec_ptype2 Date.kronel
vec_ptype2.Date.kronel <- function(x, y, ...) new_kronel()

#' @export
#' @method vec_ptype2 kronel.POSIXct
vec_ptype2.kronel.POSIXct <- function(x, y, ...) new_kronel()

#' @export
#' @method vec_ptype2 POSIXct.kronel
vec_ptype2.POSIXct.kronel <- function(x, y, ...) new_kronel()
