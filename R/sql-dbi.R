# Dates and durations through DBI itself. DBI's generics are S4 and
# dispatch on the connection and on the value: with these methods a
# kronel or spanel quotes as the integer of its ticks (in dbQuoteLiteral(),
# and so in sqlInterpolate() and in the INSERTs that sqlAppendTable()
# writes), and an interval refuses, naming the two columns it takes in a
# database. DBI stays a suggestion: the methods are set when DBI is
# loaded, now or later.

register_dbi_methods <- function() {
  on_load("DBI", function() set_dbi_methods("DBIConnection", "DBIObject"))
  # For the connections of the drivers that define methods of their own
  # for every value ("ANY"), methods for theirs, so that S4 dispatch finds
  # one nearest method instead of two equally near.
  for (pkg in names(dbi_connections)) {
    local({
      classes <- dbi_connections[[pkg]]
      on_load(pkg, function() set_dbi_methods(classes, classes))
    })
  }
}

# The connection (and driver) classes of the drivers kronel knows.
dbi_connections <- list(RSQLite = c("SQLiteConnection", "SQLiteDriver"),
                        RPostgres = c("PqConnection", "PqDriver"),
                        duckdb = c("duckdb_connection", "duckdb_driver"))

# Runs `f` now if `pkg` is loaded, and whenever it is loaded later.
on_load <- function(pkg, f) {
  if (isNamespaceLoaded(pkg)) {
    f()
  }
  setHook(packageEvent(pkg, "onLoad"), function(...) f())
}

set_dbi_methods <- function(connections, objects) {
  ns <- topenv()
  where <- if (environmentIsLocked(ns)) dbi_methods_home else ns
  dbi <- asNamespace("DBI")
  for (cls in c("kronel", "spanel", "kronel_interval")) {
    if (!methods::isClass(cls, where = where)) {
      methods::setOldClass(c(cls, "vctrs_vctr"), where = where)
    }
  }
  quote <- function(conn, x, ...) {
    DBI::dbQuoteLiteral(conn, as.integer(kronel_ticks(x)))
  }
  # Dates and durations by `ticks`, intervals refused, for one generic.
  set_for <- function(generic, first, ticks, refuse) {
    for (cls in c("kronel", "spanel")) {
      methods::setMethod(generic, c(first, cls), ticks, where = where)
    }
    methods::setMethod(generic, c(first, "kronel_interval"), refuse,
                       where = where)
  }
  for (conn in connections) {
    set_for(dbi$dbQuoteLiteral, conn, quote,
            function(conn, x, ...) stop_interval_in_sql())
  }
  for (obj in objects) {
    set_for(dbi$dbDataType, obj, dbi_ticks_type,
            function(dbObj, obj, ...) stop_interval_in_sql())
  }
}

# Where the methods are kept when DBI loads after kronel's namespace is
# sealed.
dbi_methods_home <- new.env()

# SQLite's driver writes the integers underneath a column, the ticks, as
# kronel_columns_to_ticks() does. Other drivers write the column's text
# (PostgreSQL's COPY, for one), which is no integer, or worse, is one: a
# duration of 2 years as text is "2". A new table for such a column is
# refused, with the call that writes ticks.
dbi_ticks_type <- function(dbObj, obj, ...) {
  if (inherits(dbObj, c("SQLiteConnection", "SQLiteDriver"))) {
    return(DBI::dbDataType(dbObj, integer()))
  }
  abort("A <", class(obj)[1L], "> column goes into a database as the ",
        "integers of its ticks: write `kronel_columns_to_ticks(data)` and ",
        "read back with `kronel_columns_from_ticks()`.")
}
