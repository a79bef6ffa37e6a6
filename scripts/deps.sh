#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
set -euo pipefail
# Extra package names on the command line are installed too (package.sh's packaging tools).
packages=("$@" cmake g++ make pkg-config libsdl2-dev zlib1g-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libboost-dev clang libclang-rt-14-dev xvfb x11-apps x11-utils time)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
