# pathlint answers through its exit status: 0 valid, 1 too long or a
# separator, 2 a bad component, 4 a bad character.
run() { echo "\$ pathlint $*"; "$BIN/pathlint" "$@"; echo "  exit status $?"; }
run notes.txt
run verylongfilename.txt
run -d README.TXT
run -d README.TEXT
run -dp 'c:/dos/command.com'
run 'price$list'
