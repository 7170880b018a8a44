#!/usr/bin/env bash
# Shows that the gctorture run finds a missing protection: builds a
# throwaway copy of the package whose string results are deliberately left
# unprotected while their strings are made, and expects tools/gctorture.R to
# report the string routines as differing.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/kronel" "$work/lib"
cp -r DESCRIPTION NAMESPACE LICENSE R src "$work/kronel/"
rm -f "$work/kronel/src/"*.o "$work/kronel/src/"*.so
protected='Owned out(cpp11::safe[Rf_allocVector](STRSXP, n));'
grep -qF "$protected" "$work/kronel/src/vectors.h" || {
  echo "gctorture-probe: the string result allocation has changed; update the probe" >&2; exit 2; }
sed -i "s/Owned out(cpp11::safe\[Rf_allocVector\](STRSXP, n));/SEXP out = Rf_allocVector(STRSXP, n);/" \
  "$work/kronel/src/vectors.h"
R CMD INSTALL --no-test-load --library="$work/lib" "$work/kronel" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"; exit 1; }
set +e
R_LIBS="$work/lib" Rscript tools/gctorture.R --only=ToRString | tee "$work/run.log"
set -e
found=$(grep -c '^DIFFERS' "$work/run.log" || true)
if [ "$found" -gt 0 ]; then
  echo "gctorture-probe: the unprotected result was caught in $found call(s)"
else
  echo "gctorture-probe: the unprotected result was NOT caught" >&2
  exit 1
fi
