#!/usr/bin/env bash
# Builds Glissara with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test (headless,
# in real windows on an X server of its own; the test program also as one process, in order and
# shuffled), checks that gcc and clang builds of the asset generator write the same bytes, builds the
# browser version and tests it in headless chromium, builds and checks the Debian package, then fuzzes
# every loader of outside data for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DGLISSARA_SANITIZE=ON >/dev/null
cmake --build build-test -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test -j"$(nproc)" --output-on-failure
# The test program once more as one process, in its own order and then shuffled with fixed seeds:
# each test sets up what it uses, whatever ran before it.
echo "glissara_tests as one process"
build-test/tests/glissara_tests --gtest_brief=1
for seed in 1 2; do
    echo "glissara_tests as one process, shuffled with --gtest_random_seed=$seed"
    build-test/tests/glissara_tests --gtest_brief=1 --gtest_shuffle --gtest_random_seed="$seed"
done
# The drawing and display tests, the screenshot regressions, the replays and the real window once
# more on the portable pixel paths: every path must give the same pixels.
GLISSARA_PORTABLE=1 ctest --test-dir build-test -j"$(nproc)" --output-on-failure \
    -R '^(Display[^.]*|Drawing|Frames|Pictures|PixelPathChoice|WideFormat|Text|Scripts/Regression|Sessions/Replay|ShotRegress|VersusRegress|WindowSession)\.'
# The asset generator built with gcc and with clang at other optimisation levels, sanitized and not:
# every build must write the same game folder, byte for byte.
tests/assetgen/check.sh
# The browser version, built and played in headless chromium.
./web.sh
tests/web/run.sh
# The Debian package, built from clean sources and checked unpacked.
./package.sh
tests/package/check.sh
# Every loader of outside data, fuzzed for a bounded time (seconds per target).
tests/fuzz/run.sh "${GLISSARA_FUZZ_SECONDS:-30}"
