#!/usr/bin/env bash
# Builds the show for the browser: the five programs compiled with Emscripten, each with
# the data files it reads, and the page, assembled in build-web/site/ (serve that folder
# with any static file server, e.g. `python3 -m http.server` in it).
#
# The data files come from a native build's show folder (NATIVE_BUILD_DIR, default build/),
# which is configured and built first if needed. WEB_BUILD_DIR (default build-web/) is the
# Emscripten build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
native_dir=${NATIVE_BUILD_DIR:-build}
web_dir=${WEB_BUILD_DIR:-build-web}
jobs=$(nproc)

for tool in emcmake emcc node; do
  if ! command -v "$tool" > /dev/null; then
    echo "build-web.sh: $tool not found; install Debian's emscripten and node-acorn packages" >&2
    exit 1
  fi
done
# The Emscripten optimizer runs on Debian's Node modules (acorn).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

manifest="$root/parts.json"
programs=$(node -e 'console.log(require(process.argv[1]).show.join(" "))' "$manifest")
data_of() {
  node -e 'console.log(require(process.argv[1]).programs[process.argv[2]].data.join(" "))' "$manifest" "$1"
}

# The data files, as the native build makes them (scripts/setup.sh builds it); built here
# only when one is missing.
for program in $programs; do
  for file in $(data_of "$program"); do
    [ -f "$native_dir/show/$file" ] && continue
    echo "build-web.sh: $native_dir/show/$file is missing; building the native show first"
    [ -f "$native_dir/CMakeCache.txt" ] || cmake -S . -B "$native_dir" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$native_dir" -j "$jobs"
    break 2
  done
done
native_show="$(cd "$native_dir/show" && pwd)"

# The page runs retrace-data too. The libraries it uses (libimagequant, meshoptimizer,
# nlohmann-json) are built from Debian's own source packages, fetched once with apt-get
# into a private list of the release's source archive (the machine's sources stay as they
# are).
third_party="$root/$web_dir/third-party"
source_packages="libimagequant meshoptimizer nlohmann-json3"
fetch_sources() {
  local apt="$third_party/apt"
  . /etc/os-release
  mkdir -p "$apt/lists/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $VERSION_CODENAME main" \
    > "$apt/sources.list"
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
                 -o "Dir::State::Lists=$apt/lists" -o Debug::NoLocking=1 -qq)
  apt-get "${options[@]}" update
  (cd "$third_party" && apt-get "${options[@]}" source $source_packages 2>&1 | grep -v -e '^dpkg-source: info' -e 'unsandboxed' || true)
}
for package in $source_packages; do
  if ! compgen -G "$third_party/$package-[0-9]*/" > /dev/null; then
    echo "build-web.sh: fetching Debian's sources of $source_packages"
    command -v dpkg-source > /dev/null || { echo "build-web.sh: dpkg-source not found; install Debian's dpkg-dev" >&2; exit 1; }
    fetch_sources
    break
  fi
done
for package in $source_packages; do
  compgen -G "$third_party/$package-[0-9]*/" > /dev/null || { echo "build-web.sh: could not fetch the sources of $package" >&2; exit 1; }
done

emcmake cmake -S . -B "$web_dir" -C host/web/cache.cmake -DRETRACE_WEB_DATA_DIR="$native_show" \
  -DRETRACE_WEB_THIRD_PARTY_DIR="$third_party" > /dev/null
# A program's package is made when it is linked, and the page's glue is read then too:
# link again whenever a data file or the glue is newer.
for program in $programs; do
  out="$web_dir/show/$program.js"
  [ -f "$out" ] || continue
  for file in "$root/host/web/retrace_library.js" $(data_of "$program"); do
    case "$file" in /*) ;; *) file="$native_show/$file" ;; esac
    if [ "$file" -nt "$out" ]; then rm -f "$out"; break; fi
  done
done
cmake --build "$web_dir" -j "$jobs"

site="$web_dir/site"
rm -rf "$site"
mkdir -p "$site"
# The page's scripts are ES modules, every one beside the page (sw.js is written below).
cp web/index.html web/*.js web/retrace.css web/favicon.svg web/manifest.webmanifest "$site/"
rm "$site/sw.js"
# The app's icons, made from the favicon.
node scripts/web-icons.mjs web/favicon.svg "$site" 192 512
# The players' one key table, which the window's player is built from too.
cp keys.json "$site/keys.json"
for program in $programs; do
  for ext in js wasm data; do
    [ -f "$web_dir/show/$program.$ext" ] && cp "$web_dir/show/$program.$ext" "$site/"
  done
  [ -f "$site/$program.js" ] || { echo "build-web.sh: $program was not built" >&2; exit 1; }
done
cp "$web_dir/show/retrace-data.js" "$web_dir/show/retrace-data.wasm" "$web_dir/show/time-notation.wasm" \
  tools/retrace-data/formats.json "$site/"

# The first screen's still: a frame of facets, as the native player shows it.
still="$web_dir/still.png"
if [ ! -f "$still" ] || [ "$native_show/facets" -nt "$still" ]; then
  frames=$(mktemp -d)
  (cd "$native_show" && ./retrace --headless --start facets@5 --duration 0.02 --frames "$frames" facets > /dev/null)
  first=$(ls "$frames" | head -n 1)
  [ -n "$first" ] || { echo "build-web.sh: the player wrote no still of the show" >&2; exit 1; }
  mv "$frames/$first" "$still"
  rm -rf "$frames"
fi
cp "$still" "$site/still.png"

# Each part's length, from the native headless run's frame log: the end of its last frame's
# retrace period. A part that waits for a key (the credits) runs until one and has none.
lengths="$web_dir/lengths.json"
echo '{' > "$lengths"
first=1
for program in $programs; do
  [ "$program" = epilogue ] && continue
  log="$web_dir/$program.frames.log"
  if [ ! -f "$log" ] || [ "$native_show/$program" -nt "$log" ]; then
    (cd "$native_show" && "./$program" --headless --frame-log "$root/$log" > /dev/null)
  fi
  retrace=$(tail -n 1 "$log" | cut -f 2)
  [ $first = 1 ] || echo ',' >> "$lengths"
  first=0
  printf '"%s": %s' "$program" "$(( (retrace + 1) * 420000 ))" >> "$lengths"
done
echo '}' >> "$lengths"
node -e '
  const fs = require("fs");
  const [manifest, lengths, out] = process.argv.slice(1);
  const list = JSON.parse(fs.readFileSync(manifest, "utf8"));
  const ticks = JSON.parse(fs.readFileSync(lengths, "utf8"));
  for (const [name, entry] of Object.entries(list.programs)) {
    entry.length = name in ticks ? Math.round(ticks[name] / 25175) / 1000 : null;
  }
  fs.writeFileSync(out, JSON.stringify(list, null, 1) + "\n");
' "$manifest" "$lengths" "$site/programs.json"

# The offline copy: the service worker caches every file of the site, under a version made
# from their contents.
files=$(cd "$site" && ls | sort)
version=$(cd "$site" && cat $files | sha256sum | cut -c1-16)
list=$(printf '%s\n' ./ $files | node -e '
  const names = require("fs").readFileSync(0, "utf8").split("\n").filter(Boolean);
  console.log(JSON.stringify(names));')
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" web/sw.js > "$site/sw.js"
echo "The show for the browser is in $site: serve it, e.g. (cd $site && python3 -m http.server)"
