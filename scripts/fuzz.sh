#!/usr/bin/env bash
# Builds libFuzzer targets with clang and runs them. Usage:
#   fuzz.sh NAME SECONDS   one target of fuzz/FuzzTargets.cmake (svg, zip,
#                          checker, …), fuzzed for SECONDS from a corpus that
#                          grows in build/fuzz/corpus/NAME
#   fuzz.sh all SECONDS    every target, as the test command runs them: each
#                          replays its seeds and findings and is then fuzzed
#                          for SECONDS from a fresh copy of them, as many at
#                          once as there are cores; fails when any target fails
#                          to build or finds a fault
# A target's seeds are fixtures of the tests, fuzz/seeds/NAME and
# fuzz/findings/NAME. New findings land in build/fuzz/findings/NAME; one worth
# keeping goes to fuzz/findings/NAME, where the normal test build replays it.
# Run scripts/setup.sh first: it installs clang and its fuzzer runtime.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:?usage: fuzz.sh NAME|all SECONDS}"
seconds="${2:?usage: fuzz.sh NAME|all SECONDS}"
dir=build/fuzz
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Targets that make a QGuiApplication need no display.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Light optimisation and line tables only: a third faster to build than
# RelWithDebInfo's -O2 -g, and stack traces still name the lines.
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" -DRV_FUZZ=ON >/dev/null

# The files of a target's seed list, each named by its path (names repeat
# across folders), copied into a corpus folder.
seedCorpus() {
  local target="$1" corpus="$2" f
  mkdir -p "$corpus"
  while read -r f; do
    [ -n "$f" ] || continue
    cp -n "$f" "$corpus/$(realpath --relative-to=. "$f" | tr / _)" ||
      { echo "fuzz: $target: seed $f can't be copied" >&2; return 1; }
  done <"$dir/fuzz/seeds/$target.txt"
}

# Every seed and finding once, then SECONDS of fuzzing from them, output in
# build/fuzz/logs/NAME.log. A crash, a leak, an input slower than 60 s or
# beyond 2 GB fails it.
checkTarget() {
  local target="$1" corpus log start replayed status=0
  corpus="$(mktemp -d)"
  log="$dir/logs/$target.log"
  mkdir -p "$dir/findings/$target" "$dir/logs"
  seedCorpus "$target" "$corpus" || { rm -rf "$corpus"; return 1; }
  start=$(date +%s)
  "$dir/fuzz/fuzz_$target" -runs=0 -timeout=60 -artifact_prefix="$dir/findings/$target/" \
    "$corpus" >"$log" 2>&1 || status=$?
  replayed=$(($(date +%s) - start))
  # The fuzzing run replays the corpus again before it mutates: its time counts.
  if [ "$status" -eq 0 ]; then
    "$dir/fuzz/fuzz_$target" -max_total_time=$((seconds + replayed)) -timeout=60 \
      -artifact_prefix="$dir/findings/$target/" "$corpus" >>"$log" 2>&1 || status=$?
  fi
  rm -rf "$corpus"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $target FAILED (exit $status); its log, $log, ends:" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
  echo "fuzz: $target passed ($(grep -o 'DONE.*exec/s: [0-9]*' "$log" | grep -o 'exec/s: [0-9]*' | tail -1))"
}

if [ "$name" = all ]; then
  targets=()
  for list in "$dir"/fuzz/seeds/*.txt; do
    targets+=("$(basename "$list" .txt)")
  done
  cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
  export -f checkTarget seedCorpus
  export dir seconds
  printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'checkTarget {}'
  exit
fi

if [ ! -f "$dir/fuzz/seeds/$name.txt" ]; then
  echo "unknown fuzz target: $name" >&2
  exit 2
fi
corpus="$dir/corpus/$name"
findings="$dir/findings/$name"
mkdir -p "$findings"
seedCorpus "$name" "$corpus"
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-3}" --target "fuzz_$name"
exec "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -artifact_prefix="$findings/" "$corpus"
