#!/bin/bash
# `make uninstall`: removes every path the last `make install` wrote (listed
# in BUILD_DIR/install_manifest.txt, under DESTDIR when it is set), then the
# directories that install created (install_directories.txt) once they are
# empty.  A shell script, because CMake lists cannot hold the name "[".
# Usage: uninstall.sh BUILD_DIR
set -u
build=$1
manifest=$build/install_manifest.txt
directories=$build/install_directories.txt
if [ ! -f "$manifest" ]; then
  echo "Nothing to uninstall: $manifest does not exist"
  exit 0
fi
while IFS= read -r path || [ -n "$path" ]; do
  path=${DESTDIR:-}$path
  if [ -e "$path" ] || [ -L "$path" ]; then
    echo "Removing: $path"
    rm -f -- "$path" || exit 1
  fi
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
  rm -f "$directories"
fi
rm -f "$manifest"
