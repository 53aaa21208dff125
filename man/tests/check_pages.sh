#!/bin/bash
# The manual pages:
# - every page renders with `groff -man -ww -z` without a warning and has the
#   sections a reader looks for;
# - every program in the bin directory (and every link there) is named in the
#   NAME section of a page;
# - every option of a program's usage line appears in its page as an option
#   entry.  An option group such as [-dV] is satisfied by entries for -d and
#   -V, or by an entry for the group as written (-Fc: -F with its value).
# Usage: check_pages.sh PAGE_DIR BIN_DIR
set -u
pages=$1 bin=$2
command -v groff >/dev/null || { echo "skipped: needs groff"; exit 77; }
fail=0
bad() { echo "FAIL: $*"; fail=1; }
sections=("NAME" "SYNOPSIS" "DESCRIPTION" "EXIT STATUS" "ENVIRONMENT" "FILES" "EXAMPLES" "DIFFERENCES FROM POSIX")

render() { groff -man -Tascii -P-cbou "$1" 2>/dev/null; }

for page in "$pages"/*.1; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || bad "$(basename "$page") renders with warnings:"$'\n'"$warnings"
  for section in "${sections[@]}"; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || bad "$(basename "$page") has no $section section"
  done
done

# The page whose NAME section lists the program.
page_of() {
  local name=$1 page
  for page in "$pages"/*.1; do
    sed -n '/^\.SH NAME/{n;p;q}' "$page" | sed 's/ \\-.*//; s/, */\n/g' | grep -qxF -- "$name" && {
      echo "$page"; return; }
  done
}

# The usage text a program writes without arguments or, failing that, for
# an unknown option.  It runs in a scratch directory that is also its root
# and home, so that a program that starts working (mail reading a mailbox)
# touches nothing of the user's.
usage_of() {
  local program=$1 text scratch
  scratch=$(mktemp -d)
  text=$(cd "$scratch" && ROOTDIR=$scratch HOME=$scratch MAILRC=/dev/null LOGNAME=nobody \
         timeout 10 "$program" </dev/null 2>&1)
  grep -q 'Usage:' <<<"$text" || text=$(cd "$scratch" && ROOTDIR=$scratch HOME=$scratch \
         timeout 10 "$program" -% </dev/null 2>&1)
  rm -rf "$scratch"
  sed -n '/Usage:/,$p' <<<"$text"
}

has_entry() { grep -qE -- "^ +$1([ ,[]|\$)" <<<"$2"; }

for program in "$bin"/*; do
  name=${program##*/}
  page=$(page_of "$name")
  [ -n "$page" ] || { bad "no page names $name"; continue; }
  [ -L "$program" ] && continue
  text=$(render "$page")
  for group in $(usage_of "$program" | grep -oE '\[-[A-Za-z]+' | tr -d '['); do
    has_entry "$group" "$text" && continue
    letters=${group#-}
    for ((i = 0; i < ${#letters}; i++)); do
      has_entry "-${letters:i:1}" "$text" || bad "$(basename "$page"): no entry for option -${letters:i:1} of $name"
    done
  done
done
[ "$fail" -eq 0 ] && echo "manual pages: ok"
exit "$fail"
