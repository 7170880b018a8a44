#!/usr/bin/env bash
# Runs the test suite (or the R script given) under valgrind's memcheck
# against the package installed in .Rlib (`make install` first). Fails on
# any memcheck error; the summary counts the errors whose stack passes
# through kronel's shared library.
#
#   tools/valgrind.sh                  the whole suite
#   tools/valgrind.sh --filter REGEX   the test files whose names match
#   tools/valgrind.sh FILE.R           one R script
#
# Under memcheck R runs some 30 to 60 times slower; the whole suite takes
# hours on two shared cores, most of it in the R-level tests. The files that
# call the routines directly (every routine, long vectors included) are the
# ones that reach the package's code: make valgrind-core runs those.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "valgrind: not installed (apt-get install valgrind)" >&2; exit 2; }
log=$(mktemp)
runner=$(mktemp --suffix=.R)
trap 'rm -f "$log" "$runner"' EXIT
if [ "${1:-}" = --filter ]; then
  sed "s#\"tests/testthat\",#\"tests/testthat\", filter = \"$2\",#" tools/run-tests.R >"$runner"
  grep -q 'filter =' "$runner" || { echo "valgrind: cannot apply the filter" >&2; exit 2; }
  script=$runner
else
  script=${1:-tools/run-tests.R}
fi
set +e
R_LIBS=$(pwd)/.Rlib R --no-save --no-restore --quiet \
  -d "valgrind --tool=memcheck --error-exitcode=42 --track-origins=yes --num-callers=30 --log-file=$log" \
  -f "$script"
rc=$?
set -e
errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -1)
ours=$(awk '/^==[0-9]+== [A-Z]/ {inerr=1} /^==[0-9]+== $/ {inerr=0} inerr && /kronel\.so|kronel::|_kronel_cpp_|cpp_[A-Za-z_]+\(/ {n++; inerr=0} END {print n+0}' "$log")
echo "valgrind: ${errors:-?} memcheck errors, $ours in kronel's code (exit $rc)"
if [ "${errors:-1}" != "0" ]; then
  grep -vE '^==[0-9]+== (Memcheck|Copyright|Using Valgrind|Command|$)' "$log" | head -80 >&2
  exit 1
fi
[ "$rc" -eq 0 ] || exit "$rc"
