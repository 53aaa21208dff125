#!/bin/bash
# Makes the parser tables afresh from the grammar and fails when they differ
# from the committed tewl/syntax/parser_tables.{h,cpp}: a grammar or token
# change must go in with its tables.  Usage: check_tables.sh SCRATCH-DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 >/dev/null || { echo "skipped: needs python3"; exit 77; }
scratch=$1
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
python3 "$here/make_tables.py" "$scratch" 2>"$scratch/make_tables.log" || {
    cat "$scratch/make_tables.log"; exit 1; }
status=0
for file in parser_tables.h parser_tables.cpp; do
    if ! diff -u "$here/../$file" "$scratch/$file" >"$scratch/$file.diff"; then
        echo "tewl/syntax/$file differs from what tewl/syntax/grammar/make_tables.py makes:"
        head -40 "$scratch/$file.diff"
        status=1
    fi
done
[ $status -eq 0 ] && echo "the parser tables match the grammar"
exit $status
