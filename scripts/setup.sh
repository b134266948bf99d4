#!/usr/bin/env bash
# Installs every Debian package the project needs (only what is missing) and
# generates the comma locale used by the number-formatting tests.
# This is the one place where the project's packages are listed.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake g++ ninja-build ccache pkg-config
  # a linker many times faster than ld on the test programs
  mold
  # the fuzz build (scripts/fuzz.sh): clang and its libFuzzer and sanitizer runtimes
  clang libclang-rt-dev
  # Qt 6
  qt6-base-dev qt6-declarative-dev qt6-quick3d-dev qt6-shadertools-dev
  qt6-websockets-dev qt6-serialport-dev qt6-svg-dev
  # the SVG image plugin that shows the image tool's drawing
  libqt6svg6
  # QML modules loaded at run time (Debian's qml6-module-* don't depend on each other)
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  qml6-module-qtquick-shapes qml6-module-qttest qml6-module-qtcore
  # the preview's 3D egg view
  qml6-module-quick3d
  # libraries; OpenCV's CMake config comes only with libopencv-dev, which
  # brings every module's headers though Tracewright links core and imgproc
  libopencv-dev libcurl4-openssl-dev libpugixml-dev libtomlplusplus-dev
  libnanoflann-dev libpolyclipping-dev libzip-dev zipcmp zipmerge ziptool
  zlib1g-dev
  libavahi-compat-libdnssd-dev
  # network discovery tests: a private namespace with its own mDNS daemon
  avahi-daemon avahi-utils dbus iproute2
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the image-mode benchmarks' photo (data/astronaut.png)
  python3-skimage
  # the trace benchmark's yardstick
  potrace
  # independent checks of the project bundles (Info-ZIP)
  zip unzip
  xvfb xauth x11-utils x11-apps xdotool libgl1-mesa-dri socat lrzsz locales curl poppler-utils
  # a window manager on the test's X server, as the user's desktop has one
  openbox
  # the start-up benchmark's yardstick: a bare window shown by Qt's qml tool
  qml-qt6
  # fonts and font sources
  fonts-open-sans hershey-fonts-data
  # the image tool's symbols ("↻", "⚠", "×")
  fonts-dejavu-core
)

# One query for the whole list: a query per package takes seconds on a busy machine.
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' || true)"
missing=()
for p in "${PACKAGES[@]}"; do
  if ! grep -qxF "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Every apt call takes one lock, so runs on a shared machine wait for each other.
apt_locked() {
  $SUDO flock /tmp/rv-apt.lock "$@"
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_locked apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive apt_locked apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

# Number formatting is tested under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating de_DE.UTF-8"
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

# The EMS single-stroke SVG fonts come from Debian's inkscape package archive:
# only its extensions' svg_fonts folder's EMS fonts and their licence are
# unpacked, Inkscape itself is never installed. The Hershey files of that
# folder are left out; ours are converted from hershey-fonts-data.
ems_dir="$(cd "$(dirname "$0")/.." && pwd)/libs/quillon-engine/resources/svg_fonts"
if [ ! -f "$ems_dir/EMSAllure.svg" ] || [ ! -f "$ems_dir/OFL.txt" ]; then
  echo "setup: unpacking the EMS fonts from the inkscape package archive"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  # Package lists may have been cleaned away after the last install.
  if ! (cd "$work" && apt_locked apt-get -o DPkg::Lock::Timeout=900 download -qq inkscape); then
    apt_locked apt-get -o DPkg::Lock::Timeout=900 update -qq
    (cd "$work" && apt_locked apt-get -o DPkg::Lock::Timeout=900 download -qq inkscape)
  fi
  dpkg -x "$work"/inkscape_*.deb "$work/unpacked"
  src="$work/unpacked/usr/share/inkscape/extensions/svg_fonts"
  mkdir -p "$ems_dir"
  cp "$src"/EMS*.svg "$src/OFL.txt" "$ems_dir/"
fi
