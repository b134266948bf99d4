#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it. Usage: fuzz.sh NAME SECONDS
# NAME: svg or zip. The corpus grows in build/fuzz/corpus/NAME, seeded from
# the tests' fixtures; findings land in build/fuzz/findings/NAME.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:?usage: fuzz.sh NAME SECONDS}"
seconds="${2:?usage: fuzz.sh NAME SECONDS}"
case "$name" in
  svg) seeds=(tests/*/data/*.svg) ;;
  zip) seeds=(tests/*/data/*.zip) ;;
  *) echo "unknown fuzz target: $name" >&2; exit 2 ;;
esac
dir=build/fuzz
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRV_FUZZ=ON >/dev/null
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-3}" --target "fuzz_$name"
corpus="$dir/corpus/$name"
findings="$dir/findings/$name"
mkdir -p "$corpus" "$findings"
cp -n "${seeds[@]}" "$corpus"/ 2>/dev/null || true
exec "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -artifact_prefix="$findings/" "$corpus"
