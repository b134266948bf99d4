#!/usr/bin/env bash
# Configures and builds one build folder. Usage: build.sh <folder> <cmake args...>
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir"
