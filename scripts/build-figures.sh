#!/usr/bin/env bash
# Measures cold builds: clones the project at a revision (HEAD unless given)
# into a temporary folder and, with ccache disabled, builds the test build
# (as scripts/test.sh configures it) and the release application (as
# scripts/run.sh does). Prints, for each, the CPU time (user + sys), the wall
# time, the number of build steps and the build folder's size.
# Usage: build-figures.sh [revision]   (RV_JOBS=<n> limits parallel jobs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
revision="${1:-HEAD}"
"$root/scripts/setup.sh"

work="$(mktemp -d /tmp/rv-build-figures.XXXXXX)"
trap 'rm -rf "$work"' EXIT
git -C "$root" rev-parse --verify --quiet "$revision^{commit}" >/dev/null ||
  { echo "build-figures: no such revision: $revision" >&2; exit 1; }
git clone --quiet --no-checkout "$root" "$work/src"
git -C "$work/src" checkout --quiet --detach "$(git -C "$root" rev-parse "$revision^{commit}")"
# Files setup.sh unpacks are not in the repository; share them with the clone.
fonts=libs/quillon-engine/resources/svg_fonts
cp -n "$root/$fonts"/EMS*.svg "$root/$fonts/OFL.txt" "$work/src/$fonts/" 2>/dev/null || true

export CCACHE_DISABLE=1
jobs="${RV_JOBS:-$(nproc)}"

# measure <label> <folder> <cmake args...>: configures and builds, then prints
# one line of figures. Configuring is part of what is timed.
measure() {
  local label="$1" dir="$work/src/$2"; shift 2
  local log="$work/$label.log" times="$work/$label.times"
  TIMEFORMAT='%R %U %S'
  { time (cmake -S "$work/src" -B "$dir" -G Ninja "$@" >"$log" 2>&1 &&
          cmake --build "$dir" -j "$jobs" >>"$log" 2>&1); } 2>"$times" ||
    { tail -n 30 "$log" >&2; echo "build-figures: the $label build failed" >&2; exit 1; }
  read -r wall user sys <"$times"
  local steps size
  steps="$(grep -oE '^\[[0-9]+/[0-9]+\]' "$log" | tail -n 1 | sed -E 's/^\[[0-9]+\/([0-9]+)\]$/\1/')"
  size="$(du -sm "$dir" | cut -f1)"
  printf '%-8s cpu %7.0f s (user %.0f + sys %.0f)   wall %6.0f s   steps %5s   folder %6s MB\n' \
    "$label" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$user" "$sys" "$wall" "${steps:-?}" "$size"
  # Where the time went: the steps' own durations summed by kind (under a
  # parallel build these add up to more than the wall time).
  awk -F '\t' 'NR > 1 {
      t = $4; d = ($2 - $1) / 1000
      if (t ~ /\.gch$/) k = "precompiled headers"
      else if (t ~ /qmlcache|\.qmlc|qmltyperegistration|_qml\.cpp/) k = "QML cache"
      else if (t ~ /_autogen|mocs_compilation/) k = "moc"
      else if (t ~ /\.o$/) { split(t, p, "/"); k = "compile " p[1] }
      else if (t ~ /\.(so|a)[.0-9]*$/ || t !~ /\./) k = "link"
      else k = "other"
      sum[k] += d
    } END { for (k in sum) printf "%16.0f s  %s\n", sum[k], k }' "$dir/.ninja_log" | sort -rn
}

echo "build-figures: revision $(git -C "$work/src" rev-parse --short HEAD), $jobs jobs, $(nproc) cores"
measure tests build/tests -DCMAKE_BUILD_TYPE=Debug -DRV_BUILD_TESTS=ON -DRV_SANITIZE=OFF \
  -DRV_TEMPLATE_EDITOR=ON
rm -rf "$work/src/build/tests"
measure release build/release -DCMAKE_BUILD_TYPE=Release -DRV_BUILD_TESTS=OFF \
  -DRV_TEMPLATE_EDITOR=OFF
