#!/usr/bin/env bash
# Installs the Debian packages the suite builds and tests with; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build mold pkg-config clang clang-format git
  libgtest-dev libgmock-dev libbenchmark-dev
  qtbase5-dev qttools5-dev-tools libqt5svg5-dev libqt5opengl5-dev libqwt-qt5-dev
  libopencv-dev libtbb-dev libtinyxml2-dev libsimpleini-dev libzip-dev libspdlog-dev
  iproute2 fonts-dejavu-core fonts-wqy-microhei adwaita-icon-theme python3 xvfb xauth aravis-tools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
