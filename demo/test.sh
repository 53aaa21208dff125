# test reports through its exit status: 0 true, 1 false, 2 error.
run() { echo "\$ test $*"; "$BIN/test" "$@"; echo "  exit status $?"; }
run 0x1F -eq 31
run -d data -a ! -f data
run abc = abd -o -n ''
run '(' a = a
echo "\$ [ 1 -lt 2 ]   (the same program as [)"; "$BIN/[" 1 -lt 2 ']'; echo "  exit status $?"
