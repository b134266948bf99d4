#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it. Usage: fuzz.sh NAME SECONDS
# NAME is one of fuzz/FuzzTargets.cmake: svg, zip, checker, estimator, merge,
# csv, json, bundle, queue, font, styled, template, plotter or snapshot.
# The corpus grows in build/fuzz/corpus/NAME, seeded with the target's seeds
# (fixtures of the tests, fuzz/seeds/NAME and fuzz/findings/NAME); new
# findings land in build/fuzz/findings/NAME. A finding worth keeping goes to
# fuzz/findings/NAME, where the normal test build replays it.
# Run scripts/setup.sh first: it installs clang and its fuzzer runtime.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:?usage: fuzz.sh NAME SECONDS}"
seconds="${2:?usage: fuzz.sh NAME SECONDS}"
dir=build/fuzz
corpus="$dir/corpus/$name"
findings="$dir/findings/$name"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Light optimisation and line tables only: a third faster to build than
# RelWithDebInfo's -O2 -g, and stack traces still name the lines.
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" -DRV_FUZZ=ON >/dev/null
seeds="$dir/fuzz/seeds/$name.txt"
if [ ! -f "$seeds" ]; then
  echo "unknown fuzz target: $name" >&2
  exit 2
fi
mkdir -p "$corpus" "$findings"
# Seeds from different folders may share a name: each is named by its path.
while read -r f; do
  [ -n "$f" ] && cp -n "$f" "$corpus/$(realpath --relative-to=. "$f" | tr / _)"
done <"$seeds"
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-3}" --target "fuzz_$name"
exec "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -artifact_prefix="$findings/" "$corpus"
