# tewl runs AWK programs: a word count with a sorted report, and a sales
# report with printf and an array of totals.
run() { echo "\$ tewl '$1' ${2:-}"; "$BIN/tewl" "$1" ${2:-}; }
run '{ for (i = 1; i <= NF; i++) n[tolower($i)]++ }
END { for (w in n) if (n[w] > 1) print n[w], w | "sort -rn"; close("sort -rn"); print NR " lines" }' data/tewl-poem.txt
echo
run '{ total[$1] += $3 * $4; sum += $3 * $4 }
END { for (r in total) printf "%-6s %8.2f %5.1f%%\n", r, total[r], 100 * total[r] / sum | "sort"
      close("sort"); printf "%-6s %8.2f\n", "all", sum }' data/tewl-sales.txt
