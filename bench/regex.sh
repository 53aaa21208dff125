#!/bin/bash
# Builds and runs the regular-expression benchmark, then prints for each
# pattern how many times faster this library is than the host's regexec
# and RE2 (ratios above 1: ours is faster).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
test -f "$build/CMakeCache.txt" || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target regex_bench -j "${JOBS:-4}" >/dev/null
binary=$build/bench/regex_bench
if [ ! -x "$binary" ]; then
  echo "regex_bench not built (Google Benchmark not found)"
  exit 0
fi
csv=$("$binary" --benchmark_format=csv "$@" 2>/dev/null)
echo "$csv" | awk -F, '
  /^"match\// {
    name = $1; gsub(/"/, "", name); split(name, part, "/")
    time[part[2], part[3]] = $4; patterns[part[2]] = 1; order[++n] = part[2]
  }
  END {
    printf "%-16s %12s %12s %12s %12s %10s %10s\n", "pattern", "ours ns", "positions", "regexec", "re2", "vs regexec", "vs re2"
    for (i = 1; i <= n; i++) {
      p = order[i]; if (done[p]++) continue
      ours = time[p, "ours"]; re2 = time[p, "re2"]; host = time[p, "regexec"]
      printf "%-16s %12.0f %12.0f %12.0f %12s %10.2f %10s\n", p, ours, time[p, "ours_positions"], host,
             re2 == "" ? "-" : sprintf("%.0f", re2), host / ours, re2 == "" ? "-" : sprintf("%.2f", re2 / ours)
    }
  }'
