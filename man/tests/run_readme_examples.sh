#!/bin/bash
# Runs the README's usage examples exactly as they stand there, as a reader
# would: in a copy of demo/, with the suite's programs first on the PATH.
# The indented blocks under "## Usage examples" hold commands ("$ " lines)
# each followed by the lines it prints (standard output and error together);
# lines before the first command are the reader's set-up, which this script
# does itself.
# Usage: run_readme_examples.sh README.md BIN_DIR
set -u
readme=$1 bin=$(cd "$2" && pwd)
demo=$(cd "$(dirname "$readme")/demo" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$demo" "$work/try"

# The indented block of the section, without its indentation.
block=$(awk '/^## / { inside = ($0 == "## Usage examples") ; next }
             inside && /^    / { print substr($0, 5) }' "$readme")
[ -n "$block" ] || { echo "FAIL: no usage examples in $readme"; exit 1; }

fail=0 count=0
run() {
  local command=$1 expected=$2 actual
  [ -n "$command" ] || return
  count=$((count + 1))
  actual=$(cd "$work/try" && PATH=$bin:$PATH bash -c "$command" 2>&1)
  if [ "$actual" != "$expected" ]; then
    echo "FAIL: \$ $command"
    echo "--- the README shows:"; echo "$expected"
    echo "--- it prints:"; echo "$actual"
    fail=1
  fi
}
command= expected=
while IFS= read -r line; do
  if [ "${line:0:2}" = '$ ' ]; then
    run "$command" "$expected"
    command=${line:2} expected=
  else
    expected+=${expected:+$'\n'}$line
  fi
done <<<"$block"
run "$command" "$expected"
[ "$fail" -eq 0 ] && echo "README examples: $count ran as shown"
exit "$fail"
