#!/usr/bin/env bash
# Installs the Debian packages the show needs (skipping those already present),
# then configures and builds it into build/ (the programs and data files end up in build/show/).
# QUIET=1: one line a step, and a step's output only when it fails (its last lines).
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
  local what="$1"
  shift
  if [ -z "${QUIET:-}" ]; then
    "$@"
    return
  fi
  echo "$what"
  local log
  log="$(mktemp)"
  if ! "$@" > "$log" 2>&1; then
    echo "$what failed:"
    tail -n 25 "$log"
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

# What building and playing the show needs.
packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev zlib1g-dev
  libavcodec-dev libavformat-dev libavutil-dev ffmpeg
  libimagequant-dev libdeflate-dev
  libassimp-dev libmeshoptimizer-dev libswscale-dev nlohmann-json3-dev librsvg2-dev
)
# What the tests need besides: a private X server for the window tests (and a small window
# manager, to look at a window with its frame on a small screen), ImageMagick's identify,
# man and groff to render the manual pages, clang's fuzzer, Emscripten with Chromium for the
# show in a browser (with dpkg-dev, which unpacks the sources of the libraries the page's
# converter is built from, and brotli, which precompresses the assembled page), and the
# checkers of the Debian package (lintian, desktop-file-validate, appstreamcli).
if [ -n "${WITH_TEST_TOOLS:-}" ]; then
  packages+=(
    libx11-dev libxdamage-dev xvfb xauth imagemagick openbox man-db groff-base
    clang libclang-rt-14-dev
    emscripten node-acorn chromium dpkg-dev brotli
    lintian desktop-file-utils appstream
  )
  # The browser tests install playwright-core with npm (Node from elsewhere brings its own).
  command -v npm > /dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  install_missing() {
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  }
  [ -n "${QUIET:-}" ] || echo "Installing: ${missing[*]}"
  step "Installing ${missing[*]}" install_missing
fi

build_dir=${BUILD_DIR:-build}
step "Configuring" cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} ${CMAKE_ARGS:-}
step "Building" cmake --build "$build_dir" -j "$(nproc)"
