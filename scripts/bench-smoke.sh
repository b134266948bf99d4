#!/usr/bin/env bash
# Runs a benchmark executable once on the first case of each of its
# families (the smallest, as cases are listed), one iteration each, so that
# a benchmark that no longer runs fails the tests: a crash, an exit status
# other than 0 or a case that reports an error.
# Usage: bench-smoke.sh <benchmark executable> [filter]
# The filter, a regular expression over case names as --benchmark_filter
# takes it, narrows the cases first, for benchmarks whose first case is heavy.
set -euo pipefail
bench="$1"
filter="${2:-.}"
# In a network of its own where one can be had: some benchmarks serve on
# fixed loopback addresses, which other test runs may hold.
if [ -z "${RV_BENCH_SMOKE_NETNS:-}" ] && unshare --net true 2>/dev/null; then
  RV_BENCH_SMOKE_NETNS=1 exec unshare --net "$0" "$@"
fi
if [ -n "${RV_BENCH_SMOKE_NETNS:-}" ]; then
  ip link set lo up
fi
cases=$("$bench" --benchmark_list_tests --benchmark_filter="$filter")
first=$(awk -F/ '!seen[$1]++' <<<"$cases")
if [ -z "$first" ]; then
  echo "bench-smoke: no case of $bench matches '$filter'" >&2
  exit 1
fi
# Each case by its whole name, regular expression characters escaped.
only=$(sed -e 's/[][\.*^$+?(){}|]/\\&/g' -e 's/.*/^&$/' <<<"$first" | paste -sd '|')
status=0
out=$("$bench" --benchmark_filter="$only" --benchmark_min_time=0 --benchmark_color=false 2>&1) || status=$?
echo "$out"
if [ "$status" -ne 0 ]; then
  echo "bench-smoke: $bench exited with status $status" >&2
  exit 1
fi
if grep -q "ERROR OCCURRED" <<<"$out"; then
  echo "bench-smoke: a case of $bench reported an error" >&2
  exit 1
fi
