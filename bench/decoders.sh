#!/bin/bash
# Decoder speed, side by side on the same files: uncompress against
# ncompress's decompressor (compress -dc) and gzip -dc on .Z files of
# 16 bits (compress's default), 14 and 12 bits; unhuff against gzip -dc on
# packed files.  The inputs
# (about 10 MB each: the repository's text, the built programs, random
# bytes) are made in a scratch directory; every decoder's output is checked
# against the original before it is timed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BIN:-$root/build/bin}
packer=${PACKER:-$root/build/test-bin/unhuff_pack}
runs=${RUNS:-15}
for tool in "$bin/uncompress" "$bin/unhuff" "$packer"; do
  [ -x "$tool" ] || { echo "decoders: $tool is not built (run make)"; exit 0; }
done
for tool in compress gzip; do
  command -v $tool >/dev/null || { echo "decoders: $tool is not installed"; exit 0; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=$((10 << 20))
repeat_to_size() {   # the files again and again, cut at $size bytes
  local total
  total=$(cat "$@" | wc -c)
  for _ in $(seq $((size / total + 1))); do cat "$@"; done | head -c $size || true
}
(cd "$root" && git ls-files -z -- '*.cpp' '*.h' '*.md' '*.txt' '*.sh' | xargs -0 cat) > "$work/sources"
repeat_to_size "$work/sources" > "$work/text"
repeat_to_size "$bin"/* > "$work/binary"
head -c $size /dev/urandom > "$work/random"

# Times each command (output to /dev/null), the commands taking turns;
# prints the fastest run of each in milliseconds, the figure least disturbed
# by other work on the machine.
fastest_ms() {
  local -a best=()
  for _ in $(seq "$runs"); do
    local i=0
    for command in "$@"; do
      local start=$(date +%s%N)
      $command >/dev/null
      local ms=$(( ($(date +%s%N) - start) / 100000 ))
      if [ -z "${best[$i]:-}" ] || [ "$ms" -lt "${best[$i]}" ]; then best[$i]=$ms; fi
      i=$((i + 1))
    done
  done
  for ms in "${best[@]}"; do printf '%d.%d\n' $((ms / 10)) $((ms % 10)); done
}

# compare LABEL ORIGINAL OURS OTHER...: checks every command's output, then
# times them together and prints the times and fastest-other / ours.
compare() {
  local label=$1 original=$2
  shift 2
  local commands=("$@") names=() command name
  for command in "${commands[@]}"; do
    $command | cmp -s - "$original" || { echo "decoders: $command does not reproduce $original"; exit 1; }
    name=${command% *}
    names+=("${name##*/}")
  done
  local times line="$label:" best=
  mapfile -t times < <(fastest_ms "${commands[@]}")
  for i in "${!times[@]}"; do
    line+="  ${names[$i]} ${times[$i]} ms;"
    if ((i > 0)) && { [ -z "$best" ] || awk "BEGIN{exit !(${times[$i]} < $best)}"; }; then best=${times[$i]}; fi
  done
  echo "$line  ratio $(awk "BEGIN{printf \"%.2f\", $best / ${times[0]}}")"
}

echo "decoders: fastest of $runs runs, ms; ratio = fastest other decoder / ours (above 1: ours is faster)"
for input in text binary random; do
  for bits in 16 14 12; do
    compress -b $bits -c "$work/$input" > "$work/$input.$bits.Z"
    z="$work/$input.$bits.Z"
    compare "uncompress $input -b$bits ($(($(stat -c %s "$z") >> 10)) KB)" "$work/$input" \
      "$bin/uncompress $z" "compress -dc $z" "gzip -dc $z"
  done
  "$packer" < "$work/$input" > "$work/$input.z"
  z="$work/$input.z"
  compare "unhuff $input ($(($(stat -c %s "$z") >> 10)) KB)" "$work/$input" "$bin/unhuff $z" "gzip -dc $z"
done
