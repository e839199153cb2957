#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and plays the whole show with
# the installed retrace, headless, from a folder of its own: each part's share of the
# show's frame log must be that part's pinned frame log.
#   scripts/test-package.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

echo "Building the package"
(cd "$build" && cpack -G DEB > "$scratch/cpack.log" 2>&1) || { tail -20 "$scratch/cpack.log"; exit 1; }
deb="$(ls -t "$build"/retrace_*.deb | head -1)"
echo "Unpacking $(basename "$deb") into a scratch root"
dpkg-deb -x "$deb" "$scratch/root"
for f in usr/bin/retrace usr/bin/facets usr/share/retrace/3dflag.tsl usr/share/applications/retrace.desktop \
         usr/share/icons/hicolor/256x256/apps/retrace.png usr/share/man/man6/retrace.6; do
  [ -e "$scratch/root/$f" ] || { echo "the package lacks /$f"; exit 1; }
done

# The pinned logs' arguments, as the show takes them: a part's keys are that part's.
pinned="$root/tests/pinned/frame_logs.sha256"
# (read would merge the empty column of a part without arguments: awk keeps it.)
fields() { awk -F'\t' '/^[a-z]/ { print $1 "|" $2 "|" $3 }' "$pinned"; }
args=()
while IFS='|' read -r program arguments sha; do
  case "$arguments" in
    --keys=*) args+=("--keys=$program@${arguments#--keys=}") ;;
    '') ;;
    *) echo "cannot pass '$arguments' of $program to the show"; exit 1 ;;
  esac
done < <(fields)

echo "Playing the show with the installed retrace, from another folder"
mkdir "$scratch/elsewhere"
(cd "$scratch/elsewhere" && "$scratch/root/usr/bin/retrace" --headless "${args[@]}" --frame-log show.log > out.txt 2> err.txt) ||
  { echo "retrace failed:"; tail -20 "$scratch/elsewhere/err.txt"; exit 1; }
if [ -s "$scratch/elsewhere/err.txt" ]; then
  echo "retrace complained:"; cat "$scratch/elsewhere/err.txt"; exit 1
fi

# Each part's lines, counted back from the show's start to the part's own.
(cd "$scratch/elsewhere" && awk '
  BEGIN { FS = OFS = "\t"; F = 0; R = 0 }
  NR == 1 { next }
  {
    if ($7 != part) {
      if (part != "") { F = lastf + 1; R = lastr + 1 }
      part = $7; out = part ".log"
      print "frame", "retrace", "time_us", "start", "pixels", "dac" > out
    }
    lastf = $1; lastr = $2; r = $2 - R
    printf "%d\t%d\t%d\t%s\t%s\t%s\n", $1 - F, r, int(r * 420000000000 / 25175000), $4, $5, $6 > out
  }' show.log)

status=0
while IFS='|' read -r program arguments sha; do
  actual="$(sha256sum "$scratch/elsewhere/$program.log" 2>/dev/null | cut -d' ' -f1 || true)"
  if [ "$actual" = "$sha" ]; then
    echo "  $program: the pinned log"
  else
    echo "  $program: differs from the pinned log (${actual:-missing})"
    status=1
  fi
done < <(fields)
exit $status
