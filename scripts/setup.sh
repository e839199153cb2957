#!/usr/bin/env bash
# Installs the Debian packages the show needs (skipping those already present),
# then configures and builds it into build/ (the programs and data files end up in build/show/).
set -euo pipefail
cd "$(dirname "$0")/.."

# What building and playing the show needs.
packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev zlib1g-dev
  libavcodec-dev libavformat-dev libavutil-dev ffmpeg
  libimagequant-dev libdeflate-dev
  libassimp-dev libmeshoptimizer-dev libswscale-dev
)
# What the tests need besides: a private X server for the window tests, ImageMagick's
# identify, clang's fuzzer, and Emscripten with Chromium for the show in a browser.
if [ -n "${WITH_TEST_TOOLS:-}" ]; then
  packages+=(
    libx11-dev libxdamage-dev xvfb xauth imagemagick
    clang libclang-rt-14-dev
    emscripten node-acorn chromium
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
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$(nproc)"
