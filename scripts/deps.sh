#!/usr/bin/env bash
# Installs the Debian packages that one job needs (play, web, test or package), when any is missing.
# Usage: scripts/deps.sh JOB
set -euo pipefail
# What every job builds: the game (its network service on Boost.Asio, with TLS on OpenSSL) and the
# asset generator.
build=(cmake g++ make pkg-config libsdl2-dev zlib1g-dev libpng-dev libboost-dev libssl-dev)
case "${1:-}" in
  play) packages=("${build[@]}") ;;
  # Emscripten, and dpkg-dev to unpack zlib's source package.
  web) packages=("${build[@]}" emscripten dpkg-dev) ;;
  test) packages=("${build[@]}" libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev clang libclang-rt-14-dev
                  xvfb x11-apps x11-utils time) ;;
  package) packages=("${build[@]}" dpkg-dev fakeroot file help2man lintian appstream desktop-file-utils) ;;
  *) echo "usage: scripts/deps.sh play|web|test|package" >&2; exit 2 ;;
esac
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
