#!/usr/bin/env bash
# Installs what is missing, builds everything with tests and runs every test
# under Xvfb (each benchmark among them, once on its smallest cases), then
# the fuzz targets briefly. Extra arguments go to ctest
# (e.g. -R Settings), and then the fuzz targets are left out.
# RV_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# with the third-party leak suppressions of tests/lsan.supp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
dir="$root/build/tests"
sanitize=OFF
if [ "${RV_SANITIZE:-0}" = "1" ]; then
  dir="$root/build/tests-asan"; sanitize=ON
  # Leaks inside third-party libraries are suppressed; ours fail the test.
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # Allocation stacks unwound without frame pointers, which Qt is built
  # without: the suppressions name the Qt function that kept the memory, up
  # to eight frames deep. Deeper stacks make the window tests too slow.
  export ASAN_OPTIONS="fast_unwind_on_malloc=0:malloc_context_size=8${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Debug -DRV_BUILD_TESTS=ON -DRV_SANITIZE=$sanitize \
  -DRV_TEMPLATE_EDITOR=ON
cd "$dir"
# The GL driver of the window tests is unloaded before the leak check, and
# what its globals still held would count as leaked: keep it loaded.
dri=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
if [ "$sanitize" = ON ] && [ -e "$dri" ]; then
  # Its shader compiler's unwind tables would deadlock the slow unwinding
  # above (tests/support/NoJitUnwindFrames.cpp).
  export LD_PRELOAD="$dir/tests/support/librv_no_jit_unwind_frames.so:$dri${LD_PRELOAD:+:$LD_PRELOAD}"
  export ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
# No server reset when the last client leaves: a test connecting while the
# server resets is refused and aborts.
status=0
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
  ctest --output-on-failure -j "$(nproc)" "$@" || status=$?
# The whole suite also builds the fuzz targets with clang and fuzzes each
# for a few seconds beyond its seeds and findings (scripts/fuzz.sh); a
# subset of the tests (extra arguments) leaves them out.
# The sanitizer settings above are for the test build's programs, not these.
if [ $# -eq 0 ]; then
  env -u LD_PRELOAD -u ASAN_OPTIONS -u LSAN_OPTIONS "$root/scripts/fuzz.sh" all 20 || status=1
fi
exit "$status"
