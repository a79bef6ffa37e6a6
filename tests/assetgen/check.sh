#!/usr/bin/env bash
# Builds the asset generator twice more, with gcc at -O3 (Release) and with clang at -O1 with
# AddressSanitizer and UndefinedBehaviorSanitizer, and checks that both write the same game folder and icons byte
# for byte, and the same as build-test's generator (gcc, -O0, sanitizers) when that is built.
# Fails naming every file that differs. Only the generator's target is built (GLISSARA_JOBS jobs,
# default all processors).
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

# generate <name> <build dir>: the game folder and the icons into $work/<name>.
generate() {
    "$2/tools/assetgen/assetgen" --out "$work/$1" --icons "$work/$1/icons" ||
        { echo "assetgen check: the $1 generator failed" >&2; exit 1; }
}
generate gcc build-assetgen-gcc
generate clang build-assetgen-clang
others=(clang)
if [ -x build-test/tools/assetgen/assetgen ]; then
    generate gcc-O0-sanitized build-test
    others+=(gcc-O0-sanitized)
fi

fail=0
count=$(cd "$work/gcc" && find . -type f | wc -l)
[ "$count" -gt 0 ] || { echo "assetgen check: the gcc generator wrote no files" >&2; exit 1; }
for other in "${others[@]}"; do
    if ! diff -rq "$work/gcc" "$work/$other" >"$work/diff-$other"; then
        sed -e "s|$work/||g" "$work/diff-$other" >&2
        echo "assetgen check: the gcc and $other generators wrote different files (above)" >&2
        fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "assetgen check: gcc -O3, ${others[*]}: the same $count files, byte for byte"
exit "$fail"
