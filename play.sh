#!/usr/bin/env bash
# Builds Glissara and starts it in a window. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGLISSARA_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec build/Glissara "$@"
