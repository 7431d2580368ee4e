#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing, fuzzing and running Orvalo need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git dpkg-dev librsvg2-bin desktop-file-utils libxml2-utils
  libicu-dev libcairo2-dev libpango1.0-dev librsvg2-dev libx11-dev libxext-dev libxrandr-dev libatk1.0-dev libatk-bridge2.0-0
  libpugixml-dev libyaml-cpp-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-inter fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji xvfb xauth xdotool
  dbus at-spi2-core python3-pyatspi
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
