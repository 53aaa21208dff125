#!/bin/bash
# Benchmark: typical AWK workloads run under tewl, mawk, gawk and
# original-awk on an input of about 30 MB made at run time.  The
# implementations take turns run by run (tewl, mawk, gawk, ... then again),
# so that other work on the machine disturbs them alike; each figure is the
# median of RUNS runs.  Prints the ratios tewl/mawk and tewl/gawk (below 1:
# tewl is faster), their medians over the set, `{ print }` against cat and
# the length filter against wc -l, and the peak memory of word frequency.
# Not a test: nothing here fails on slowness.
#
#   bash bench/tewl.sh                       (make bench runs it)
#   RUNS=5 MB=30 bash bench/tewl.sh       (the lines near the limit: at least 21)
#   TEWL=build/bin/tewl-small bash bench/tewl.sh
#   OTHER=/tmp/old/tewl bash bench/tewl.sh   (adds a column: other/tewl)
#   ONLY='split|gsub' bash bench/tewl.sh     (workloads whose name matches)
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
TEWL=${TEWL:-$here/build/bin/tewl}
OTHER=${OTHER:-}
RUNS=${RUNS:-5}
MB=${MB:-30}
ONLY=${ONLY:-.}
WORK=${WORK:-$(mktemp -d /tmp/tewl-bench.XXXXXX)}
trap 'rm -rf "$WORK"' EXIT

# The clock is bash's own (microseconds), read without starting a process.
if [ -z "${EPOCHREALTIME:-}" ]; then
    echo "bash 5 or later is needed (EPOCHREALTIME)" >&2
    exit 1
fi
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
if ! command -v mawk >/dev/null; then
    echo "mawk is needed to make the input and as the reference" >&2
    exit 1
fi
impls="tewl"
[ -n "$OTHER" ] && impls="$impls other"
for awk in mawk gawk original-awk; do
    command -v "$awk" >/dev/null && impls="$impls $awk"
done

# The input: records of a key, a word, a small integer, a real and a few
# words of log-like text (about 70 bytes each, lengths around 60 to 80),
# until the file holds MB megabytes.
data=$WORK/data.txt
mawk -v bytes=$((MB << 20)) 'BEGIN {
    srand(7)
    split("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu", greek, " ")
    split("ok done error warn retry errand start stop wait read write open", word, " ")
    for (size = 0; size < bytes; size += length(line) + 1) {
        key = "k" int(rand() * 5000)
        line = key " " greek[int(rand() * 12) + 1] " " int(rand() * 1000) " " rand() * 1000
        for (w = int(rand() * 4); w < 8; w++)
            line = line " " (rand() < 0.3 ? word[int(rand() * 12) + 1] : "W" int(rand() * rand() * 20000))
        print line
    }
}' > "$data"

names=()
programs=()
inputs=()
add() { names+=("$1"); programs+=("$2"); inputs+=("$3"); }
add "sum"                  '{ s += $3 } END { print s }'                                   "$data"
add "average a real"       '{ s += $4; n++ } END { printf "%.3f\n", s / n }'               "$data"
add "count by key"         '{ c[$1]++ } END { for (k in c) n++; print n }'                 "$data"
add "regex filter"         '/err(or)?|warn/ { n++ } END { print n }'                       "$data"
add "anchored alternation" '$2 ~ /^(alpha|beta|gamma)$/ { n++ } END { print n }'           "$data"
add "gsub every record"    '{ n += gsub(/a/, "A") } END { print n }'                       "$data"
add "reorder fields"       '{ print $2, $1 }'                                              "$data"
add "printf"               '{ printf "%s %d %.2f\n", $1, $3, $4 }'                         "$data"
add "word frequency"       '{ for (i = 1; i <= NF; i++) w[$i]++ } END { for (k in w) n++; print n }' "$data"
add "substr and concat"    '{ s = substr($0, 1, 5) "-" substr($2, 2); n += length(s) } END { print n }' "$data"
add "length filter"        'length($0) > 60 { c++ } END { print c }'                       "$data"
add "BEGIN loop"           'BEGIN { for (i = 0; i < 3000000; i++) s += i * 2 % 7; print s }' /dev/null
add "string growth"        'BEGIN { for (i = 0; i < 100000; i++) s = s "ab"; print length(s) }' /dev/null
add "fields backwards"     '{ for (i = NF; i > 0; i--) n += length($i) } END { print n }'  "$data"
add "print"                '{ print }'                                                      "$data"
add "split records"        '{ n += split($0, f, " ") } END { print n }'                    "$data"
add "split a long string"  'BEGIN { s = "x1"; for (i = 2; i <= 3000; i++) s = s " x" i
                                    for (r = 0; r < 2000; r++) n += split(s, f); print n }' /dev/null
