#!/usr/bin/env bash
# Installs the Debian packages the game builds and tests with. A second run is instant:
# packages are checked with dpkg first and apt-get runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev libbullet-dev libsqlite3-dev libicu-dev
  libcurl4-openssl-dev nlohmann-json3-dev libstb-dev libenet-dev
  libsdl2-dev libglew-dev libimgui-dev libcli11-dev
  libopenal-dev libasound2-dev redis-server libhiredis-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
)

# `make fuzz` passes "fuzz": clang and its libFuzzer runtime.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
