# test reports through its exit status: 0 true, 1 false, 2 error.
run() { echo "\$ test $*"; "$BIN/test" "$@" 2>&1; echo "  exit status $?"; }
run 0x1F -eq 31
run -d . -a ! -f .
run abc = abd -o -n ''
run '(' a = a
# Called as [ (argument 0 "[", or a path ending in "/["), it wants a closing ].
echo "\$ [ 1 -lt 2 ]"; (exec -a '[' "$BIN/test" 1 -lt 2 ']'); echo "  exit status $?"
