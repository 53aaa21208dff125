#!/bin/bash
# Leaving a record or a call early, measured: the peak memory of programs
# that leave a call (next, exit) with a large text under construction, which
# must stay bounded however many records there are, and the time of `next`
# as a statement and from inside a function, against mawk or gawk where they
# accept the program.  Every output is checked against a peer's first.  Not
# a test: it reports, and says "unbounded" when the memory grew with the
# records.
#
#   bash bench/tewl_leaving.sh               (make bench runs it)
#   RECORDS=400000 bash bench/tewl_leaving.sh
#   OTHER=/tmp/old/tewl bash bench/tewl_leaving.sh   (adds the times of another tewl)
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
TEWL=${TEWL:-$here/build/bin/tewl}
OTHER=${OTHER:-}
RECORDS=${RECORDS:-200000}
RUNS=${RUNS:-5}
WORK=$(mktemp -d /tmp/tewl-leaving.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
[ -x "$TEWL" ] || { echo "tewl not built at $TEWL (run make first)"; exit 0; }
command -v gawk >/dev/null || { echo "gawk is needed as the reference"; exit 0; }

seq "$RECORDS" > "$WORK/many"
seq $((RECORDS / 10)) > "$WORK/few"

# Peak resident memory in KB of PROGRAM run over FILE.
peak_kb() {
    /usr/bin/time -f %M "$1" "$2" "$3" 2>&1 >/dev/null | tail -1
}

# Programs whose calls are left with a 2000-byte text under construction
# (a print, a printf, a concatenation).
leaving=(
    'function f() { next } BEGIN { s = sprintf("%2000s", "x") } { printf "%s%s\n", s, f() }'
    'function f() { next } BEGIN { s = sprintf("%2000s", "x") } { print s f() }'
    'function f() { next } BEGIN { s = sprintf("%2000s", "x") } { t = s f() }'
    'function f() { if (NR == n) exit; next } BEGIN { s = sprintf("%2000s", "x"); n = 1e9 } { n = n; x = substr(s f(), 2) }'
)
echo "peak memory (KB): $RECORDS records against $((RECORDS / 10))"
printf '%-100s %8s %8s %s\n' program few many verdict
for program in "${leaving[@]}"; do
    expected=$(gawk "$program" "$WORK/few" | cksum)
    actual=$("$TEWL" "$program" "$WORK/few" | cksum)
    [ "$expected" = "$actual" ] || { echo "output differs from gawk's: $program"; continue; }
    few=$(peak_kb "$TEWL" "$program" "$WORK/few")
    many=$(peak_kb "$TEWL" "$program" "$WORK/many")
    verdict=bounded
    [ "$many" -gt $((few * 2 + 1024)) ] && verdict=unbounded
    printf '%-100s %8s %8s %s\n' "$program" "$few" "$many" "$verdict"
done

# Median seconds of RUNS runs of BINARY PROGRAM FILE.
median_seconds() {
    local -a times=()
    local r start end
    for ((r = 0; r < RUNS; r++)); do
        start=${EPOCHREALTIME/./}
        "$1" "$2" "$3" >/dev/null
        end=${EPOCHREALTIME/./}
        times+=($((end - start)))
    done
    printf '%s\n' "${times[@]}" | sort -n | mawk -v runs="$RUNS" '{ t[NR] = $1 } END { printf "%.3f", t[int((runs + 1) / 2)] / 1e6 }'
}

timed=(
    'mawk|{ if ($1 % 3) next; n++ } END { print n }'
    'gawk|function f() { if ($1 % 3) next } { f(); n++ } END { print n }'
    'gawk|function f() { if ($1 % 3) next; return 1 } { n += f() } END { print n }'
)
echo
echo "seconds (median of $RUNS) over $RECORDS records"
printf '%-70s %8s %8s%s\n' program tewl peer "${OTHER:+    other}"
for entry in "${timed[@]}"; do
    peer=${entry%%|*} program=${entry#*|}
    command -v "$peer" >/dev/null || continue
    [ "$("$peer" "$program" "$WORK/many")" = "$("$TEWL" "$program" "$WORK/many")" ] ||
        { echo "output differs from $peer's: $program"; continue; }
    printf '%-70s %8s %8s' "$program" "$(median_seconds "$TEWL" "$program" "$WORK/many")" \
        "$(median_seconds "$peer" "$program" "$WORK/many")"
    [ -n "$OTHER" ] && printf ' %8s' "$(median_seconds "$OTHER" "$program" "$WORK/many")"
    printf ' (%s)\n' "$peer"
done
