#!/usr/bin/env bash
# Builds Glissara with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test headless,
# then fuzzes every loader of outside data for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DGLISSARA_SANITIZE=ON >/dev/null
cmake --build build-test -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test -j"$(nproc)" --output-on-failure
# The drawing and display tests, the screenshot regressions, the replays and the real window once
# more on the portable pixel paths: every path must give the same pixels.
GLISSARA_PORTABLE=1 ctest --test-dir build-test -j"$(nproc)" --output-on-failure \
    -R '^(Display[^.]*|Drawing|Frames|Pictures|PixelPathChoice|WideFormat|Text|Scripts/Regression|Sessions/Replay|ShotRegress|VersusRegress|WindowSession)\.'
# Every loader of outside data, fuzzed for a bounded time (seconds per target).
tests/fuzz/run.sh "${GLISSARA_FUZZ_SECONDS:-30}"
# The browser build in headless chromium, when ./web.sh has built it.
if [ -f build-web/site/glissara.js ]; then
  tests/web/run.sh
fi
