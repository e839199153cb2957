#!/usr/bin/env bash
# Recording speed: plays a program headless into a video and compares the emulated time
# recorded with the real time it took. Usage: record_speed.sh [program] [file.mp4|file.mkv] [scale]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program=${1:-facets}
out=${2:-$(mktemp -d)/record.mp4}
scale=${3:-4}
show="$root/build/show"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

start=$(date +%s.%N)
(cd "$show" && "./$program" --headless --record "$out" --record-scale "$scale" --frame-log "$log" >/dev/null)
end=$(date +%s.%N)

frames=$(($(wc -l < "$log") - 1))
first_us=$(awk -F'\t' 'NR == 2 { print $3 }' "$log")
last_us=$(awk -F'\t' 'END { print $3 }' "$log")
awk -v s="$start" -v e="$end" -v f="$frames" -v a="$first_us" -v b="$last_us" -v p="$program" -v o="$out" -v k="$scale" 'BEGIN {
  real = e - s; emulated = (b - a) / 1e6 + 420000 / 25175000;
  printf "%s -> %s at scale %d: %d frames, %.1f s of show in %.2f s: %.1fx real time, %.0f frames/s\n",
         p, o, k, f, emulated, real, emulated / real, f / real }'
