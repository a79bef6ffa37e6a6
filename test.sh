#!/usr/bin/env bash
# Builds Glissara with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test (headless,
# in real windows on an X server of its own; the test program also as one process, in order and
# shuffled), runs the online tests and the replays again on a Release build, checks that gcc and
# clang builds of the asset generator write the same bytes, builds the browser version and tests it
# in headless chromium, checks that the browser build changed nothing in /etc, builds and checks the
# Debian package, then fuzzes every loader of outside data for a bounded time. CI runs this.
# `./test.sh --quick`: a plain build (build-quick/, no sanitizers) and its ctest, for a quick loop.
set -euo pipefail
cd "$(dirname "$0")"
jobs=${GLISSARA_JOBS:-$(nproc)}
scripts/deps.sh test
if [ "${1:-}" = "--quick" ]; then
    cmake -S . -B build-quick >/dev/null
    cmake --build build-quick -j"$jobs"
    exec ctest --test-dir build-quick -j"$jobs" --output-on-failure
fi
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DGLISSARA_SANITIZE=ON >/dev/null
cmake --build build-test -j"$jobs"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test -j"$jobs" --output-on-failure
# The test program once more as one process, in its own order and then shuffled with fixed seeds:
# each test sets up what it uses, whatever ran before it. The online matches, played between
# programs of their own and taking minutes, are left to ctest.
echo "glissara_tests as one process"
build-test/tests/glissara_tests --gtest_brief=1 --gtest_filter='-OnlinePlay.*'
for seed in 1 2; do
    echo "glissara_tests as one process, shuffled with --gtest_random_seed=$seed"
    build-test/tests/glissara_tests --gtest_brief=1 --gtest_shuffle --gtest_random_seed="$seed" --gtest_filter='-OnlinePlay.*'
done
# The drawing and display tests, the screenshot regressions, the replays and the real window once
# more on the portable pixel paths: every path must give the same pixels.
GLISSARA_PORTABLE=1 ctest --test-dir build-test -j"$jobs" --output-on-failure \
    -R '^(Display[^.]*|Drawing|Frames|Pictures|PixelPathChoice|WideFormat|Text|Scripts/Regression|Sessions/Replay|ShotRegress|VersusRegress|WindowSession)\.'
# The Release program, the build players get: the online matches, the relay and the replays once
# more on its optimised code, whose timing between programs differs most from the sanitized one's.
# Only what those tests use is built.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DGLISSARA_BENCH=OFF >/dev/null
cmake --build build-release -j"$jobs" --target glissara_tests relay_tests glissara-sim
ctest --test-dir build-release -j"$jobs" --output-on-failure -R '^(Online[A-Za-z]*|Relay[A-Za-z]*|Sessions/Replay)\.'
# The asset generator built with gcc and with clang at other optimisation levels, sanitized and not:
# every build must write the same game folder, byte for byte.
tests/assetgen/check.sh
# The browser version, built and played in headless chromium.
./web.sh
tests/web/run.sh
tests/web/etc_unchanged.sh
# The Debian package, built from clean sources and checked unpacked.
./package.sh
tests/package/check.sh
# Every loader of outside data, fuzzed for a bounded time (seconds per target).
tests/fuzz/run.sh "${GLISSARA_FUZZ_SECONDS:-20}"
