#!/usr/bin/env bash
# Builds (release, with benchmarks) and runs every benchmark. Extra arguments
# go to each benchmark (e.g. --benchmark_filter=Format).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
dir="$root/build/bench"
# The areas linked statically, as in the shipped program: the test build's
# shared libraries are slower to call into, and that is not what users run.
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DRV_BUILD_TESTS=ON -DRV_SHARED_AREAS=OFF
for b in "$dir"/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