add "create and delete"    'BEGIN { for (r = 0; r < 2000; r++) { for (i = 0; i < 3000; i++) a[i] = i
                                    for (i = 0; i < 3000; i++) delete a[i] }; print length(a) "" }' /dev/null
add "tolower"              '{ n += length(tolower($0)) } END { print n }'                  "$data"

# The second set: how AWK is used day to day.  Some need inputs of their
# own, made from the first: the first 2 MB (per-character loops), the keys
# with a name each (joins), comma-separated fields, and paragraphs of a few
# records split by blank lines.
small=$WORK/small.txt
keys=$WORK/keys.txt
csv=$WORK/data.csv
paragraphs=$WORK/paragraphs.txt
head -c $((2 << 20)) "$data" | mawk 'NF' > "$small"
mawk 'BEGIN { for (i = 0; i < 5000; i += 2) print "k" i, "name" i * 7 }' > "$keys"
mawk '{ $1 = $1 } 1' OFS=, "$data" > "$csv"
mawk '{ print } NR % 5 == 0 { print "" }' "$data" > "$paragraphs"
add "report by group"      '{ s[$2] += $3; n[$2]++; if ($3 > m[$2]) m[$2] = $3 }
                            END { for (k in s) printf "%-10s %8d %12.2f %5d\n", k, n[k], s[k] / n[k], m[k] | "sort" }' "$data"
add "rewrite fields"       '{ $3 = $3 * 2; $1 = toupper($1) } 1'                           "$data"
add "join through arrays"  'NR == FNR { name[$1] = $2; next } $1 in name { print name[$1], $3 }' "$keys $data"
add "join through getline" 'BEGIN { while ((getline line < "'"$keys"'") > 0) { split(line, f); name[f[1]] = f[2] } }
                            $1 in name { n++; s += length(name[$1]) } END { print n, s }' "$data"
add "getline var < file"   'BEGIN { while ((getline line < "'"$data"'") > 0) { n++; s += length(line) }; print n, s }' /dev/null
add "count characters"     '{ for (i = 1; i <= length($0); i++) c[substr($0, i, 1)]++ }
                            END { for (k in c) { n += c[k]; m++ }; print n, m }'            "$small"
add "characters by hand"   '{ n = length($0); for (i = 1; i <= n; i++) if (substr($0, i, 1) == "a") a++ } END { print a }' "$small"
add "constant subscript"   'BEGIN { for (i = 0; i < 3000000; i++) a["total"] += i; print a["total"] }' /dev/null
add "numeric subscripts"   'BEGIN { for (r = 0; r < 30; r++) for (i = 0; i < 100000; i++) a[i] += r
                                    for (k in a) s += a[k]; print s }'                    /dev/null
add "computed subscripts"  'BEGIN { for (i = 0; i < 1000000; i++) a[i % 1000 "," i % 7]++
                                    for (k in a) n++; print n }'                          /dev/null
add "recursive function"   'function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } BEGIN { print fib(30) }' /dev/null
add "function per record"  'function max(a, b) { return a > b ? a : b } { m = max(m, $3 + 0); t = max(t, length($0)) } END { print m, t }' "$data"
add "store and print back" '{ line[NR] = $0 } END { for (i = NR; i > 0; i--) print line[i] }' "$data"
add "index filter"         'index($0, "error") { n++ } END { print n }'                    "$data"
add "regex in a variable"  'BEGIN { re = "^k[0-9]*7$" } $1 ~ re { n++ } END { print n }'  "$data"
add "append to element"    '{ a[$1] = a[$1] " " $2 } END { for (k in a) n += length(a[k]); print n }' "$data"
add "printf many formats"  '{ printf "%-10s|%8.3f|%5d|%x|%c|%s\n", $2, $4, $3, $3, $2, substr($1, 2) }' "$data"
add "output per group"     '{ f = "'"$WORK"'/group." $2; print > f; open[f] }
                            END { for (f in open) close(f); system("cat '"$WORK"'/group.* | cksum") }' "$data"
