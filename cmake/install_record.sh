#!/bin/bash
# The last step of `make install`: for every path it installed (PATHS, one a
# line, without DESTDIR), writes to RECORD the path, a tab and what it is:
# "link <target>" or "file <sha256>".  `make uninstall` removes a path only
# while it is still that.
# Usage: install_record.sh PATHS RECORD
set -u
paths=$1 record=$2
fingerprint() {
  local file=${DESTDIR:-}$1
  if [ -L "$file" ]; then
    echo "link $(readlink -- "$file")"
  elif [ -f "$file" ]; then
    echo "file $(sha256sum <"$file" | cut -d' ' -f1)"
  fi
}
: >"$record" || exit 1
while IFS= read -r path || [ -n "$path" ]; do
  [ -n "$path" ] || continue
  what=$(fingerprint "$path")
  [ -n "$what" ] && printf '%s\t%s\n' "$path" "$what"
done <"$paths" >"$record"
