#!/usr/bin/env bash
# Builds the show for the browser: the programs of parts.json compiled with Emscripten, each
# with the data files it reads, and the page, assembled in build-web/site/ (serve that folder
# with any static file server, e.g. `python3 -m http.server` in it; one that serves the .br
# and .gz files beside each, and caches all but index.html and sw.js for a year, serves it
# best).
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

# The first screen's still: a frame of the part and moment parts.json names for it, as the
# native player shows it.
still="$web_dir/still.png"
still_at=$(node -e 'const {program, at} = require(process.argv[1]).page_still; console.log(`${program}@${at}`)' "$manifest")
if [ ! -f "$still" ] || [ "$native_show/${still_at%@*}" -nt "$still" ] || [ "$manifest" -nt "$still" ]; then
  frames=$(mktemp -d)
  (cd "$native_show" && ./retrace --headless --start "$still_at" --duration 0.02 --frames "$frames" "${still_at%@*}" > /dev/null)
  first=$(ls "$frames" | head -n 1)
  [ -n "$first" ] || { echo "build-web.sh: the player wrote no still of the show" >&2; exit 1; }
  mv "$frames/$first" "$still"
  rm -rf "$frames"
fi

# The page, minified, named by content and precompressed (scripts/assemble-site.mjs), with
# the parts list made from parts.json. Its build tool (esbuild) comes from web/package.json.
if [ ! -f web/node_modules/esbuild/package.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund)
fi
site="$web_dir/site"
node scripts/assemble-site.mjs "$web_dir/show" "$still" "$site"
echo "The show for the browser is in $site: serve it, e.g. (cd $site && python3 -m http.server)"
