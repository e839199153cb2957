#!/usr/bin/env bash
# Sets up the show (packages, build) and plays it: curtain, facets, marbles, nebula and
# epilogue in turn, each run in the show folder beside its data files. Without a display
# the show plays headless and says where its output went.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

show="$root/build/show"
programs=(curtain facets marbles nebula epilogue)

headless=()
out=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  out="$root/out"
  mkdir -p "$out"
  echo "No display found: playing the show headless. Frame logs go to $out/."
  headless=(--headless)
fi

for p in "${programs[@]}"; do
  if [ ! -x "$show/$p" ]; then
    echo "($p is not built yet; skipped)"
    continue
  fi
  extra=()
  [ -n "$out" ] && extra=(--frame-log "$out/$p.frames.tsv")
  (cd "$show" && "./$p" "${headless[@]}" "${extra[@]}") || {
    status=$?
    echo "$p ended with status $status"
    [ "$status" -eq 130 ] && exit 130  # Ctrl-C stops the whole show
  }
done
[ -n "$out" ] && echo "Done: the frame logs of the show are in $out/."
exit 0
