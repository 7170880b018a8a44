# Shared by the benchmark scripts: their results go into their own
# sections of bench/RESULTS.md.

# Replaces the lines between "<!-- begin NAME -->" and "<!-- end NAME -->"
# in `file` (appending the section when it is not there yet) and leaves
# every other line as it was.
write_section <- function(file, name, lines) {
  begin <- sprintf("<!-- begin %s -->", name)
  end <- sprintf("<!-- end %s -->", name)
  old <- if (file.exists(file)) readLines(file) else "# kronel benchmarks"
  b <- match(begin, old)
  e <- match(end, old)
  block <- c(begin, lines, end)
  new <- if (!is.na(b) && !is.na(e) && b < e) {
    c(old[seq_len(b - 1)], block, old[-seq_len(e)])
  } else {
    c(old, "", block)
  }
  writeLines(new, file)
  message("Wrote the ", name, " section of ", file)
}
