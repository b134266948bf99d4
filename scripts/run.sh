#!/usr/bin/env bash
# Installs what is missing, builds the release application and starts it,
# opening the files given as arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DRV_BUILD_TESTS=OFF \
  -DRV_TEMPLATE_EDITOR=OFF
app="$root/build/release/bin/RivvelVantor"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$app" "$@"
fi
exec "$app" "$@"
