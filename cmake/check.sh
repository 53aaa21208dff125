#!/bin/bash
# The quiet test run behind `make check` and `make check-sanitize`.
#
#   cmake/check.sh check      the g++ build (unit, program-level and fuzz-replay
#                             tests), then the libFuzzer runs of the clang build
#   cmake/check.sh sanitize   the same tests in the ASan+UBSan build
#   cmake/check.sh fuzz       the libFuzzer runs alone (`make fuzz-short`,
#                             `make fuzz`)
#
# Each build's log goes to <build>/check-build.log and is shown only when the
# build fails (compiler warnings are shown always).  Each test stage shows only
# the tests that failed, in full, and the reasons of tests that were skipped
# ("skipped: needs X").  The last line is the one verdict across all stages:
# "N passed, N failed" (", N skipped" when some were).
#
# Environment: JOBS (parallel jobs), CMAKE, FUZZ_SECONDS.
set -u
cd "$(dirname "$0")/.."
JOBS=${JOBS:-2}
CMAKE=${CMAKE:-cmake}
FUZZ_SECONDS=${FUZZ_SECONDS:-10}

passed=0 failed=0 skipped=0

# configure DIR ARGS...: configures DIR unless it is a configured tree; a
# failed configure leaves no tree behind, so that a later run cannot silently
# reuse a half-made one (a build-fuzz that fell back to g++).
configure() {
  local dir=$1; shift
  [ -f "$dir/CMakeCache.txt" ] && { [ -f "$dir/Makefile" ] || [ -f "$dir/build.ninja" ]; } && return 0
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! "$CMAKE" -S . -B "$dir" "$@" >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"
    echo "configuring $dir failed; the tree has been removed"
    rm -rf "$dir" "$dir.configure.log"
    return 1
  fi
  rm -f "$dir.configure.log"
}

# build DIR [TARGET]: builds quietly; the log is shown when the build fails.
build() {
  local dir=$1 target=${2:-all} log=$1/check-build.log
  echo "building $dir"
  if ! "$CMAKE" --build "$dir" -j "$JOBS" --target "$target" >"$log" 2>&1; then
    cat "$log"
    echo "building $dir failed (log: $log)"
    return 1
  fi
  grep -A4 'warning:' "$log"
  return 0
}

# run_tests NAME DIR CTEST-ARGS...: runs one stage (its log is
# DIR/check-tests.log) and adds its counts.
run_tests() {
  local name=$1 dir=$2; shift 2
  local log=$dir/check-tests.log
  echo "running the $name tests in $dir"
  ctest --test-dir "$dir" -j "$JOBS" --output-on-failure "$@" >"$log" 2>&1
  local status=$?
  local summary total stage_failed stage_skipped
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log")
  if [ -z "$summary" ]; then
    cat "$log"
    echo "ctest found no tests in $dir"
    failed=$((failed + 1))
    return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  stage_failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  stage_skipped=$(grep -cE 'Test +#[0-9]+: .*\*\*\*Skipped' "$log")
  [ "$status" -ne 0 ] && [ "$stage_failed" -eq 0 ] && stage_failed=1
  # The output of every failed test, and the list ctest ends with.
  awk '/Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception)|Test +#[0-9]+: .*\*\*\*Not Run/ { show = 1 }
       /^ *Start +[0-9]+: / { show = 0 }
       /Test +#[0-9]+: .* (Passed|\*\*\*Skipped)/ { show = 0 }
       /^The following tests FAILED:/ { show = 1 }
       show' "$log"
  # Why tests, or cases inside them (GoogleTest's "Skipped"), were skipped.
  awk '/^[0-9]+\/[0-9]+ Testing: / { test = $3; next }
       /^Command: / { next }
       reason { if ($0 !~ /^skipped: /) $0 = "skipped: " $0; print test ": " $0; reason = 0; next }
       /: Skipped$/ { reason = 1; next }
       /^skipped: needs / { print test ": " $0 }' \
      "$dir/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u
  passed=$((passed + total - stage_failed - stage_skipped))
  failed=$((failed + stage_failed))
  skipped=$((skipped + stage_skipped))
}

verdict() {
  local line="$passed passed, $failed failed"
  [ "$skipped" -gt 0 ] && line="$line, $skipped skipped"
  echo "$line"
  [ "$failed" -eq 0 ]
}

# The libFuzzer runs: the clang build, configured afresh when build-fuzz is
# missing or was not made by clang.
fuzz_stage() {
  if ! command -v clang++ >/dev/null; then
    echo "skipped: needs clang (the libFuzzer runs of build-fuzz)"
    return
  fi
  grep -q '^CMAKE_CXX_COMPILER:.*clang' build-fuzz/CMakeCache.txt 2>/dev/null || rm -rf build-fuzz
  if CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON &&
     "$CMAKE" -S . -B build-fuzz -DSUITE_FUZZ_SECONDS="$FUZZ_SECONDS" >/dev/null &&
     build build-fuzz fuzz_all; then
    run_tests fuzz build-fuzz -L '^fuzz$'
  else
    failed=$((failed + 1))
  fi
}

check() {
  configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
  build build || exit 1
  run_tests "unit, program-level and fuzz-replay" build
  fuzz_stage
  verdict
}

sanitize() {
  configure build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON || exit 1
  build build-sanitize || exit 1
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_tests "sanitizer (unit, program-level and fuzz-replay)" build-sanitize
  verdict
}

case ${1:-} in
  check) check ;;
  sanitize) sanitize ;;
  fuzz) fuzz_stage; verdict ;;
  *) echo "usage: cmake/check.sh check|sanitize|fuzz" >&2; exit 2 ;;
esac
