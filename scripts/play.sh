#!/usr/bin/env bash
# Sets up the show (packages, build) and plays it: curtain, facets, marbles, nebula and
# epilogue in turn, each run in the show folder beside its data files. Without a display
# the whole show is recorded headless into one video, retrace.mp4 in the current folder.
set -euo pipefail
here="$(pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

show="$root/build/show"
programs=(curtain facets marbles nebula epilogue)

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  for p in "${programs[@]}"; do
    if [ ! -x "$show/$p" ]; then
      echo "($p is not built yet; skipped)"
      continue
    fi
    status=0
    (cd "$show" && "./$p") || status=$?
    [ "$status" -eq 130 ] && exit 130  # Ctrl-C stops the whole show
    [ "$status" -eq 0 ] || echo "$p ended with status $status"
  done
  exit 0
fi

echo "No display found: recording the whole show headless instead."
parts="$(mktemp -d)"
trap 'rm -rf "$parts"' EXIT
: > "$parts/list.txt"
for p in "${programs[@]}"; do
  if [ ! -x "$show/$p" ]; then
    echo "($p is not built yet; skipped)"
    continue
  fi
  status=0
  (cd "$show" && "./$p" --headless --record "$parts/$p.mp4") || status=$?
  [ "$status" -eq 130 ] && exit 130
  if [ "$status" -ne 0 ] && [ ! -s "$parts/$p.mp4" ]; then
    echo "$p ended with status $status and left no recording"
    continue
  fi
  echo "file '$parts/$p.mp4'" >> "$parts/list.txt"
done
if [ ! -s "$parts/list.txt" ]; then
  echo "Nothing was recorded."
  exit 1
fi
video="$here/retrace.mp4"
ffmpeg -v error -y -f concat -safe 0 -i "$parts/list.txt" -c copy -movflags +faststart "$video"
echo "The show is in $video"
