#!/usr/bin/env bash
# Builds Glissara for the browser into build-web/site/ (the page, glissara.js, .wasm and the
# packaged game folder); `./web.sh --serve [PORT]` then serves that folder on 127.0.0.1, with the
# relay of online play beside it on port 8787 (where the page looks for it).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
out=$root/build-web

if [ "${1:-}" = "--serve" ]; then
  port=${2:-8080}
  [ -f "$out/site/index.html" ] || { echo "no site yet: run ./web.sh first" >&2; exit 1; }
  if [ -x "$out/native/glissara-relay" ]; then
    "$out/native/glissara-relay" --port 8787 --bind 127.0.0.1 &
    relay=$!
    trap 'kill "$relay" 2>/dev/null' EXIT
  fi
  echo "Glissara: http://127.0.0.1:$port/ (online play: ?online=1 hosts, the room's link joins)"
  python3 -m http.server --bind 127.0.0.1 --directory "$out/site" "$port"
  exit
fi

jobs=${GLISSARA_JOBS:-$(nproc)}
scripts/deps.sh web
export NODE_PATH=/usr/share/nodejs

# zlib for the browser, from Debian's own source package, built with emcc. apt reads a private
# configuration under build-web/apt/ (the machine's Debian sources as deb-src, its own lists and
# cache), so that nothing outside the tree is written and no root is needed.
zlib=$out/zlib
if [ ! -f "$zlib/lib/libz.a" ]; then
  if ! ls -d "$zlib"/src/zlib-*/ >/dev/null 2>&1; then
    apt=$out/apt
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
    : >"$apt/sources.list"
    # Every Debian stanza of the machine's sources, as source packages (stanzas that already are
    # deb-src are left out: the converted binary ones name the same places).
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Types:[ \t]*deb-src[ \t]*(\n|$)/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done >"$apt/sources.list.d/debian-src.sources"
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >"$apt/sources.list"
    fi
    cat >"$apt/apt.conf" <<CONF
Dir::Etc::sourcelist "$apt/sources.list";
Dir::Etc::sourceparts "$apt/sources.list.d";
Dir::State::lists "$apt/lists";
Dir::Cache "$apt/cache";
APT::Sandbox::User "$(id -un)";
CONF
    export APT_CONFIG=$apt/apt.conf
    apt-get update -qq
    . /etc/os-release
    mkdir -p "$zlib/src"
    (cd "$zlib/src" && apt-get source -qq "zlib${VERSION_CODENAME:+/$VERSION_CODENAME}")
    unset APT_CONFIG
  fi
  src=$(ls -d "$zlib"/src/zlib-*/ | head -n1)
  mkdir -p "$zlib/obj" "$zlib/lib" "$zlib/include"
  for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -c "$src/$f.c" -o "$zlib/obj/$f.o"
  done
  emar rcs "$zlib/lib/libz.a" "$zlib"/obj/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$zlib/include/"
fi

# The game folder comes from the asset generator, a native tool.
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DGLISSARA_TESTS=OFF -DGLISSARA_BENCH=OFF >/dev/null
cmake --build "$out/native" -j"$jobs" --target gamedata glissara-relay

emcmake cmake -S . -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DGLISSARA_TESTS=OFF -DGLISSARA_BENCH=OFF \
  -DZLIB_LIBRARY="$zlib/lib/libz.a" -DZLIB_INCLUDE_DIR="$zlib/include" -DGLISSARA_WEB_GAMEDIR="$out/native/gamedata" \
  -DGLISSARA_WEB_RELAY="${GLISSARA_WEB_RELAY:-}" >/dev/null
cmake --build "$out/wasm" -j"$jobs"
rm -rf "$out/site"
cp -r "$out/wasm/site" "$out/site"
echo "The site is in $out/site ($(du -sh "$out/site" | cut -f1)); ./web.sh --serve [PORT] serves it."
