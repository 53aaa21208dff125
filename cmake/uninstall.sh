#!/bin/bash
# `make uninstall`: removes the paths the last `make install` wrote (listed
# in BUILD_DIR/install_manifest.txt, under DESTDIR when it is set) that are
# still what it installed (install_record.txt: a link's target, a file's
# checksum); a path changed since, or one the record does not know, is kept
# and named.  Then the directories that install created
# (install_directories.txt) once they are empty.  A shell script, because
# CMake lists cannot hold the name "[".
# Usage: uninstall.sh BUILD_DIR
set -u
build=$1
manifest=$build/install_manifest.txt
record=$build/install_record.txt
directories=$build/install_directories.txt
if [ ! -f "$manifest" ]; then
  echo "Nothing to uninstall: $manifest does not exist"
  exit 0
fi

declare -A installed=()
if [ -f "$record" ]; then
  while IFS=$'\t' read -r path what; do
    [ -n "$path" ] && installed[$path]=$what
  done <"$record"
fi

. "$(dirname "$0")/install_fingerprint.sh"

while IFS= read -r path || [ -n "$path" ]; do
  [ -n "$path" ] || continue
  file=${DESTDIR:-}$path
  [ -e "$file" ] || [ -L "$file" ] || continue
  if [ "$(fingerprint "$file")" != "${installed[$path]:-none}" ]; then
    echo "Keeping: $file (not what make install put there)"
    continue
  fi
  echo "Removing: $file"
  rm -f -- "$file" || exit 1
done <"$manifest"
if [ -f "$directories" ]; then
  # Deepest first, so that a parent is empty by the time it is looked at.
  sort -r "$directories" | while IFS= read -r dir; do
    [ -n "$dir" ] || continue
    dir=${DESTDIR:-}$dir
    if [ -d "$dir" ] && rmdir -- "$dir" 2>/dev/null; then
      echo "Removing: $dir/"
    fi
  done
fi
# A kept path is the user's now: the records go in any case.
rm -f "$manifest" "$record" "$directories"
