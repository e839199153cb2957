#!/usr/bin/env bash
# Sets up the show (packages, build) and runs every test: once in the release build, once
# in a Clang build with AddressSanitizer and UndefinedBehaviorSanitizer; both builds treat
# warnings as errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs=$(nproc)
export WITH_TEST_TOOLS=1

# The release build with GCC, warnings as errors.
CMAKE_ARGS="-DRETRACE_WERROR=ON ${CMAKE_ARGS:-}" "$root/scripts/setup.sh"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== the Debian package: lintian, installed with apt-get, played, converted with, removed =="
"$root/scripts/test-package.sh" build

echo "== the show in a browser =="
"$root/scripts/build-web.sh"
"$root/tests/web/run.sh"

echo "== again with Clang, under AddressSanitizer and UndefinedBehaviorSanitizer =="
CC=clang CXX=clang++ BUILD_DIR=build-sanitize BUILD_TYPE=RelWithDebInfo \
  CMAKE_ARGS="-DRETRACE_SANITIZE=ON -DRETRACE_WERROR=ON -DRETRACE_BENCHMARKS=OFF" "$root/scripts/setup.sh"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== fuzzing each loader and the option parser for 20 s =="
"$root/scripts/fuzz.sh" 20
