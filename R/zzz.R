.onLoad <- function(libname, pkgname) {
  # pillar stays a suggestion: its method is registered when pillar is
  # loaded, now or later, instead of through NAMESPACE.
  vctrs::s3_register("pillar::pillar_shaft", "kronel")
  vctrs::s3_register("pillar::pillar_shaft", "kronel_interval")
  vctrs::s3_register("pillar::pillar_shaft", "spanel")
  register_shared_generics()
  # Generics that only newer versions of R have: match() turns objects into
  # comparable vectors with mtfrm() from R 4.1, and from R 4.3 an Ops method
  # can claim an operation against another class's Ops method.
  if (exists("mtfrm", baseenv())) {
    vctrs::s3_register("base::mtfrm", "kronel_interval")
  }
  if (exists("chooseOpsMethod", baseenv())) {
    vctrs::s3_register("base::chooseOpsMethod", "kronel_interval")
  }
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