add "paragraphs"           'BEGIN { RS = "" } { n += NF; if (length($0) > m) m = length($0) } END { print NR, n, m }' "$paragraphs"
add "paragraph lines"      'BEGIN { RS = ""; FS = "\n" } { s += length($NF) } END { print NR, s }' "$paragraphs"
add "comma fields"         'BEGIN { FS = "," } { s += $3; n += NF } END { print s, n }'    "$csv"
add "regex fields"         'BEGIN { FS = "[,=]+" } $2 == "beta" { s += $4 } END { printf "%.2f\n", s }' "$csv"
add "unique lines"         '!seen[$1, $2]++'                                               "$data"
add "match and substr"     'match($0, /W[0-9]+/) { s += substr($0, RSTART + 1, RLENGTH - 1) } END { print s }' "$data"
add "numbers to text"      '{ x = $4 * 3; s = s + length(x ""); t = t + length(sprintf("%d", $3)) } END { print s, t }' "$data"
add "sort in a function"   'function sort(a, lo, hi,   i, last, t) {
                                if (lo >= hi) return
                                t = a[lo]; a[lo] = a[int((lo + hi) / 2)]; a[int((lo + hi) / 2)] = t; last = lo
                                for (i = lo + 1; i <= hi; i++) if (a[i] < a[lo]) { t = a[++last]; a[last] = a[i]; a[i] = t }
                                t = a[lo]; a[lo] = a[last]; a[last] = t
                                sort(a, lo, last - 1); sort(a, last + 1, hi) }
                            NR <= 100000 { v[NR] = $4 + 0 } END { sort(v, 1, 100000); print v[1], v[50000], v[100000] }' "$data"

binary() {
    case $1 in
        tewl) echo "$TEWL" ;;
        other) echo "$OTHER" ;;
        *) echo "$1" ;;
    esac
}

