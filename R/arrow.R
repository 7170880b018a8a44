# Dates, durations and intervals as Arrow extension types, through
# nanoarrow: dates and durations are int32 arrays of their ticks, intervals
# a struct of two such ends. Readers that do not know kronel still see the
# plain storage and the extension name, so no value is lost.

arrow_extensions <- c(
  kronel = "kronel.kronel",
  spanel = "kronel.spanel",
  kronel_interval = "kronel.interval"
)

# The methods that nanoarrow dispatches on when it reads an array with one
# of these extension names; registered whenever nanoarrow loads.
register_arrow_methods <- function() {
  for (class in names(arrow_extensions)) {
    vctrs::s3_register("nanoarrow::infer_nanoarrow_schema", class,
                       infer_nanoarrow_schema_kronel)
    vctrs::s3_register("nanoarrow::as_nanoarrow_array", class,
                       as_nanoarrow_array_kronel)
  }
  for (class in arrow_spec_classes) {
    vctrs::s3_register("nanoarrow::infer_nanoarrow_ptype_extension", class,
                       infer_ptype_extension_kronel)
    vctrs::s3_register("nanoarrow::convert_array_extension", class,
                       convert_array_extension_kronel)
    vctrs::s3_register("nanoarrow::as_nanoarrow_array_extension", class,
                       as_array_extension_kronel)
  }
  setHook(packageEvent("nanoarrow", "onLoad"), register_arrow_specs)
  if (isNamespaceLoaded("nanoarrow")) {
    register_arrow_specs()
  }
  invisible()
}

arrow_spec_classes <- paste0("kronel_arrow_", names(arrow_extensions))

register_arrow_specs <- function(...) {
  for (i in seq_along(arrow_extensions)) {
    nanoarrow::register_nanoarrow_extension(
      arrow_extensions[[i]],
      nanoarrow::nanoarrow_extension_spec(
        data = list(class = names(arrow_extensions)[i]),
        subclass = arrow_spec_classes[i]
      )
    )
  }
}

# The storage of each class: the ticks as int32, or a struct of the two
# ends of an interval.
arrow_storage <- function(class) {
  if (class == "kronel_interval") {
    nanoarrow::na_struct(list(start = nanoarrow::na_int32(),
                              end = nanoarrow::na_int32()))
  } else {
    nanoarrow::na_int32()
  }
}

arrow_class <- function(x) {
  names(arrow_extensions)[inherits(x, names(arrow_extensions), which = TRUE) >
                            0L][1]
}

infer_nanoarrow_schema_kronel <- function(x, ...) {
  class <- arrow_class(x)
  nanoarrow::na_extension(arrow_storage(class), arrow_extensions[[class]], "")
}

# The plain columns that an array of each class stores.
arrow_storage_values <- function(x) {
  if (is_kronel_interval(x)) {
    data.frame(start = as.integer(kronel_ticks(interval_start(x))),
               end = as.integer(kronel_ticks(interval_end(x))))
  } else {
    as.integer(kronel_ticks(x))
  }
}

as_nanoarrow_array_kronel <- function(x, ..., schema = NULL) {
  class <- arrow_class(x)
  name <- arrow_extensions[[class]]
  if (!is.null(schema) &&
      !identical(schema$metadata[["ARROW:extension:name"]], name)) {
    # Another type asked for: the plain storage, converted by nanoarrow.
    return(nanoarrow::as_nanoarrow_array(arrow_storage_values(x), ...,
                                         schema = schema))
  }
  storage <- nanoarrow::as_nanoarrow_array(arrow_storage_values(x),
                                           schema = arrow_storage(class))
  nanoarrow::nanoarrow_extension_array(storage, name, "")
}

as_array_extension_kronel <- function(extension_spec, x, ..., schema = NULL) {
  class <- extension_spec$class
  if (!inherits(x, class)) {
    abort("An Arrow array of type ", arrow_extensions[[class]],
          " is made from a ", class, " vector, not from <", class(x)[1],
          ">.")
  }
  as_nanoarrow_array_kronel(x, schema = schema)
}

infer_ptype_extension_kronel <- function(extension_spec, x, ...) {
  switch(extension_spec$class,
         kronel = new_kronel(),
         spanel = new_spanel(),
         kronel_interval = new_kronel_interval())
}

convert_array_extension_kronel <- function(extension_spec, array, to, ...) {
  class <- extension_spec$class
  if (!is.null(to) && !inherits(to, class)) {
    # Another R type asked for: nanoarrow converts the storage to it.
    return(nanoarrow::convert_array_extension(NULL, array, to, ...,
                                              warn_unregistered = FALSE))
  }
  storage <- if (class == "kronel_interval") {
    data.frame(start = integer(), end = integer())
  } else {
    integer()
  }
  values <- nanoarrow::convert_array_extension(NULL, array, storage,
                                               warn_unregistered = FALSE)
  switch(class,
         kronel = kronel_from_ticks(values),
         spanel = spanel_from_ticks(values),
         kronel_interval = kronel_interval(kronel_from_ticks(values$start),
                                           kronel_from_ticks(values$end)))
}
