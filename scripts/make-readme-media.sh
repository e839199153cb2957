#!/usr/bin/env bash
# Makes the README's pictures from headless runs, so that they always show what the show
# shows: one screenshot of each part (docs/media/PART.png, at twice the size) and a short
# animated preview of the whole show (docs/media/preview.gif), cut from the same frames
# on every machine.
#   scripts/make-readme-media.sh [BUILD_DIR]     (default: build; builds it when missing)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
retrace="$build/show/retrace"
[ -x "$retrace" ] || QUIET=1 BUILD_DIR="$build" "$root/scripts/setup.sh"
command -v ffmpeg > /dev/null || { echo "ffmpeg is needed (scripts/setup.sh installs it)"; exit 1; }
out="$root/docs/media"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The parts and the moment of each one's screenshot, in seconds from its start, as the build
# wrote them from parts.json.
declare -A moment=()
parts=()
while IFS=$'\t' read -r name still_at _; do
  case "$name" in '#'*|'') continue ;; esac
  parts+=("$name")
  moment[$name]=$still_at
done < "$build/show-parts.tsv"
for part in "${parts[@]}"; do
  "$retrace" --headless "$part" --start "${moment[$part]}" --duration 0.02 --frames "$work/$part" > /dev/null
  frame="$(ls "$work/$part"/*.png | head -1)"
  ffmpeg -v error -y -i "$frame" -vf scale=640:480:flags=neighbor "$out/$part.png"
  echo "docs/media/$part.png"
done

# The preview: two seconds of each part, at a fifth of the frames (12 a second).
for part in "${parts[@]}"; do
  "$retrace" --headless "$part" --start "${moment[$part]}" --duration 2 --frames "$work/clip-$part" > /dev/null
done
n=0
mkdir "$work/preview"
for part in "${parts[@]}"; do
  i=0
  for f in "$work/clip-$part"/*.png; do
    if [ $((i % 5)) -eq 0 ]; then
      cp "$f" "$work/preview/$(printf %05d $n).png"
      n=$((n + 1))
    fi
    i=$((i + 1))
  done
done
ffmpeg -v error -y -framerate 12 -i "$work/preview/%05d.png" \
  -vf "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=none" -loop 0 "$out/preview.gif"
echo "docs/media/preview.gif"
