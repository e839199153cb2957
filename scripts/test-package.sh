#!/usr/bin/env bash
# Builds the Debian package and checks it as a packager and a user would:
#   - lintian finds no error and no warning; the desktop entry, the metainfo and every
#     manual page pass desktop-file-validate, appstreamcli and man --warnings;
#   - apt-get installs it; the installed retrace, run headless in an empty folder, plays
#     the whole show, each part's share of its frame log being that part's pinned log;
#   - the installed programs load their modules (video, window) from /usr/lib/retrace;
#   - the installed retrace-data converts a model, which retrace plays through --data;
#   - apt-get removes it again, and nothing it installed is left.
#   scripts/test-package.sh [BUILD_DIR]     (default: build)
# It installs into the system, so it needs root (or sudo); one run at a time per machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
scratch="$(mktemp -d)"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
installed_here=""
cleanup() {
  if [ -n "$installed_here" ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove --purge -y -q retrace > /dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

echo "Building the package"
rm -f "$build"/retrace_*.deb
(cd "$build" && cpack -G DEB > "$scratch/cpack.log" 2>&1) || { tail -20 "$scratch/cpack.log"; exit 1; }
debs=("$build"/retrace_*.deb)
deb="${debs[0]}"
dpkg-deb -x "$deb" "$scratch/root"

echo "Checking $(basename "$deb") with lintian"
lintian --info "$deb" 2>&1 | grep -v '^running with root privileges' > "$scratch/lintian.txt" || true
if grep -qE '^[EW]: ' "$scratch/lintian.txt"; then
  echo "lintian reports errors or warnings:"; grep -E '^[EW]: ' "$scratch/lintian.txt"; exit 1
fi
echo "  no errors, no warnings"

echo "Checking the desktop entry, the metainfo and the manual pages"
for f in "$scratch"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$f" || { echo "desktop-file-validate refuses $(basename "$f")"; exit 1; }
done
for f in "$scratch"/root/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$f" > "$scratch/appstream.txt" 2>&1 ||
    { echo "appstreamcli refuses $(basename "$f"):"; cat "$scratch/appstream.txt"; exit 1; }
done
pages=0
for program in "$scratch"/root/usr/games/*; do
  page="$scratch/root/usr/share/man/man6/$(basename "$program").6.gz"
  [ -f "$page" ] || { echo "$(basename "$program") has no manual page"; exit 1; }
done
for page in "$scratch"/root/usr/share/man/man6/*.6.gz; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || { echo "man warns about $(basename "$page"):"; echo "$warnings"; exit 1; }
  pages=$((pages + 1))
done
echo "  $pages manual pages render without a warning"

# The system's package database is shared: one install at a time, even from other trees.
# (The lock is on dpkg's own folder, opened for reading: no file is made or written.)
exec 9< /var/lib/dpkg
flock 9
if dpkg-query -W -f='${Status}' retrace 2>/dev/null | grep -q "installed"; then
  echo "a retrace package is installed already; remove it first (apt-get remove retrace)"; exit 1
fi
echo "Installing it with apt-get"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "$deb" > "$scratch/install.log" 2>&1 || { tail -20 "$scratch/install.log"; exit 1; }
installed_here=1
dpkg -L retrace > "$scratch/files.txt"
games=/usr/games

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

echo "Playing the show with the installed retrace, in an empty folder"
mkdir "$scratch/elsewhere"
(cd "$scratch/elsewhere" && "$games/retrace" --headless "${args[@]}" --frame-log show.log > out.txt 2> err.txt) ||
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

echo "Loading the installed modules from /usr/lib/retrace"
(cd "$scratch/elsewhere" && "$games/retrace" --headless --duration 1 --record nebula.mkv nebula 2> err.txt) ||
  { echo "recording with the installed video module failed:"; cat "$scratch/elsewhere/err.txt"; exit 1; }
[ -s "$scratch/elsewhere/nebula.mkv" ] || { echo "the installed retrace recorded nothing"; exit 1; }
echo "  the video module records"
if command -v xvfb-run > /dev/null; then
  (cd "$scratch/elsewhere" && xvfb-run -a "$games/retrace" --duration 1 --frame-log window.log nebula 2> err.txt) ||
    { echo "a window with the installed window module failed:"; cat "$scratch/elsewhere/err.txt"; exit 1; }
  echo "  the window module plays a second in a window ($(($(wc -l < "$scratch/elsewhere/window.log") - 1)) frames)"
fi

echo "Converting a model with the installed retrace-data and playing it through --data"
mkdir "$scratch/mine" "$scratch/empty"
"$games/retrace-data" model2tsl --center --fit 400 "$root/tests/retrace-data/fixtures/lbracket.obj" \
  "$scratch/mine/3dflag.tsl" > "$scratch/convert.txt" 2>&1 || { echo "retrace-data failed:"; cat "$scratch/convert.txt"; exit 1; }
"$games/retrace-data" check "$scratch/mine/3dflag.tsl" > "$scratch/check.txt" 2>&1 ||
  { echo "retrace-data check refuses the converted model:"; cat "$scratch/check.txt"; exit 1; }
(cd "$scratch/empty" && "$games/retrace" --headless --duration 5 --frame-log own.log facets 2> err.txt &&
  "$games/retrace" --headless --duration 5 --frame-log mine.log --data "$scratch/mine" facets 2>> err.txt) ||
  { echo "retrace failed:"; cat "$scratch/empty/err.txt"; exit 1; }
if [ -s "$scratch/empty/err.txt" ]; then
  echo "retrace complained:"; cat "$scratch/empty/err.txt"; exit 1
fi
if [ "$(wc -l < "$scratch/empty/own.log")" -ne "$(wc -l < "$scratch/empty/mine.log")" ] ||
   cmp -s "$scratch/empty/own.log" "$scratch/empty/mine.log"; then
  echo "  facets did not play the converted model in place of its own"; status=1
else
  echo "  facets plays the converted model ($(($(wc -l < "$scratch/empty/mine.log") - 1)) frames)"
fi

echo "Removing it with apt-get"
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove --purge -y -q -o DPkg::Lock::Timeout=600 retrace \
  > "$scratch/remove.log" 2>&1 || { tail -20 "$scratch/remove.log"; exit 1; }
installed_here=""
left=0
while read -r path; do
  [ -e "$path" ] || continue
  # A folder the system or another package holds stays; anything of the package's own goes.
  if [ -d "$path" ] && [[ "$path" != *retrace* ]]; then continue; fi
  echo "  left behind: $path"; left=1
done < "$scratch/files.txt"
if [ "$left" -eq 0 ]; then
  echo "  nothing of its $(wc -l < "$scratch/files.txt") paths is left"
else
  status=1
fi
exit $status
