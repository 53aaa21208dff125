# unhuff writes the decoded contents of packed files to standard output;
# the exit status counts the files that failed.
run() { echo "\$ unhuff $*"; "$BIN/unhuff" "$@"; echo "  exit status $?"; }
run data/unhuff_example.z
run data/unhuff_example.z data/uncompress_example.Z
