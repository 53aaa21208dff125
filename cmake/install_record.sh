#!/bin/bash
# The last step of `make install`: for every path it installed (PATHS, one a
# line, without DESTDIR), writes to RECORD the path, a tab and what it is:
# "link <target>" or "file <sha256>".  `make uninstall` removes a path only
# while it is still that.
# Usage: install_record.sh PATHS RECORD
set -u
paths=$1 record=$2
. "$(dirname "$0")/install_fingerprint.sh"
: >"$record" || exit 1
while IFS= read -r path || [ -n "$path" ]; do
  [ -n "$path" ] || continue
  what=$(fingerprint "${DESTDIR:-}$path")
  [ -n "$what" ] && printf '%s\t%s\n' "$path" "$what"
done <"$paths" >"$record"
