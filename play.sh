#!/usr/bin/env bash
# Builds Glissara and starts it in a window. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGLISSARA_TESTS=OFF -DGLISSARA_BENCH=OFF >/dev/null
cmake --build build -j"${GLISSARA_JOBS:-$(nproc)}"
exec build/Glissara "$@"
