# Verbs that kronel shares with other packages. Both packages export a
# generic of the same name, and whichever is attached last masks the other;
# neither may then fail for the other's classes. So kronel's methods are
# registered on the other package's generic whenever that package is loaded
# (now or later), and kronel's generic hands every class it has no method
# for to the other generic when that one has a method for it.
#
# One row per generic: its name and the package that shares it. A new verb
# that clashes needs a generic with a method per kronel class and a default
# method that calls hand_over(), and a row here.
shared_generics <- c(
  get_year = "clock",
  get_month = "clock",
  get_day = "clock",
  get_quarter = "clock",
  get_hour = "clock",
  get_minute = "clock"
)

# Called from .onLoad().
register_shared_generics <- function() {
  ns <- environment(register_shared_generics)
  for (generic in names(shared_generics)) {
    for (class in kronel_classes) {
      method <- paste0(generic, ".", class)
      if (exists(method, envir = ns, inherits = FALSE)) {
        # The method is found by its name in this namespace.
        vctrs::s3_register(paste0(shared_generics[[generic]], "::", generic), class)
      }
    }
  }
}

# The default method of a shared generic. The other package is asked only
# for the classes it has a method for, so that anything neither package
# takes gets the same message whether it is loaded or not.
hand_over <- function(generic, x) {
  package <- shared_generics[[generic]]
  if (isNamespaceLoaded(package)) {
    envir <- asNamespace(package)
    has_method <- function(class) {
      !is.null(utils::getS3method(generic, class, optional = TRUE, envir = envir))
    }
    if (any(vapply(class(x), has_method, logical(1)))) {
      return(getExportedValue(package, generic)(x))
    }
  }
  stop_arg_must("x", "be a kronel vector")
}

#' Dates, durations and intervals in JSON
#'
#' jsonlite's `toJSON()` has no method for the three classes and stops with
#' "No method asJSON S3 class". Write them as their text instead: `format()`
#' gives every date to its tick ("2024-03-01.25"), every duration to its
#' tick in years and every interval as "\[start, end)", and [as_kronel()],
#' [as_spanel()] and [as_kronel_interval()] read that text back to exactly
#' the same values. Numbers (such as `decimal_year()`) would work too, but
#' text keeps the calendar readable to the programs at the other end.
#'
#' kronel does not register a method on jsonlite's internal generic, which
#' jsonlite does not export; the conversion below is one line either way.
#'
#' @examples
#' df <- data.frame(
#'   when = as_kronel(c("2024-03-01.25", "2024-12-31")),
#'   took = spanel(c(0.5, 1.25)),
#'   span = kronel_interval(as_kronel("2024-01-01"), as_kronel(c("2024-02-01", "2025-01-01")))
#' )
#' is_kronel_class <- function(col) {
#'   inherits(col, c("kronel", "spanel", "kronel_interval"))
#' }
#' as_text <- df
#' as_text[] <- lapply(df, function(col) if (is_kronel_class(col)) format(col) else col)
#' if (requireNamespace("jsonlite", quietly = TRUE)) {
#'   json <- jsonlite::toJSON(as_text)
#'   json
#'   back <- jsonlite::fromJSON(json)
#'   back$when <- as_kronel(back$when)
#'   back$took <- as_spanel(back$took)
#'   back$span <- as_kronel_interval(back$span)
#'   identical(back, df)
#' }
#' @name kronel-json
NULL
