#!/usr/bin/env bash
# Installs what the build needs (only what is missing), then configures and builds.
# Sourced by run.sh and test.sh; BUILD_DIR names the build folder.
set -euo pipefail

VXM_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libmagick++-dev
  libvips-dev libvips-tools libjpeg-dev zlib1g-dev libtiff-dev libcurl4-openssl-dev libx11-dev libavc1394-dev
  libraw1394-dev googletest libgtest-dev libbenchmark-dev python3-pyftpdlib socat imagemagick
  fonts-dejavu-core fonts-urw-base35 xvfb xauth xdotool x11-utils openbox metacity desktop-file-utils
  appstream man-db)

vxm_install_packages() {
  local missing=()
  for p in "${VXM_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Builds the targets named (everything without one). Under CI a compiler warning in the
# project's own code fails the build, and what CI never uses is not made: the benchmarks, and
# the debugger's information, nearly a third of the compiler's time on the program's code.
vxm_build() {
  local src
  src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  BUILD_DIR="${BUILD_DIR:-$src/build}"
  local ci=()
  [ -z "${CI:-}" ] || ci=(-DVXM_WARNINGS_AS_ERRORS=ON -DVXM_BENCHMARKS=OFF
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
  cmake -S "$src" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ci[@]}" >/dev/null
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" "${targets[@]}"
}
