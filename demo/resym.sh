# resym appends the symbols of a linker map file to a DOS executable.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp data/resym/hello.exe data/resym/hello.map "$work"
cd "$work"
echo "\$ resym hello.exe      (reads hello.map; hello.exe is $(wc -c <hello.exe) bytes)"
"$BIN/resym" hello.exe 2>&1; echo "  exit status $?"
echo "The block appended after the 61-byte image ($(($(wc -c <hello.exe) - 61)) bytes):"
od -A d -t x1z -j 61 hello.exe
echo "\$ resym hello.exe      (again)"
"$BIN/resym" hello.exe 2>&1; echo "  exit status $?"
