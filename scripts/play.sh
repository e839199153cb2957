#!/usr/bin/env bash
# Sets up the show (packages, build) and plays it with retrace: every part of the show, in
# order, in one window (F1 there lists the keys; `retrace --list` names the parts). Without a
# display the whole show is recorded headless into one video, retrace.mp4 in the current
# folder, with a chapter a part.
set -euo pipefail
here="$(pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
QUIET=1 "$root/scripts/setup.sh"

retrace="$root/build/show/retrace"
if [ ! -x "$retrace" ]; then
  echo "retrace is not built; see the messages above"
  exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Playing"
  status=0
  (cd "$here" && "$retrace" "$@") || status=$?
  [ "$status" -eq 130 ] && exit 130  # Ctrl-C
  [ "$status" -eq 0 ] || echo "retrace ended with status $status"
  exit "$status"
fi

echo "No display found: recording the whole show headless instead."
video="$here/retrace.mp4"
(cd "$here" && "$retrace" --headless --record "$video" "$@")
echo "The show is in $video"