# run_times COMMAND...: the commands in turn, RUNS times, output to
# $output; each command's median in seconds, one per line, in the order
# given.  Each round starts one command further on, so that every command
# follows every other as often: the one that runs after a slow command
# finds less of its input and its code in the processor's caches (after
# mawk, a 30 MB copy took 0.6 ms longer).
output=/dev/null
run_times() {
    local -a all=()
    local r i c start end
    for ((r = 0; r < RUNS; r++)); do
        for ((i = 0; i < $#; i++)); do
            c=$(((r + i) % $#))
            # A new file each time: truncating the last command's output
            # would wait for its pages still being written to the disk.
            [ "$output" = /dev/null ] || rm -f "$output"
            start=${EPOCHREALTIME/./}
            eval "${@:c+1:1}" > "$output" 2>&1
            end=${EPOCHREALTIME/./}
            all+=("$c $((end - start))")
        done
    done
    for ((c = 0; c < $#; c++)); do
        printf '%s\n' "${all[@]}" | mawk -v c=$c '$1 == c { print $2 }' | sort -n |
            mawk -v runs="$RUNS" '{ t[NR] = $1 } END { printf "%.4f\n", t[int((runs + 1) / 2)] / 1e6 }'
    done
}

ratio() { mawk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
median() { sort -n | mawk '{ v[NR] = $1 } END { if (NR) printf "%.2f", v[int((NR + 1) / 2)] }'; }

echo "input: $(($(stat -c %s "$data") >> 20)) MB, $(wc -l < "$data") records; median of $RUNS interleaved runs"
echo "tewl: $TEWL${OTHER:+; other: $OTHER}"
printf '%-22s' "workload"
for impl in $impls; do printf '%9s' "$impl"; done
printf '%8s%8s' "t/mawk" "t/gawk"
[ -n "$OTHER" ] && printf '%8s' "o/t"
printf '\n'
mawk_ratios=()
gawk_ratios=()
for ((w = 0; w < ${#names[@]}; w++)); do
    [[ ${names[$w]} =~ $ONLY ]] || continue
    commands=()
    for impl in $impls; do
        bin=$(binary "$impl")
        "$bin" "${programs[$w]}" ${inputs[$w]} > "$WORK/out.$impl" 2>&1
        commands+=("\"$bin\" \"\${programs[$w]}\" \${inputs[$w]}")
    done
    mapfile -t times < <(run_times "${commands[@]}")
    declare -A seconds=()
    i=0
    printf '%-22s' "${names[$w]}"
    for impl in $impls; do
        seconds[$impl]=${times[$i]}
        printf '%8.3fs' "${times[$i]}"
        i=$((i + 1))
    done
    m=$(ratio "${seconds[tewl]}" "${seconds[mawk]}")
    mawk_ratios+=("$m")
    printf '%8s' "$m"
    if [ -n "${seconds[gawk]:-}" ]; then
        g=$(ratio "${seconds[tewl]}" "${seconds[gawk]}")
        gawk_ratios+=("$g")
        printf '%8s' "$g"
    else
        printf '%8s' "-"
    fi
    [ -n "$OTHER" ] && printf '%8s' "$(ratio "${seconds[other]}" "${seconds[tewl]}")"
    if ! cmp -s "$WORK/out.tewl" "$WORK/out.mawk"; then
        printf '   (output differs from mawk)'
    fi
    if [ -n "$OTHER" ] && ! cmp -s "$WORK/out.tewl" "$WORK/out.other"; then
        printf '   (output differs from other)'
    fi
    printf '\n'
    unset seconds
done
if [ ${#mawk_ratios[@]} -gt 0 ]; then
    printf 'median of tewl/mawk over the set: %s; of tewl/gawk: %s\n' \
        "$(printf '%s\n' "${mawk_ratios[@]}" | median)" "$(printf '%s\n' "${gawk_ratios[@]}" | median)"
fi

# Near the physical limit: copying every record against cat, the length
# filter against counting lines with wc -l; the copies go to /dev/null and
# then to a file.  Runs of a few milliseconds vary by a tenth from one to
# the next, so these take at least 21 rounds.
if [ "$ONLY" = . ] || [[ "print" =~ $ONLY ]]; then
    RUNS=$((RUNS > 21 ? RUNS : 21))
    for output in /dev/null "$WORK/copy"; do
        mapfile -t times < <(run_times "\"$TEWL\" '{ print }' \"$data\"" "cat \"$data\"" \
            "mawk '{ print }' \"$data\"")
        where=$([ "$output" = /dev/null ] && echo /dev/null || echo "a file")
        echo "{ print } > $where: tewl $(ratio "${times[0]}" "${times[1]}") x cat, mawk $(ratio "${times[2]}" "${times[1]}") x cat"
    done
    output=/dev/null
    rm -f "$WORK/copy"
    mapfile -t times < <(run_times "\"$TEWL\" 'length(\$0) > 60 { c++ }' \"$data\"" "wc -l \"$data\"" \
        "mawk 'length(\$0) > 60 { c++ }' \"$data\"")
    echo "length filter: tewl $(ratio "${times[0]}" "${times[1]}") x wc -l, mawk $(ratio "${times[2]}" "${times[1]}") x wc -l"
fi

wf='{ for (i = 1; i <= NF; i++) w[$i]++ } END { for (k in w) n++; print n }'
printf 'peak memory, word frequency (KB):'
for impl in $impls; do
    kb=$(/usr/bin/time -f '%M' "$(binary "$impl")" "$wf" "$data" 2>&1 >/dev/null | tail -1)
    printf ' %s %s' "$impl" "$kb"
    [ "$impl" = tewl ] && tewl_kb=$kb
    [ "$impl" = mawk ] && mawk_kb=$kb
done
printf '; tewl/mawk %s\n' "$(ratio "$tewl_kb" "$mawk_kb")"
