#!/bin/sh
# The rules stand alone: game/rules/ includes only its own headers and the C++ library's, and its
# objects take no symbol from the rest of the game, from Ravlib or from the platform (no sound,
# no art, no clock, no global of the screens). Arguments: the platform and Ravlib libraries, then
# the game's object files.
set -eu
platform=$1 ravlib=$2
shift 2
cd "$(dirname "$0")/.."
if grep -nE '#include *"' game/rules/*.cpp game/rules/*.h | grep -vE ':#include *"rules/'; then
    echo "game/rules/ includes a header from outside the rules"
    exit 1
fi
rules="" others=""
for o; do
    case "$o" in
        */rules/*) rules="$rules $o" ;;
        *) others="$others $o" ;;
    esac
done
[ -n "$rules" ] || { echo "no object files of the rules given"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
nm --defined-only $rules | awk 'NF == 3 { print $3 }' | sort -u >"$tmp/rules"
nm --undefined-only $rules | awk 'NF == 2 { print $2 }' | sort -u | comm -23 - "$tmp/rules" >"$tmp/needed"
{
    nm --defined-only $others | awk 'NF == 3 && $2 ~ /[TDBRVW]/ { print $3 }'
    nm -D --defined-only "$platform" "$ravlib" 2>/dev/null | awk 'NF == 3 { print $3 }'
    nm --defined-only "$platform" "$ravlib" 2>/dev/null | awk 'NF == 3 && $2 ~ /[TDBR]/ { print $3 }'
} | sort -u >"$tmp/outside"
if comm -12 "$tmp/needed" "$tmp/outside" | c++filt | grep .; then
    echo "the rules above take these from the screens, the library or the platform"
    exit 1
fi
echo "the rules need $(wc -l <"$tmp/needed") symbols, none from the game, Ravlib or the platform"
