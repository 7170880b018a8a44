# The stored ticks of dates and durations, in and out, for databases and
# other tools that hold plain integers. Every tick count fits in 32 bits, so
# they go out as integers; inside the package, sums of ticks are taken in
# doubles (see R/ticks.R), where they cannot overflow.

#' The ticks behind dates and durations
#'
#' A date is stored as one whole number of ticks, the year times 534360 plus
#' the tick within the year, and a duration as a signed number of ticks
#' (534360 to the year). `kronel_ticks()` gives those numbers, and
#' `kronel_from_ticks()` and `spanel_from_ticks()` build dates and
#' durations from them, so that any tool that keeps whole numbers (a
#' database, a file format, another language) keeps the values exactly.
#'
#' `kronel_ticks()` gives an integer vector, `NA` for a missing value
#' (every tick count fits in 32 bits); [kronel_columns_to_ticks()] does
#' that for every such column of a data frame. Take sums or differences of
#' ticks in doubles (`as.double()`), since two dates' ticks add up to more
#' than R's integers hold.
#'
#' `kronel_from_ticks()` and `spanel_from_ticks()` take integers or doubles
#' holding whole numbers (a double with a fraction is an error, since no
#' tick lies between two ticks). Numbers outside the range of dates
#' (534360000 to 1603080000, the ticks of 1000-01-01.0 and 3000-01-01.0) or
#' of durations (2000 years either way, 1068720000 ticks) give `NA`, as
#' values outside the range do everywhere in kronel; so do `NA`, `NaN` and
#' infinities.
#'
#' `as.double()` of a duration gives years, and of a date its decimal year
#' ([decimal_year()]), not ticks: only the ticks
#' compare exactly with the ticks stored elsewhere.
#'
#' @param x A `kronel` or `spanel` vector.
#' @param ticks An integer vector, or a double vector of whole numbers.
#' @return `kronel_ticks()` gives an integer vector, `kronel_from_ticks()` a
#'   `kronel` vector and `spanel_from_ticks()` a `spanel` vector, as long as
#'   their argument and with its names.
#' @seealso [kronel-files] for data frames in databases and Arrow files.
#' @examples
#' x <- as_kronel(c("2024-01-01", "2024-07-02.5", NA))
#' kronel_ticks(x)
#' kronel_from_ticks(kronel_ticks(x))
#' kronel_ticks(spanel(c(1, -0.25)))
#' spanel_from_ticks(c(534360L, -133590L))
#' kronel_from_ticks(c(1081544640, 1e10))
#' @export
kronel_ticks <- function(x) {
  if (!inherits(x, c("kronel", "spanel"))) {
    stop_arg_must("x", "be a kronel or spanel vector")
  }
  with_names_of(as.vector(ticks_or_na(x)), x)
}

#' @rdname kronel_ticks
#' @export
kronel_from_ticks <- function(ticks) {
  with_names_of(new_kronel(whole_ticks(ticks, min_kronel, max_kronel)), ticks)
}

#' @rdname kronel_ticks
#' @export
spanel_from_ticks <- function(ticks) {
  with_names_of(new_spanel(whole_ticks(ticks, -max_spanel, max_spanel)),
                ticks)
}

# Tick counts read from outside as integers, NA outside [lo, hi].
whole_ticks <- function(ticks, lo, hi) {
  if (is_all_na_logical(ticks)) {
    return(rep(NA_integer_, length(ticks)))
  }
  # 64-bit integers from database drivers convert to doubles exactly over
  # the whole range of ticks; only values far outside it, which are NA
  # either way, lose precision, and bit64's warning about that is noise.
  if (inherits(ticks, "integer64")) {
    ticks <- suppressWarnings(as.double(ticks))
  }
  if (is.object(ticks) || !(is.integer(ticks) || is.double(ticks))) {
    stop_arg_must("ticks", "be an integer or double vector")
  }
  ticks <- as.vector(ticks)
  fast <- ticks_in_range(ticks, lo, hi)
  if (!is.null(fast)) {
    return(fast)
  }
  if (is.double(ticks)) {
    fraction <- is.finite(ticks) & ticks != trunc(ticks)
    if (any(fraction)) {
      i <- which(fraction)[1]
      stop_arg_must("ticks", "hold whole numbers: `ticks[", i, "]` is ",
                    format(ticks[i], digits = 15L))
    }
  }
  ticks_from_doubles(ticks, lo, hi)
}

