#!/usr/bin/env bash
# Recording the whole show headless, at the three sizes people record it: share quality at
# the default scale 4, share quality at scale 9 (2880 x 2160, for video sites) and lossless
# at scale 1. Prints for each the real time, the real-time factor, how busy the cores were
# over the whole run (CPU time of the player and every part process over real time and
# the cores) and the peak memory of them all together as PSS (see tree_usage.sh), with the
# machine's load.
#   show_speed.sh [show folder] [retrace option...]
# e.g. show_speed.sh build/show --jobs 2, or under `taskset -c 0,1` for a 2-core machine.
# GOALS="4 9 1" (the default) chooses which of the three to run, by scale.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
show="$(cd "${1:-$root/build/show}" && pwd)"
shift || true
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cores=$(nproc)
echo "cores: $cores, load: $(cut -d' ' -f1-3 /proc/loadavg)"
# goal NAME FILE ARGS...
goal() {
  local name=$1 file=$2
  shift 2
  local usage
  (cd "$show" && "$here/tree_usage.sh" ./retrace --headless --record "$work/$file" --frame-log "$work/log.tsv" \
    "$@" 2>"$work/err" >/dev/null) || {
    echo "$name: failed: $(head -3 "$work/err")"
    return
  }
  usage=$(grep '^usage: ' "$work/err" | tail -1)
  awk -F'\t' -v name="$name" -v usage="$usage" -v cores="$cores" '
    NR == 2 { first = $3 }
    END {
      shown = ($3 - first) / 1e6 + 420000 / 25175000
      split(usage, u, " ")
      printf "%-26s %5.1f s of show in %6.2f s: %5.1fx real time, cores %3.0f%% busy, peak %5s MB PSS summed (%s MB largest)\n",
             name, shown, u[2], shown / u[2], 100 * u[11] / (u[2] * cores), u[5], u[8]
    }' "$work/log.tsv"
  rm -f "$work/$file"
}

for scale in ${GOALS:-4 9 1}; do
  case $scale in
    4) goal "share, scale 4 (.mp4)" show.mp4 "$@" ;;
    9) goal "share, scale 9 (.mp4)" show9.mp4 --record-scale 9 "$@" ;;
    1) goal "lossless, scale 1 (.mkv)" show.mkv --record-scale 1 "$@" ;;
    *) echo "no goal at scale $scale (4, 9 or 1)" >&2 ;;
  esac
done
