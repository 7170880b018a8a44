#!/usr/bin/env bash
# Builds and runs the libFuzzer targets with AddressSanitizer and
# UndefinedBehaviorSanitizer (float-cast-overflow included), clang 14.
#
#   fuzz/run.sh build                    build every target into .build/fuzz
#   fuzz/run.sh run TARGET [SECONDS] [libFuzzer flags...]
#                                        fuzz one target (default 600 s),
#                                        starting from fuzz/corpus/TARGET
#   fuzz/run.sh all [SECONDS]            each target in turn
#   fuzz/run.sh coverage TARGET          line coverage of the core reached by
#                                        the corpus found so far
#   fuzz/run.sh minimize TARGET          merge the corpus found into the
#                                        committed seeds, keeping the inputs
#                                        that add coverage
#
# Targets: date_text, spanel_text, round_trip. New inputs go to
# .build/fuzz/corpus/TARGET; the committed seeds are only read. Findings
# (crash-*, leak-*, timeout-*) are written to .build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
CLANG=${CLANG:-clang++-14}
OUT=$ROOT/.build/fuzz
TARGETS="date_text spanel_text round_trip"
SAN="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
CXXFLAGS="-std=c++14 -g -O1 -Wall -Wextra -Werror"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

need="apt-get install clang-14 libclang-rt-14-dev"
command -v "$CLANG" >/dev/null || { echo "fuzz: $CLANG not found ($need)" >&2; exit 2; }
# The fuzzer and sanitizer runtimes are a separate Debian package.
[ -f "$($CLANG -print-file-name=libclang_rt.fuzzer-x86_64.a)" ] || {
  echo "fuzz: clang's fuzzer runtime not found ($need)" >&2; exit 2; }

# The duration target links the R side of the durations for its messages;
# it never calls into R, so R is linked but not started.
sources() {
  case "$1" in
    date_text) echo "fuzz/fuzz_date_text.cpp src/date_core.cpp" ;;
    spanel_text) echo "fuzz/fuzz_spanel_text.cpp src/spanel.cpp src/date_core.cpp" ;;
    round_trip) echo "fuzz/fuzz_round_trip.cpp src/date_core.cpp" ;;
    *) echo "fuzz: unknown target $1" >&2; exit 2 ;;
  esac
}
r_flags() {
  if [ "$1" = spanel_text ]; then
    local rhome cpp11
    rhome=$(R RHOME)
    cpp11=$(Rscript -e 'cat(system.file("include", package = "cpp11"))')
    echo "$(R CMD config --cppflags) -isystem $cpp11 -L$rhome/lib -Wl,-rpath,$rhome/lib -lR"
  fi
}

build_one() {  # build_one TARGET [extra flags] -> binary path on stdout
  local target=$1 suffix=${2:-} extra=${3:-}
  mkdir -p "$OUT"
  # shellcheck disable=SC2046
  $CLANG $CXXFLAGS -fsanitize=fuzzer $SAN $extra $(sources "$target") $(r_flags "$target") \
    -o "$OUT/$target$suffix"
  echo "$OUT/$target$suffix"
}

run_one() {
  local target=$1 seconds=${2:-600}
  shift 2 || shift $#
  local bin
  bin=$(build_one "$target")
  mkdir -p "$OUT/corpus/$target"
  local dict=()
  [ -f "$ROOT/fuzz/$target.dict" ] && dict=(-dict="$ROOT/fuzz/$target.dict")
  # Findings land in the working directory: run in .build/fuzz, in a subshell
  # so that the next target still starts from the root.
  (cd "$OUT" && "$bin" -max_total_time="$seconds" -print_final_stats=1 \
    "${dict[@]}" "$@" "$OUT/corpus/$target" "$ROOT/fuzz/corpus/$target")
}

case "${1:-}" in
  build) for t in $TARGETS; do build_one "$t"; done ;;
  run) shift; run_one "$@" ;;
  all) for t in $TARGETS; do run_one "$t" "${2:-600}"; done ;;
  coverage)
    target=$2
    bin=$(build_one "$target" -coverage "-fprofile-instr-generate -fcoverage-mapping")
    mkdir -p "$OUT/corpus/$target"
    LLVM_PROFILE_FILE="$OUT/$target.profraw" "$bin" -runs=0 \
      "$OUT/corpus/$target" "$ROOT/fuzz/corpus/$target" >/dev/null 2>&1
    llvm-profdata-14 merge -sparse "$OUT/$target.profraw" -o "$OUT/$target.profdata"
    # shellcheck disable=SC2046
    llvm-cov-14 report "$bin" -instr-profile="$OUT/$target.profdata" \
      $(sources "$target" | tr ' ' '\n' | grep '^src/') src/numeric.h src/spanel.h src/date_core.h
    ;;
  minimize)
    target=$2
    bin=$(build_one "$target")
    "$bin" -merge=1 "$ROOT/fuzz/corpus/$target" "$OUT/corpus/$target"
    ;;
  *) sed -n '2,22p' "$0"; exit 2 ;;
esac
