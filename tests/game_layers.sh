#!/bin/sh
# The folders of game/ are layers: no folder reaches itself through the #include lines of its
# files. An arrow A -> B is one or more files of game/A including a header of game/B; it is in a
# circle when B reaches A again. The arrows still in a circle are listed below, one "A B" a line:
# the test fails on an arrow in a circle that is not listed (naming the circle) and on a listed
# arrow that is no longer in one, so the list only shrinks. With no argument it checks the tree
# it sits in; "graph" prints every arrow with the number of files that make it.
set -eu
cd "$(dirname "$0")/.."

# Arrows still in a circle, to be cut.
allowed='
'

# "A B file" for every include of a header of another folder of game/.
includes() {
    find game -name '*.cpp' -o -name '*.h' | sort | while read -r f; do
        from=${f#game/}
        from=${from%%/*}
        sed -nE 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z0-9_]+)/.*|\1|p' "$f" | sort -u |
            while read -r to; do
                if [ "$to" != "$from" ] && [ -d "game/$to" ]; then
                    echo "$from $to $f"
                fi
            done
    done
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
includes >"$tmp/includes"
[ -s "$tmp/includes" ] || { echo "no includes between game/'s folders found: the scan is broken"; exit 1; }
awk '{ n[$1 " " $2]++ } END { for (a in n) print a, n[a] }' "$tmp/includes" | sort >"$tmp/arrows"

if [ "${1:-}" = graph ]; then
    awk '{ printf "%s -> %s (%d files)\n", $1, $2, $3 }' "$tmp/arrows"
    exit 0
fi

# For each arrow A -> B: the shortest way from B back to A, when there is one.
awk '
    { out[$1] = out[$1] " " $2; arrow[++count] = $1 " " $2 }
    function back(from, to,    queue, head, tail, seen, prev, node, i, n, next_, path) {
        head = 1; tail = 1; queue[1] = from; seen[from] = 1
        while (head <= tail) {
            node = queue[head++]
            if (node == to) {
                path = to
                while (node != from) { node = prev[node]; path = node " -> " path }
                return path
            }
            n = split(out[node], next_, " ")
            for (i = 1; i <= n; i++)
                if (!(next_[i] in seen)) { seen[next_[i]] = 1; prev[next_[i]] = node; queue[++tail] = next_[i] }
        }
        return ""
    }
    END {
        for (i = 1; i <= count; i++) {
            split(arrow[i], ab, " ")
            path = back(ab[2], ab[1])
            if (path != "") print ab[1], ab[2], ab[1] " -> " path
        }
    }
' "$tmp/arrows" | sort >"$tmp/circled"

printf '%s\n' "$allowed" | sed '/^[[:space:]]*$/d' | sort >"$tmp/allowed"
status=0
while read -r a b circle; do
    if ! grep -qxF "$a $b" "$tmp/allowed"; then
        echo "game/$a includes game/$b, closing the circle $circle:"
        awk -v a="$a" -v b="$b" '$1 == a && $2 == b { print "  " $3 }' "$tmp/includes"
        status=1
    fi
done <"$tmp/circled"
cut -d' ' -f1,2 "$tmp/circled" >"$tmp/circled_arrows"
while read -r a b; do
    if ! grep -qxF "$a $b" "$tmp/circled_arrows"; then
        echo "listed, but game/$a -> game/$b is in no circle any more: take it off the list"
        status=1
    fi
done <"$tmp/allowed"
[ "$status" = 0 ] || exit 1
echo "$(wc -l <"$tmp/arrows") arrows between game/'s folders, $(wc -l <"$tmp/circled") of them in a circle (listed)"
