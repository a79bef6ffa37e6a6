#!/usr/bin/env bash
# Records the replay sessions: each sessions/<name>.txt (every session, or the names given) is
# played headless with the virtual clock by a build's program, and what it received is written
# with --record to <name>.rec, the file the replay test plays back.
#   tests/replays/record.sh [--build DIR] [NAME...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../../build"
if [ "${1:-}" = "--build" ]; then
    build="$2"
    shift 2
fi
program="$build/Glissara"
[ -x "$program" ] || { echo "no program at $program (give --build DIR)" >&2; exit 2; }
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for f in "$here"/sessions/*.txt; do names+=("$(basename "$f" .txt)"); done
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in "${names[@]}"; do
    session="$here/sessions/$name.txt"
    exit_after=$(sed -n 's/^# exit-after \([0-9]*\)$/\1/p' "$session")
    rm -rf "$work/game"
    cp -r "$build/gamedata" "$work/game"
    while read -r from to; do cp "$here/$from" "$work/game/$to"; done < <(sed -n 's/^# copy \(.*\) \(.*\)$/\1 \2/p' "$session")
    "$program" --headless --virtual-clock --gamepath "$work/game" --input "$session" \
        --record "$here/$name.rec" --exit-after "${exit_after:-20000}"
    echo "recorded $name.rec ($(grep -vc '^#' "$here/$name.rec") events)"
done
