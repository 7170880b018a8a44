#!/usr/bin/env bash
# Fails when the generated files differ from what their sources give:
# man/ and NAMESPACE (roxygen2, from the installed package) and the routine
# registration R/cpp11.R and src/cpp11.cpp (cpp11::cpp_register()). Run by
# `make sync-check`, which installs the package first; it regenerates both
# in the work tree and lists every file that then differs from the commit.
#
# roxygen2 writes its own version into DESCRIPTION (RoxygenNote) and words
# some pages differently from one version to the next, so the check refuses
# to run with any other version than the one RoxygenNote names: a
# difference would be the tool's, not the sources'.
set -euo pipefail
cd "$(dirname "$0")/.."
MAKE=${MAKE:-make}
RSCRIPT=${RSCRIPT:-Rscript}
files=(man NAMESPACE DESCRIPTION R/cpp11.R src/cpp11.cpp)

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "sync-check: not a git work tree; nothing to compare with" >&2
  exit 1
fi

"$RSCRIPT" tools/install-deps.R roxygen2 decor
note=$(sed -n 's/^RoxygenNote: *//p' DESCRIPTION)
have=$("$RSCRIPT" -e 'cat(format(utils::packageVersion("roxygen2")))')
if [ "$have" != "$note" ]; then
  echo "sync-check: roxygen2 $have is installed, but DESCRIPTION's RoxygenNote is $note." >&2
  echo "  Pages written by another version differ in form. Use roxygen2 $note" >&2
  echo "  (tools/install-deps.R takes Debian's r-cran-roxygen2 where no other is" >&2
  echo "  installed), or, on purpose, regenerate man/ with roxygen2 $have and" >&2
  echo "  commit it with \"RoxygenNote: $have\" in DESCRIPTION." >&2
  exit 1
fi

# Uncommitted edits made before the check are not the generators' doing:
# name them apart.
before=$(git status --porcelain -- "${files[@]}")

# One at a time: roxygen2 reads R/ while cpp_register() rewrites R/cpp11.R.
"$MAKE" --no-print-directory -j1 document register

after=$(git status --porcelain -- "${files[@]}")
if [ -n "$after" ]; then
  echo "sync-check: generated files differ from the committed ones:" >&2
  echo "$after" >&2
  if [ -n "$before" ]; then
    echo "Of these, already changed before the check:" >&2
    echo "$before" >&2
  fi
  git --no-pager diff --stat -- "${files[@]}" >&2
  git --no-pager diff -- "${files[@]}" | head -n 60 >&2
  echo "Run \`make document\` (man/, NAMESPACE) and \`make register\` (R/cpp11.R," >&2
  echo "src/cpp11.cpp) and commit what they write." >&2
  exit 1
fi
echo "sync-check: man/, NAMESPACE and the routine registration match their sources" \
     "(roxygen2 $have, cpp11 $("$RSCRIPT" -e 'cat(format(utils::packageVersion("cpp11")))'))"
