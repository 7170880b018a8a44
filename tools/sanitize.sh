#!/usr/bin/env bash
# Builds kronel with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-cast-overflow included) and runs the test suite under them.
#
# The stock R of this machine is not instrumented, so the sanitizer runtime
# must be loaded before anything else: it is preloaded into R with LD_PRELOAD.
# R itself frees little at exit, so leak detection is off. Every report is
# fatal (-fno-sanitize-recover=all); the run also fails if any report text
# reaches the log.
#
#   tools/sanitize.sh            build into .Rlib-sanitize and run the suite,
#                                then the exhaustive scalar checks, built
#                                with the same sanitizers
#   tools/sanitize.sh --probe    prove the set-up is live: build a copy of the
#                                package with a deliberate fault and expect
#                                each sanitizer to report it
#   tools/sanitize.sh --run FILE run one R script under the sanitized build
#
# R CMD INSTALL loads the new library once to test it; that load would run
# without the preloaded runtime, so it is skipped (--no-test-load) and the
# library is first loaded by the runs below.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
CXX_BIN=${CXX_BIN:-g++}
ASAN_RT=$($CXX_BIN -print-file-name=libasan.so)
UBSAN_RT=$($CXX_BIN -print-file-name=libubsan.so)
[ -e "$ASAN_RT" ] || { echo "sanitize: no ASan runtime for $CXX_BIN (apt-get install libasan8)" >&2; exit 2; }
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1:print_summary=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
LIB=$ROOT/.Rlib-sanitize

build() {  # build(source dir, library)
  mkdir -p "$2"
  R_MAKEVARS_USER=$ROOT/tools/Makevars.sanitize \
    R CMD INSTALL --preclean --clean --no-multiarch --no-test-load --library="$2" "$1"
}

under_sanitizers() {  # runs a command with the runtimes preloaded
  LD_PRELOAD="$ASAN_RT:$UBSAN_RT" "$@"
}

# Fails on any report in the log, even one that did not end the process.
check_log() {
  if grep -qE 'ERROR: AddressSanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior)Sanitizer' "$1"; then
    grep -nE 'ERROR: AddressSanitizer|runtime error:|SUMMARY:' "$1" | head -20 >&2
    return 1
  fi
}

case "${1:-}" in
  --probe)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/kronel"
    cp -r DESCRIPTION NAMESPACE LICENSE R src "$work/kronel/"
    rm -f "$work/kronel/src/"*.o "$work/kronel/src/"*.so
    cp tools/sanitizer-probe.cpp "$work/kronel/src/zz_sanitizer_probe.cpp"
    build "$work/kronel" "$work/lib" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
    status=0
    for fault in heap-overflow float-cast signed-overflow; do
      set +e
      KRONEL_PROBE_FAULT=$fault R_LIBS="$work/lib" under_sanitizers \
        Rscript -e 'library(kronel)' >"$work/$fault.log" 2>&1
      rc=$?
      set -e
      if [ $rc -ne 0 ] && ! check_log "$work/$fault.log" 2>/dev/null; then
        echo "probe $fault: reported ($(grep -m1 -oE 'ERROR: AddressSanitizer: [a-z-]+|runtime error: [^(]*' "$work/$fault.log"))"
      else
        echo "probe $fault: NOT reported (exit $rc)"; cat "$work/$fault.log"; status=1
      fi
    done
    KRONEL_PROBE_FAULT=none R_LIBS="$work/lib" under_sanitizers \
      Rscript -e 'library(kronel); cat("probe none: loads cleanly\n")'
    exit $status
    ;;
  --run)
    shift
    R_LIBS=$LIB under_sanitizers Rscript "$@"
    ;;
  *)
    build . "$LIB"
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    set +e
    R_LIBS=$LIB under_sanitizers Rscript tools/run-tests.R 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    set -e
    check_log "$log" || { echo "sanitize: sanitizer reports found" >&2; exit 1; }
    [ "$rc" -eq 0 ] || { echo "sanitize: test run failed (exit $rc)" >&2; exit "$rc"; }
    mkdir -p .build
    $CXX_BIN -std=gnu++14 -O2 -g -fsanitize=address,undefined,float-cast-overflow \
      -fno-sanitize-recover=all -fno-omit-frame-pointer -Wall -Wextra -Werror \
      tools/exhaustive.cpp -o .build/exhaustive-sanitize
    .build/exhaustive-sanitize 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    check_log "$log" || { echo "sanitize: sanitizer reports found" >&2; exit 1; }
    [ "$rc" -eq 0 ] || exit "$rc"
    echo "sanitize: no sanitizer reports"
    ;;
esac
