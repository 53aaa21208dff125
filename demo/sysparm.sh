# sysparm prints a parameter's value; the exit status tells 2 unknown name,
# 3 path not examinable, 1 usage.
run() { echo "\$ sysparm $*"; "$BIN/sysparm" "$@" 2>&1; echo "  exit status $?"; }
run _CS_PATH
run OPEN_MAX
run PATH_MAX .
run _POSIX_NO_TRUNC .
run NAME_MAX no/such/dir
run PATH_MAX
