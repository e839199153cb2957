#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for SECONDS
# (default 60), seeded with the show's own data files and a few command lines.
# Any crash, hang or broken invariant stops with the failing input saved in
# build-fuzz/findings/ and a non-zero exit status. FUZZ_BUILD_DIR and FUZZ_JOBS override
# the build folder and the number of build jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=${1:-60}
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs=${FUZZ_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRETRACE_FUZZ=ON -DRETRACE_TESTS=OFF -DRETRACE_BENCHMARKS=OFF -DRETRACE_WINDOW=OFF >/dev/null
# The fuzzers, and the data files that seed them.
data=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(objects_data\|balls_data\|pictures_data\)$/\1/p')
cmake --build "$build" -j "$jobs" --target fuzzers $data

show="$build/show"
seed() {  # seed <target> <files...>: adds the files to the target's corpus
  local corpus="$build/corpus/$1"
  shift
  mkdir -p "$corpus"
  for f in "$@"; do if [ -e "$f" ]; then cp "$f" "$corpus/"; fi; done
}
seed object "$show"/*.tsl
seed ball "$show"/*.dot
seed pcx "$show"/*.pcx
seed options "$root"/fuzz/seeds/options/*
seed model_readers "$root"/fuzz/seeds/model_readers/*

mkdir -p "$build/findings"
status=0
for target in object ball pcx options model_readers; do
  extra=()
  [ "$target" = pcx ] && extra+=(-max_len=70000)
  [ "$target" = options ] && extra+=(-dict="$build/fuzz/options.dict")
  echo "== ${target}_fuzzer for ${seconds} s =="
  if ! "$build/fuzz/${target}_fuzzer" "$build/corpus/$target" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/${target}-" \
      "${extra[@]}" 2>"$build/${target}_fuzzer.log"; then
    tail -n 40 "$build/${target}_fuzzer.log"
    status=1
  fi
  grep -E '^#[0-9]+.*DONE|^stat::number_of_executed_units|^stat::average_exec_per_sec' \
    "$build/${target}_fuzzer.log" || true
done
exit $status
