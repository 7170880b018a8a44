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
  get_quarter = "clock"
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
  abort("`x` must be a kronel vector.")
}
