#!/usr/bin/env bash
# Builds the fuzz targets (picture, palette and sound loaders, input scripts, the game's settings, level, high-score, saved-match and
# lessons files, match logs, the relay's messages and room files, what a device reads from the relay) with clang and runs each for a bounded time (default 30 s, or the first argument) from seed corpora of
# valid files, side by side; fails on any crash.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-30}"
build=build-fuzz
CC=clang CXX=clang++ cmake -S tests/fuzz -B "$build" >/dev/null
parallel=${GLISSARA_JOBS:-$(nproc)}
cmake --build "$build" -j"$parallel"
"$build/make_seeds" "$build/seeds"
# The loaders run on the platform's core alone: no target may load a window system.
for target in "$build"/fuzz_*; do
    if ldd "$target" | grep -qi sdl; then
        echo "$target links SDL" >&2
        exit 1
    fi
done
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
kinds="mif mff msf mpf mwf script settings level_setting high_scores saved_match lessons match_log relay_messages room_store online_messages"
# The targets run side by side, each for the whole time on a processor of its own, as many at once
# as GLISSARA_JOBS (all the processors) allows. Message boxes print on standard error;
# -close_fd_mask=2 keeps a run quiet, so a failing input is run once more in the open to show its
# report.
for kind in $kinds; do
    mkdir -p "$build/corpus/$kind"
    rm -f "$build/$kind.status"
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    (
        status=0
        "$build/fuzz_$kind" -max_total_time="$seconds" -max_len=65536 -close_fd_mask=2 \
            -artifact_prefix="$build/$kind-" "$build/corpus/$kind" "$build/seeds/$kind" >"$build/$kind.log" 2>&1 ||
            status=$?
        echo "$status" >"$build/$kind.status"
    ) &
done
wait
failed=0
for kind in $kinds; do
    [ "$(cat "$build/$kind.status" 2>/dev/null)" = 0 ] && continue
    tail -n 30 "$build/$kind.log" >&2 || true
    crash=$(ls -t "$build/$kind-"* 2>/dev/null | head -1 || true)
    [ -n "$crash" ] && "$build/fuzz_$kind" "$crash" || true
    echo "fuzz_$kind failed${crash:+ on $crash}" >&2
    failed=1
done
exit "$failed"
