#!/usr/bin/env bash
# Builds the asset generator twice more, with gcc at -O3 (Release) and with clang at -O1 under
# AddressSanitizer and UndefinedBehaviorSanitizer, runs both and build-test's generator (gcc, -O0,
# sanitizers) when that is built, and checks that all write the same game folder and icons, byte
# for byte; fails naming every file that differs. Only the generator's target is built
# (GLISSARA_JOBS jobs, default all processors).
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${GLISSARA_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# build <dir> <C compiler> <C++ compiler> <sanitize ON/OFF> <build type> <flags>
build() {
    cmake -S . -B "$1" -DCMAKE_C_COMPILER="$2" -DCMAKE_CXX_COMPILER="$3" -DGLISSARA_SANITIZE="$4" \
        -DCMAKE_BUILD_TYPE="$5" -DCMAKE_C_FLAGS="$6" -DCMAKE_CXX_FLAGS="$6" \
        -DGLISSARA_TESTS=OFF -DGLISSARA_BENCH=OFF >"$work/$1.log" 2>&1 &&
        cmake --build "$1" --target assetgen -j"$jobs" >>"$work/$1.log" 2>&1 ||
        { cat "$work/$1.log" >&2; echo "assetgen check: building $1 failed" >&2; exit 1; }
}
build build-assetgen-gcc gcc g++ OFF Release ""
build build-assetgen-clang clang clang++ ON None "-O1"

# The generators run side by side, each writing the game folder and the icons into $work/<name>.
names=(gcc-O3 clang-O1-sanitized)
dirs=(build-assetgen-gcc build-assetgen-clang)
if [ -x build-test/tools/assetgen/assetgen ]; then
    names+=(gcc-O0-sanitized)
    dirs+=(build-test)
fi
pids=()
for i in "${!names[@]}"; do
    "${dirs[$i]}/tools/assetgen/assetgen" --out "$work/${names[$i]}" --icons "$work/${names[$i]}/icons" &
    pids+=($!)
done
for i in "${!names[@]}"; do
    wait "${pids[$i]}" || { echo "assetgen check: the ${names[$i]} generator failed" >&2; exit 1; }
done

fail=0
first=${names[0]}
count=$(cd "$work/$first" && find . -type f | wc -l)
[ "$count" -gt 0 ] || { echo "assetgen check: the $first generator wrote no files" >&2; exit 1; }
for other in "${names[@]:1}"; do
    if ! diff -rq "$work/$first" "$work/$other" >"$work/diff-$other"; then
        sed -e "s|$work/||g" "$work/diff-$other" >&2
        echo "assetgen check: the $first and $other generators wrote different files (above)" >&2
        fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "assetgen check: ${names[*]}: the same $count files, byte for byte"
exit "$fail"