# The usual case, tick counts that are all missing or in range, without a
# temporary as long as the input: integers are taken as they are, and whole
# doubles become integers in one conversion, checked against it. The
# extremes are scanned in place (extremes_in_range(), which passes over NA
# and NaN; an infinity, or a fraction or NaN found by the check below,
# leaves it to the general path). NULL when the general path must decide.
ticks_in_range <- function(ticks, lo, hi) {
  if (length(ticks) == 0L || is.null(extremes_in_range(ticks, lo, hi))) {
    return(NULL)
  }
  if (is.integer(ticks)) {
    return(ticks)
  }
  out <- as.integer(ticks)
  poll_interrupt(out)
  # Equal to the doubles, NA and all, only when none had a fraction or was
  # NaN (which would come back as NA).
  if (!identical(as.double(out), ticks)) {
    return(NULL)
  }
  out
}

#' @rdname kronel-files
#' @export
kronel_columns_to_ticks <- function(data) {
  check_data_frame(data)
  columns <- list()
  for (name in names(data)) {
    column <- data[[name]]
    if (is_kronel_interval(column)) {
      ends <- interval_end_names(name)
      check_free_names(ends, setdiff(names(data), name))
      columns[[ends[1]]] <- as.integer(kronel_ticks(interval_start(column)))
      columns[[ends[2]]] <- as.integer(kronel_ticks(interval_end(column)))
    } else if (is_kronel(column) || is_spanel(column)) {
      columns[[name]] <- as.integer(kronel_ticks(column))
    } else {
      columns[[name]] <- column
    }
  }
  restore_frame(columns, data)
}

#' @rdname kronel-files
#' @export
kronel_columns_from_ticks <- function(data, kronel = character(),
                                      spanel = character(),
                                      interval = character()) {
  check_data_frame(data)
  check_names(kronel, "kronel")
  check_names(spanel, "spanel")
  check_names(interval, "interval")
  ends <- lapply(interval, interval_end_names)
  wanted <- c(kronel, spanel, unlist(ends))
  # A column converted twice would fail in the second conversion.
  named <- c(kronel, spanel, interval)
  twice <- c(named[duplicated(named)], wanted[duplicated(wanted)])
  if (length(twice) > 0L) {
    stop_kronel("kronel_error_argument", "`kronel`, `spanel` and `interval` ",
                "must name each column once: `", twice[1L], "` is named twice.")
  }
  missing <- setdiff(wanted, names(data))
  if (length(missing) > 0L) {
    abort("`data` has no column `", missing[1], "`.")
  }
  # Column by column in a plain list: `[<-` on the data frame (and more so
  # on a data.table) would copy every column.
  columns <- as.list(data)
  for (name in kronel) {
    columns[[name]] <- kronel_from_ticks(columns[[name]])
  }
  for (name in spanel) {
    columns[[name]] <- spanel_from_ticks(columns[[name]])
  }
  for (i in seq_along(interval)) {
    pair <- ends[[i]]
    period <- kronel_interval(kronel_from_ticks(columns[[pair[1]]]),
                              kronel_from_ticks(columns[[pair[2]]]))
    # The interval takes the place of its start column.
    at <- match(pair[1], names(columns))
    columns[[at]] <- period
    names(columns)[at] <- interval[i]
    columns[[pair[2]]] <- NULL
  }
  restore_frame(columns, data)
}

interval_end_names <- function(name) {
  paste0(name, c("_start", "_end"))
}

check_data_frame <- function(data) {
  if (!is.data.frame(data)) {
    stop_arg_must("data", "be a data frame")
  }
}

check_names <- function(x, arg) {
  if (!is.character(x) || anyNA(x) || !all(nzchar(x))) {
    stop_arg_must(arg, "be a character vector of column names")
  }
}

check_free_names <- function(new, taken) {
  clash <- intersect(new, taken)
  if (length(clash) > 0L) {
    abort("`data` already has a column `", clash[1], "` for the ends of ",
          "an interval column.")
  }
}

# A list of columns as a data frame of the same kind as `data` (a tibble
# stays a tibble, a data.table a data.table), with the same rows.
restore_frame <- function(columns, data) {
  out <- vctrs::new_data_frame(columns, n = nrow(data))
  attr(out, "row.names") <- attr(data, "row.names")
  if (inherits(data, "data.table")) {
    # data.table keeps its own bookkeeping, which only it can set up.
    return(data.table::setDT(out)[])
  }
  class(out) <- class(data)
  out
}
