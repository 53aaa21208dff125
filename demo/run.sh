#!/bin/bash
# Runs every program built so far on its bundled example and shows what it
# printed.  Each program's example is demo/<program>.sh, run with the bin
# directory as $BIN from inside demo/.
BIN=$(cd "${1:-build/bin}" && pwd)
export BIN
cd "$(dirname "$0")"
for script in [a-z]*.sh; do
  program=${script%.sh}
  [ "$program" = run ] && continue
  if [ ! -x "$BIN/$program" ]; then
    echo "== $program: not built yet"; continue
  fi
  echo "== $program"
  bash "$script"
  echo
done
