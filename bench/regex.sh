#!/bin/bash
# Builds and runs the regular-expression benchmark, then prints for each
# pattern the time per pass over the input and how many times faster this
# library is than the host's regexec and RE2 (above 1: ours is faster), for
# the match-only question and for the position of the whole match.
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
"$binary" --benchmark_format=csv "$@" 2>/dev/null | awk -F, '
  # With --benchmark_repetitions, the means stand for the runs.
  /_(median|stddev|cv)"/ { next }
  { gsub(/_mean"/, "\"", $1) }
  /^"compile\// { name = $1; gsub(/"/, "", name); sub(/compile\//, "", name); compile[name] = $4 }
  /^"match\// {
    name = $1; gsub(/"/, "", name); split(name, part, "/")
    time[part[2], part[3]] = $4 / 1e6; if (!(part[2] in seen)) { seen[part[2]] = 1; order[++n] = part[2] }
  }
  function ratio(theirs, ours) { return theirs == "" ? "-" : sprintf("%.2f", theirs / ours) }
  function ms(value) { return value == "" ? "-" : sprintf("%.1f", value) }
  END {
    printf "compiling one pattern (ns): ours %.0f, regcomp %.0f, re2 %s\n\n", compile["ours"], compile["regcomp"],
           compile["re2"] == "" ? "-" : sprintf("%.0f", compile["re2"])
    print "milliseconds per pass; ratios: their time / ours"
    printf "%-15s | %7s %7s %7s %6s %6s | %7s %7s %7s %6s %6s\n", "pattern", "match", "regexec", "re2", "/rgx", "/re2",
           "posn", "regexec", "re2", "/rgx", "/re2"
    for (i = 1; i <= n; i++) {
      p = order[i]
      m = time[p, "ours"]; pos = time[p, "ours_positions"]
      printf "%-15s | %7s %7s %7s %6s %6s | %7s %7s %7s %6s %6s\n", p, ms(m), ms(time[p, "regexec"]), ms(time[p, "re2"]),
             ratio(time[p, "regexec"], m), ratio(time[p, "re2"], m), ms(pos), ms(time[p, "regexec_positions"]),
             ms(time[p, "re2_positions"]), ratio(time[p, "regexec_positions"], pos), ratio(time[p, "re2_positions"], pos)
    }
  }'
