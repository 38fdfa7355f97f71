#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer + leak
# detection) in build-fuzz/ and runs each for FUZZ_SECONDS (default 60), one after another,
# or all at once with FUZZ_PARALLEL=1. Seeds: the fixture workbooks, the format-code and
# date-text tables of the tests, and fuzz/regressions/ (earlier findings). New inputs go to
# build-fuzz/corpus/; a finding is written to build-fuzz/findings/.
# Usage: scripts/fuzz.sh [TARGET...]   (package number_format date_text)
set -eu
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
TARGETS=${*:-package number_format date_text}

CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER="${CC:-clang-14}" -DCMAKE_CXX_COMPILER="${CXX:-clang++-14}" \
  -DORV_FUZZ=ON -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF -DORV_BUILD_GUI=OFF >/dev/null
for t in $TARGETS; do cmake --build "$BUILD" --target "fuzz_$t"; done

python3 fuzz/make_corpus.py "$BUILD/seeds"
mkdir -p "$BUILD/findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run() {
  t=$1
  mkdir -p "$BUILD/corpus/$t" "fuzz/regressions/$t"
  case $t in
    package) seeds="tests/fixtures/regular tests/fixtures/odd tests/fixtures/bad tests/fixtures/realworld" ;;
    *) seeds="$BUILD/seeds/$t" ;;
  esac
  # A finding stops libFuzzer; it is started again on the grown corpus until the time is spent.
  end=$(($(date +%s) + SECONDS_EACH))
  execs=0 runs=0 found=0
  : >"$BUILD/fuzz_$t.log"
  while [ "$(date +%s)" -lt "$end" ]; do
    left=$((end - $(date +%s)))
    # shellcheck disable=SC2086
    if ! "$BUILD/fuzz/fuzz_$t" -max_total_time="$left" -rss_limit_mb=4096 -max_len=4000000 \
      -timeout=60 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$t-" \
      "$BUILD/corpus/$t" "fuzz/regressions/$t" $seeds >"$BUILD/fuzz_$t.last.log" 2>&1; then
      found=$((found + 1))
    fi
    cat "$BUILD/fuzz_$t.last.log" >>"$BUILD/fuzz_$t.log"
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/fuzz_$t.last.log")
    execs=$((execs + ${n:-0})) runs=$((runs + 1))
  done
  echo "fuzz_$t: $SECONDS_EACH s, $execs executions in $runs runs, $found findings"
  [ "$found" = 0 ]
}

status=0
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
  for t in $TARGETS; do run "$t" >"$BUILD/fuzz_$t.summary" & done
  wait
  cat "$BUILD"/fuzz_*.summary
  ! grep -q ' [1-9][0-9]* findings' "$BUILD"/fuzz_*.summary || status=1
else
  for t in $TARGETS; do run "$t" || status=1; done
fi
ls "$BUILD/findings"
exit $status
