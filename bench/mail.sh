#!/bin/bash
# Large mailboxes, side by side: mail against bsd-mailx (the BSD mail reader
# Debian ships) on the same generated files, the best of 3 paired runs of
# "h, x" and "h, p 1, d 1, q", with the peak memory of each.  Every output is
# checked: the header page against the one the generator expects, the shown
# message against its text, and the mailbox after the quit with Python's
# mailbox module.  BEFORE=<an older mail> adds its column; HUGE_MB sets the
# size of the largest mailbox (2200 by default; 0 leaves it out); ROWS picks
# rows by name (small, line, large, huge).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mail=${MAIL_PROGRAM:-$root/build/bin/mail}
peer=${PEER:-/usr/bin/bsd-mailx}
[ -x "$mail" ] || { echo "mail bench: $mail is not built (run make)"; exit 0; }
[ -x "$peer" ] || { echo "mail bench: needs bsd-mailx"; exit 0; }
command -v python3 >/dev/null || { echo "mail bench: needs python3"; exit 0; }
exec python3 "$root/bench/mail_bench.py" "$mail" "$peer" "${BEFORE:-}"
