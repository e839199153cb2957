#!/usr/bin/env bash
# Recording size and quality per --record-quality: records a program headless once per
# quality and prints the size per minute of show, the worst and mean PSNR of its frames
# against the lossless recording (the psnr filter of the ffmpeg command, in RGB, colour
# taken sample for sample as the encoder made it), and the speed against real time.
#   quality.sh [program] [scale] [earlier show folder]
# An earlier build's show folder adds a row for its default recording, against its own
# lossless recording at its default scale.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program=${1:-facets}
scale=${2:-4}
earlier=${3:-}
show="$root/build/show"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# record FOLDER OUT ARGS... -> "seconds_of_show real_seconds"
record() {
  local folder=$1 out=$2
  shift 2
  local start end
  start=$(date +%s.%N)
  (cd "$folder" && "./$program" --headless --record "$out" --frame-log "$work/log.tsv" "$@" >/dev/null)
  end=$(date +%s.%N)
  awk -F'\t' -v s="$start" -v e="$end" 'NR == 2 { a = $3 } END { printf "%.3f %.3f\n", ($3 - a) / 1e6 + 420000 / 25175000, e - s }' "$work/log.tsv"
}

# psnr REFERENCE TEST -> "worst mean" over every frame, in dB (99 for identical frames)
psnr() {
  ffmpeg -v error -i "$1" -i "$2" -lavfi \
    "[0:v]settb=1/1000,setpts=N,format=gbrp[a];[1:v]settb=1/1000,setpts=N,scale=in_color_matrix=bt709:in_range=tv:flags=neighbor,format=gbrp[b];[a][b]psnr=stats_file=-" \
    -f null - 2>/dev/null |
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^psnr_avg:/) { split($i, v, ":"); x = v[2] == "inf" ? 99 : v[2];
           sum += x; n++; if (n == 1 || x < min) min = x } } END { printf "%.2f %.2f\n", min, sum / n }'
}

row() {  # name file "show real" "worst mean"
  local size
  size=$(stat -c %s "$2")
  read -r shown real <<< "$3"
  read -r worst mean <<< "$4"
  awk -v n="$1" -v b="$size" -v s="$shown" -v r="$real" -v w="$worst" -v m="$mean" 'BEGIN {
    printf "%-28s %8.2f MB/min %8.2f MB %9s %9s %7.1fx real time\n", n, b / 1e6 / (s / 60), b / 1e6, w, m, s / r }'
}

printf "%s, %s\n" "$program" "$(date -u +%F)"
printf "%-28s %15s %11s %9s %9s %s\n" "recording" "size/minute" "size" "worst dB" "mean dB" "speed"
times=$(record "$show" "$work/lossless.mkv" --record-scale "$scale")
row "lossless .mkv, scale $scale" "$work/lossless.mkv" "$times" "inf inf"
for quality in share fast; do
  times=$(record "$show" "$work/$quality.mp4" --record-scale "$scale" --record-quality "$quality")
  row "$quality .mp4, scale $scale" "$work/$quality.mp4" "$times" "$(psnr "$work/lossless.mkv" "$work/$quality.mp4")"
done
if [ -n "$earlier" ]; then
  # The earlier default: whatever scale and settings that build used without options.
  times=$(record "$earlier" "$work/earlier.mp4")
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=height -of csv=p=0 "$work/earlier.mp4")
  record "$earlier" "$work/earlier.mkv" --record-scale $((size / 240)) >/dev/null
  row "earlier default .mp4, x$((size / 240))" "$work/earlier.mp4" "$times" "$(psnr "$work/earlier.mkv" "$work/earlier.mp4")"
fi
