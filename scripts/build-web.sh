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

manifest="$root/web/programs.json"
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

emcmake cmake -S . -B "$web_dir" -C host/web/cache.cmake -DRETRACE_WEB_DATA_DIR="$native_show" > /dev/null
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
cp web/index.html web/retrace.js web/retrace.css web/programs.json "$site/"
for program in $programs; do
  for ext in js wasm data; do
    [ -f "$web_dir/show/$program.$ext" ] && cp "$web_dir/show/$program.$ext" "$site/"
  done
  [ -f "$site/$program.js" ] || { echo "build-web.sh: $program was not built" >&2; exit 1; }
done
echo "The show for the browser is in $site: serve it, e.g. (cd $site && python3 -m http.server)"
