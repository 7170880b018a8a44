#!/usr/bin/env bash
# Runs the test suite (or the R script given) under valgrind's memcheck
# against the package installed in .Rlib (`make install` first). Fails on
# any memcheck error; the summary counts the errors whose stack passes
# through kronel's shared library.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "valgrind: not installed (apt-get install valgrind)" >&2; exit 2; }
script=${1:-tools/run-tests.R}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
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
