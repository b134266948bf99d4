#!/usr/bin/env bash
# Installs every Debian package the project needs (only what is missing) and
# generates the comma locale used by the number-formatting tests.
# This is the one place where the project's packages are listed.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake g++ ninja-build ccache pkg-config
  # Qt 6
  qt6-base-dev qt6-declarative-dev qt6-quick3d-dev qt6-shadertools-dev
  qt6-websockets-dev qt6-serialport-dev qt6-svg-dev
  # QML modules loaded at run time (Debian's qml6-module-* don't depend on each other)
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  qml6-module-qtquick-shapes qml6-module-qttest qml6-module-qtcore
  # libraries
  libopencv-dev libcurl4-openssl-dev libpugixml-dev libtomlplusplus-dev
  libnanoflann-dev libpolyclipping-dev libzip-dev zipcmp zipmerge ziptool
  libavahi-compat-libdnssd-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils libgl1-mesa-dri socat lrzsz locales
  # fonts and font sources
  fonts-open-sans hershey-fonts-data
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Number formatting is tested under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating de_DE.UTF-8"
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
