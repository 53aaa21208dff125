#!/bin/bash
# make install into a scratch DESTDIR, then make uninstall:
# - PREFIX/bin holds no name that the system already has as a command, only
#   links that resolve into the suite's own directory;
# - the suite's directory holds every program of build/bin, stripped, and a
#   manual page for each that man can show;
# - uninstalling leaves nothing behind.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
cmake=${CMAKE:-cmake}
stage=$(mktemp -d)
prefix=/opt/suite
root=$stage$prefix
home=$root/lib/dosix
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Installing here must not disturb the record of a real `make install`.
for f in install_manifest.txt install_directories.txt; do
  [ -f "$build/$f" ] && mv "$build/$f" "$stage/$f.saved"
done
restore() {
  for f in install_manifest.txt install_directories.txt; do
    rm -f "$build/$f"
    [ -f "$stage/$f.saved" ] && mv "$stage/$f.saved" "$build/$f"
  done
  rm -rf "$stage"
}
trap restore EXIT

if ! DESTDIR=$stage "$cmake" --install "$build" --prefix "$prefix" --strip >"$stage/install.log" 2>&1; then
  cat "$stage/install.log"; bad "cmake --install failed"; exit 1
fi

for link in "$root"/bin/*; do
  name=${link##*/}
  [ -L "$link" ] || bad "bin/$name is not a link"
  [ -x "$link" ] || bad "bin/$name does not resolve to a program"
  [ "$(readlink -f "$link")" = "$(readlink -f "$home/bin/$name")" ] || bad "bin/$name does not lead to lib/dosix/bin/$name"
  for dir in /bin /usr/bin /sbin /usr/sbin; do
    [ -e "$dir/$name" ] && bad "bin/$name shadows $dir/$name"
  done
  [ "$(type -t "$name")" = builtin ] && bad "bin/$name has the name of a shell builtin"
done

for program in "$build"/bin/*; do
  name=${program##*/}
  installed=$home/bin/$name
  [ -x "$installed" ] || { bad "lib/dosix/bin/$name is missing"; continue; }
  if [ ! -L "$installed" ] && readelf -S "$installed" | grep -q '\.symtab\|\.debug_info'; then
    bad "lib/dosix/bin/$name is not stripped"
  fi
  page=$home/share/man/man1/$name.1
  [ -r "$page" ] || { bad "no manual page lib/dosix/share/man/man1/$name.1"; continue; }
  if command -v man >/dev/null && ! MANPAGER=cat MANWIDTH=80 man -l "$page" >/dev/null 2>"$stage/man.err"; then
    cat "$stage/man.err"; bad "man -l cannot show $name.1"
  fi
done
for page in "$root"/share/man/man1/*.1; do
  name=$(basename "$page" .1)
  [ -r "$page" ] || bad "share/man/man1/$name.1 does not resolve"
  [ -e "$root/bin/$name" ] || bad "share/man/man1/$name.1 has no program in bin"
done

DESTDIR=$stage bash "$source/cmake/uninstall.sh" "$build" >"$stage/uninstall.log" 2>&1 || {
  cat "$stage/uninstall.log"; bad "uninstall failed"; }
left=$(find "$stage" -mindepth 1 -not -name '*.saved' -not -name '*.log' -not -name man.err)
[ -z "$left" ] || bad "uninstall left: $left"

[ "$fail" -eq 0 ] && echo "install and uninstall: ok"
exit "$fail"
