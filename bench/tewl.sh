#!/bin/bash
# Benchmark: typical AWK workloads run side by side under tewl, mawk, gawk
# and original-awk on generated inputs of tens of megabytes.  Prints each
# workload's median time (of RUNS runs) per implementation, the ratios to
# tewl, the median of tewl/mawk over the set, and the peak memory of the
# word-frequency workload.  Not a test: nothing here fails on slowness.
#
#   bash bench/tewl.sh            (make bench runs it)
#   RUNS=5 LINES=800000 bash bench/tewl.sh
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
TEWL=${TEWL:-$here/build/bin/tewl}
RUNS=${RUNS:-3}
LINES=${LINES:-400000}
WORK=${WORK:-$(mktemp -d /tmp/tewl-bench.XXXXXX)}
trap 'rm -rf "$WORK"' EXIT

if [ ! -x "$TEWL" ]; then
    echo "tewl not built at $TEWL (run make first)" >&2
    exit 1
fi
missing=""
for awk in mawk gawk original-awk; do
    command -v "$awk" >/dev/null || missing="$missing $awk"
done
if [ -n "$missing" ]; then
    echo "installing$missing" >&2
    { apt-get install -y $missing || { apt-get update && apt-get install -y $missing; }; } >/dev/null 2>&1
fi
impls="tewl mawk gawk original-awk"
for awk in mawk gawk original-awk; do
    command -v "$awk" >/dev/null || impls=${impls/$awk/}
done

# The input: LINES records of a key, a word, an integer, a real and a few
# words of text (about 70 bytes each).
data=$WORK/data.txt
mawk -v lines="$LINES" 'BEGIN {
    srand(7)
    split("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu", greek, " ")
    for (i = 1; i <= lines; i++) {
        key = "k" int(rand() * 5000)
        line = key " " greek[int(rand() * 12) + 1] " " int(rand() * 100000) " " rand() * 1000
        for (w = 0; w < 6; w++)
            line = line " w" int(rand() * rand() * 20000) (rand() < 0.1 ? "abbc" : "")
        print line
    }
}' > "$data"

names=()
programs=()
inputs=()
add() { names+=("$1"); programs+=("$2"); inputs+=("$3"); }
add "sum a field"          '{ s += $3 } END { print s }'                                   "$data"
add "average a real field" '{ s += $4; n++ } END { printf "%.3f\n", s / n }'               "$data"
add "count by key"         '{ c[$1]++ } END { for (k in c) n++; print n }'                 "$data"
add "regex filter"         '/ab+c|w1999/ { n++ } END { print n }'                          "$data"
add "anchored alternation" '$2 ~ /^(alpha|beta|gamma)$/ { n++ } END { print n }'           "$data"
add "gsub every record"    '{ n += gsub(/w1/, "W") } END { print n }'                      "$data"
add "print two fields"     '{ print $2, $1 }'                                              "$data"
add "printf three"         '{ printf "%s %d %.2f\n", $1, $3, $4 }'                         "$data"
add "word frequency"       '{ for (i = 1; i <= NF; i++) w[$i]++ } END { for (k in w) n++; print n }' "$data"
add "substr and concat"    '{ s = substr($0, 1, 5) "-" substr($2, 2); n += length(s) } END { print n }' "$data"
add "length filter"        'length($0) > 72 { n++ } END { print n }'                       "$data"
add "BEGIN arithmetic"     'BEGIN { for (i = 0; i < 3000000; i++) s += i * 2 % 7; print s }' /dev/null
add "grow a string"        'BEGIN { for (i = 0; i < 200000; i++) s = s "ab"; print length(s) }' /dev/null
add "fields backwards"     '{ for (i = NF; i > 0; i--) n += length($i) } END { print n }'  "$data"
add "print every record"   '{ print }'                                                      "$data"

binary() { [ "$1" = tewl ] && echo "$TEWL" || echo "$1"; }

median_time() {   # implementation, program, input
    local bin times=() i start end
    bin=$(binary "$1")
    for ((i = 0; i < RUNS; i++)); do
        start=$(date +%s.%N)
        "$bin" "$2" "$3" > "$WORK/out.$1" 2>&1
        end=$(date +%s.%N)
        times+=("$(echo "$end - $start" | bc)")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((RUNS + 1) / 2))p"
}

printf '%-22s' "workload"
for impl in $impls; do printf '%14s' "$impl"; done
for impl in $impls; do [ "$impl" = tewl ] || printf '%12s' "$impl/tewl"; done
printf '\n'
ratios=()
for ((w = 0; w < ${#names[@]}; w++)); do
    printf '%-22s' "${names[$w]}"
    declare -A seconds=()
    for impl in $impls; do
        seconds[$impl]=$(median_time "$impl" "${programs[$w]}" "${inputs[$w]}")
        printf '%13.3fs' "${seconds[$impl]}"
    done
    for impl in $impls; do
        [ "$impl" = tewl ] && continue
        printf '%12.2f' "$(echo "${seconds[$impl]} / ${seconds[tewl]}" | bc -l)"
    done
    if [ -n "${seconds[mawk]:-}" ]; then
        ratios+=("$(echo "${seconds[tewl]} / ${seconds[mawk]}" | bc -l)")
    fi
    if ! cmp -s "$WORK/out.tewl" "$WORK/out.mawk" 2>/dev/null && [ "${names[$w]}" != "average a real field" ]; then
        printf '   (output differs from mawk)'
    fi
    printf '\n'
    unset seconds
done
if [ ${#ratios[@]} -gt 0 ]; then
    median=$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n "$(((${#ratios[@]} + 1) / 2))p")
    printf 'median of tewl/mawk over the set: %.2f\n' "$median"
fi

wf='{ for (i = 1; i <= NF; i++) w[$i]++ } END { for (k in w) n++; print n }'
printf 'peak memory, word frequency (KB):'
for impl in $impls; do
    kb=$(/usr/bin/time -f '%M' "$(binary "$impl")" "$wf" "$data" 2>&1 >/dev/null | tail -1)
    printf ' %s %s' "$impl" "$kb"
done
printf '\n'
