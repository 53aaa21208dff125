# uncompress restores an LZW-compressed (.Z) file; -d expands a front-coded
# word list carried in the compressed data, -V writes the version line.
run() { echo "\$ uncompress $*"; "$BIN/uncompress" "$@"; echo "  exit status $?"; }
run -V data/uncompress_example.Z
run -d data/uncompress_words.Z
