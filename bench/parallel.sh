#!/bin/bash
# The recipes for many cores (demo/parallel/, the README's "Many cores and
# many machines") against one tewl process on a log of 300 MB: the word
# counts and the sums by key, map and reduce under GNU parallel --pipepart
# with one job per core.  Both results are checked to be equal before they
# are timed; prints the fastest of RUNS runs and the speed-up.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BIN:-$root/build/bin}
runs=${RUNS:-3}
size_mb=${SIZE_MB:-300}
recipes=$root/demo/parallel
[ -x "$bin/tewl" ] || { echo "parallel: $bin/tewl is not built (run make)"; exit 0; }
command -v parallel >/dev/null || { echo "parallel: GNU parallel is not installed"; exit 0; }
export PATH=$bin:$PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
tewl -v lines=$((size_mb * 1048576 / 57)) -f "$recipes/make-log.tw" >big.log
jobs=$(nproc)

one() { tewl -f "$recipes/$1" big.log; }
many() { parallel --will-cite --pipepart -a big.log --block -1 -j "$jobs" tewl -f "$recipes/$1" | tewl -f "$recipes/add-by-key.tw"; }

# Milliseconds of the fastest of $runs runs of the command, output dropped.
fastest_ms() {
  local best= start ms
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$@" >/dev/null
    ms=$((($(date +%s%N) - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

echo "parallel: $(($(stat -c %s big.log) >> 20)) MB, $jobs jobs; fastest of $runs runs"
for map in word-count.tw key-sums.tw; do
  one "$map" | sort >one.out
  many "$map" | sort >many.out
  cmp -s one.out many.out || { echo "parallel: $map under parallel differs from one tewl"; exit 1; }
  single=$(fastest_ms one "$map")
  split=$(fastest_ms many "$map")
  echo "$map: one tewl $single ms;  parallel --pipepart + add-by-key.tw $split ms;  speed-up $(awk "BEGIN{printf \"%.1f\", $single / $split}")"
done
