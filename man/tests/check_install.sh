#!/bin/bash
# make install into a scratch DESTDIR, then make uninstall:
# - a DESTDIR that does not exist yet is made, and the install finishes;
# - PREFIX/bin holds no name that the system already has as a command, only
#   links that resolve into the suite's own directory;
# - the suite's directory holds every program of build/bin, stripped, and a
#   manual page for each that man can show;
# - a file of the user's where a link would go stays as it is, and the
#   install names it; uninstalling leaves it too;
# - uninstalling keeps a link the user changed and leaves nothing else.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
cmake=${CMAKE:-cmake}
stage=$(mktemp -d)
prefix=/opt/suite
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Installing here must not disturb the record of a real `make install`.
records="install_manifest.txt install_directories.txt install_record.txt"
for f in $records; do
  [ -f "$build/$f" ] && mv "$build/$f" "$stage/$f.saved"
done
restore() {
  for f in $records; do
    rm -f "$build/$f"
    [ -f "$stage/$f.saved" ] && mv "$stage/$f.saved" "$build/$f"
  done
  rm -rf "$stage"
}
trap restore EXIT

# install DESTDIR NAME: installs into DESTDIR (the log is NAME.log in the
# stage); a hang counts as a failure.
install() {
  if ! DESTDIR=$1 timeout 300 "$cmake" --install "$build" --prefix "$prefix" --strip >"$stage/$2.log" 2>&1; then
    cat "$stage/$2.log"; bad "cmake --install into $1 failed or did not finish"; exit 1
  fi
}
uninstall() {
  DESTDIR=$1 bash "$source/cmake/uninstall.sh" "$build" >"$stage/$2.uninstall.log" 2>&1 || {
    cat "$stage/$2.uninstall.log"; bad "uninstall from $1 failed"; }
}
# left DESTDIR: what uninstalling left below DESTDIR, files and links only.
left() { find "$1" -mindepth 1 -not -type d | sed "s|^$1||"; }

# The layout, installed into a DESTDIR that does not exist yet.
fresh=$stage/fresh/pkg
install "$fresh" fresh
root=$fresh$prefix home=$root/lib/dosix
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

# The user points a link of the suite at their own program: uninstalling
# keeps it and removes everything else, the directories install made too.
ln -sfn /bin/true "$root/bin/tewl"
uninstall "$fresh" fresh
grep -q "Keeping: $root/bin/tewl" "$stage/fresh.uninstall.log" || bad "uninstall does not say it kept bin/tewl"
[ "$(left "$fresh")" = "$prefix/bin/tewl" ] || bad "uninstall after a changed link left: $(left "$fresh")"
[ "$(readlink "$root/bin/tewl")" = /bin/true ] || bad "uninstall changed the user's link bin/tewl"
[ -z "$(find "$fresh" -mindepth 1 -type d -empty)" ] || bad "uninstall left empty directories: $(find "$fresh" -type d -empty)"

# The user has a program of their own named unhuff in PREFIX/bin.
user=$stage/user
mkdir -p "$user$prefix/bin"
printf '#!/bin/sh\necho the user'"'"'s unhuff\n' >"$user$prefix/bin/unhuff"
install "$user" user
[ "$(cat "$user$prefix/bin/unhuff")" = "$(printf '#!/bin/sh\necho the user'"'"'s unhuff')" ] ||
  bad "install replaced the user's bin/unhuff"
grep -q "Skipping: $user$prefix/bin/unhuff" "$stage/user.log" || bad "install does not name the bin/unhuff it skipped"
[ -e "$user$prefix/share/man/man1/unhuff.1" ] && bad "install linked the page of unhuff beside the user's unhuff"
[ -L "$user$prefix/bin/tewl" ] || bad "install skipped bin/tewl too"
uninstall "$user" user
[ "$(left "$user")" = "$prefix/bin/unhuff" ] || bad "uninstall beside a user's file left: $(left "$user")"

[ "$fail" -eq 0 ] && echo "install and uninstall: ok"
exit "$fail"
