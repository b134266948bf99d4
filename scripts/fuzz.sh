#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it. Usage: fuzz.sh NAME SECONDS
# NAME: svg, zip, checker, estimator, merge, csv or json. The corpus grows in
# build/fuzz/corpus/NAME, seeded from the tests' fixtures (and, for json, the
# shipped tool, palette and profile files); findings land in
# build/fuzz/findings/NAME.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:?usage: fuzz.sh NAME SECONDS}"
seconds="${2:?usage: fuzz.sh NAME SECONDS}"
dir=build/fuzz
corpus="$dir/corpus/$name"
findings="$dir/findings/$name"
mkdir -p "$corpus" "$findings"
seed_files() { find "$@" -type f 2>/dev/null | while read -r f; do cp -n "$f" "$corpus/" || true; done; }
case "$name" in
  svg) seed_files tests -path '*/data/*' -name '*.svg' ;;
  zip) seed_files tests -path '*/data/*' -name '*.zip' ;;
  checker | estimator) seed_files tests -path '*/data/*' -name '*.gcode' ;;
  csv) seed_files tests -path '*/data/*' -name '*.csv' ;;
  json) seed_files tests resources -name '*.json' ;;
  merge)
    # The merge URLs the tests use, one per seed file.
    n=0
    grep -rhoE 'rivvel://merge[^"]*' tests | sort -u | while read -r url; do
      n=$((n + 1)); printf '%s' "$url" > "$corpus/seed-$n"
    done ;;
  *) echo "unknown fuzz target: $name" >&2; exit 2 ;;
esac
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRV_FUZZ=ON >/dev/null
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-3}" --target "fuzz_$name"
exec "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -artifact_prefix="$findings/" "$corpus"
