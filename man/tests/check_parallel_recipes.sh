#!/bin/bash
# The README's recipes for many cores and many machines, run as written
# there on a generated log of a few megabytes: the word counts and the sums
# by key that GNU parallel's --pipepart and --pipe jobs and the reduce step
# give equal what one tewl gives; so do jobs sent through --sshlogin (to a
# stand-in for ssh that runs them here).
# Usage: check_parallel_recipes.sh BIN_DIR SOURCE_DIR
set -u
bin=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
command -v parallel >/dev/null || { echo "skipped: needs parallel"; exit 77; }
recipes=$source/demo/parallel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PATH=$bin:$PATH HOME=$work
fail=0
bad() { echo "FAIL: $*"; fail=1; }

tewl -v lines=60000 -f "$recipes/make-log.tw" >big.log
[ "$(wc -c <big.log)" -gt 2000000 ] || bad "make-log.tw wrote $(wc -c <big.log) bytes"

# same NAME MAP PARALLEL-COMMAND...: the map step run by parallel on parts
# of big.log, then the reduce step, gives what the map step gives on all of
# it; and parallel did split the log (some keys come from several parts).
same() {
  local name=$1 map=$recipes/$2
  shift 2
  tewl -f "$map" big.log | sort >"$name.single"
  "$@" tewl -f "$map" >"$name.parts" <big.log || bad "$name: parallel failed"
  tewl -f "$recipes/add-by-key.tw" "$name.parts" | sort >"$name.reduced"
  [ -s "$name.single" ] || bad "$name: the single run wrote nothing"
  cmp -s "$name.single" "$name.reduced" || bad "$name: the reduced result differs from one tewl's"
  [ "$(wc -l <"$name.parts")" -gt "$(wc -l <"$name.single")" ] || bad "$name: the input was not split"
}

same pipepart-words word-count.tw parallel --will-cite --pipepart -a big.log --block -1 -j 4
same pipepart-sums key-sums.tw parallel --will-cite --pipepart -a big.log --block -1 -j 4
same pipe-words word-count.tw parallel --will-cite --pipe --block 500k -j 3

# Two machines of two job slots each, reached through a stand-in for ssh
# that runs the command it is given here: parallel ships the parts and the
# command line as it would to real machines.
cat >ssh-here <<'SSH'
#!/bin/bash
while [ "${1:0:1}" = - ]; do shift; done   # ssh's options, then the host
shift
[ "${1:-}" = -- ] && shift
export SHELL=/bin/bash   # a login sets it, and parallel's remote side needs it
exec bash -c "$*"
SSH
chmod +x ssh-here
same sshlogin-sums key-sums.tw parallel --will-cite --pipe --block 500k --ssh "$work/ssh-here" --sshlogin 2/alpha,2/beta

[ "$fail" -eq 0 ] && echo "parallel recipes: ok"
exit "$fail"
