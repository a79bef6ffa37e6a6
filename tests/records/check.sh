#!/bin/sh
# Fails when the game library holds mutable data outside the records listed in game_records.txt,
# or when the tests' per-test reset does not call a listed record's reset.
# Usage: check.sh <objdump> <game library> <game_records.txt> <fresh_state.cpp>
set -eu
objdump=$1 library=$2 records=$3 fresh=$4

# Objects in .data, .bss and the thread-local sections; .data.rel.ro holds constants that only the
# loader writes. The sanitizers' own objects are theirs, and so are the compiler's references to
# the exception-handling runtime (DW.ref.*).
found=$("$objdump" -t "$library" |
    sed -nE 's/^[0-9a-f]+ .{6}O ([^ 	]+)[ 	]+[0-9a-f]+ (.*)$/\1 \2/p' |
    grep -E '^\.(data|bss|tdata|tbss)' | grep -vE '^\.data\.rel\.ro' |
    cut -d' ' -f2- | grep -vE 'asan|ubsan|sancov|DW\.ref\.' | c++filt | sort -u)
[ -n "$found" ] || { echo "no data objects found in $library: the listing is broken"; exit 1; }
listed=$(grep -v '^#' "$records" | cut -d' ' -f2- | sort -u)

status=0
unlisted=$(printf '%s\n' "$found" | grep -vxF "$listed" || true)
if [ -n "$unlisted" ]; then
    echo "mutable state outside the game's records (put it into one, or list its record):"
    printf '  %s\n' "$unlisted"
    status=1
fi
gone=$(printf '%s\n' "$listed" | grep -vxF "$found" || true)
if [ -n "$gone" ]; then
    echo "listed in $records but not in the library:"
    printf '  %s\n' "$gone"
    status=1
fi
for reset in $(grep -v '^#' "$records" | cut -d' ' -f1 | grep -vx -- - | sort -u); do
    if ! grep -qE "^[[:space:]]*$reset\([^;]*\);" "$fresh"; then
        echo "$fresh does not call $reset()"
        status=1
    fi
done
exit $status
