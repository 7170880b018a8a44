.onLoad <- function(libname, pkgname) {
  fill_leap_tables(asNamespace(pkgname))
  # pillar stays a suggestion: its method is registered when pillar is
  # loaded, now or later, instead of through NAMESPACE.
  vctrs::s3_register("pillar::pillar_shaft", "kronel")
  vctrs::s3_register("pillar::pillar_shaft", "kronel_interval")
  vctrs::s3_register("pillar::pillar_shaft", "spanel")
  register_ops_methods()
  register_shared_generics()
  # match() turns objects into comparable vectors with mtfrm() from R 4.1.
  if (exists("mtfrm", baseenv())) {
    vctrs::s3_register("base::mtfrm", "kronel_interval")
    vctrs::s3_register("base::mtfrm", "kronel")
    vctrs::s3_register("base::mtfrm", "spanel")
  }
  # ggplot2 likewise: its scales find kronel's scales through scale_type().
  vctrs::s3_register("ggplot2::scale_type", "kronel")
  vctrs::s3_register("ggplot2::scale_type", "spanel")
  vctrs::s3_register("ggplot2::scale_type", "kronel_interval")
  vctrs::s3_register("ggplot2::autoplot", "kronel_interval")
  # dbplyr writes dates and durations as integer literals of their ticks.
  vctrs::s3_register("dbplyr::escape", "kronel")
  vctrs::s3_register("dbplyr::escape", "spanel")
  vctrs::s3_register("dbplyr::escape", "kronel_interval")
  # slider and tsibble: a kronel as the index of a series.
  register_slider_methods()
  vctrs::s3_register("tsibble::index_valid", "kronel")
  vctrs::s3_register("tsibble::interval_pull", "kronel")
  # copy_inline() casts each column by its class: tick columns to integers.
  vctrs::s3_register("dbplyr::sql_cast_dispatch", "kronel")
  vctrs::s3_register("dbplyr::sql_cast_dispatch", "spanel")
  vctrs::s3_register("dbplyr::sql_cast_dispatch", "kronel_interval")
  # DBI's quoting, by S4 methods (R/sql-dbi.R).
  register_dbi_methods()
  # nanoarrow: the classes as Arrow extension types.
  register_arrow_methods()
  # lubridate's getters read as.POSIXlt() in the zone tz() names: a
  # kronel's wall-clock times are those of UTC.
  vctrs::s3_register("lubridate::tz", "kronel")
  if (isNamespaceLoaded("lubridate")) {
    register_lubridate_ops()
  }
  setHook(packageEvent("lubridate", "onLoad"), register_lubridate_ops)
  invisible()
}

# Columns of a tibble show the same text as print(); durations are numbers,
# aligned on the right.
pillar_shaft.kronel <- function(x, ...) {
  pillar::new_pillar_shaft_simple(format(x), align = "left")
}

pillar_shaft.kronel_interval <- function(x, ...) {
  pillar::new_pillar_shaft_simple(format(x), align = "left")
}

pillar_shaft.spanel <- function(x, ...) {
  pillar::new_pillar_shaft_simple(format(x), align = "right")
}

tz.kronel <- function(x) {
  "UTC"
}
