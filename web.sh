#!/usr/bin/env bash
# Builds Glissara for the browser into build-web/site/ (the page, glissara.js, .wasm and the
# packaged game folder); `./web.sh --serve [PORT]` then serves that folder on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
out=$root/build-web

if [ "${1:-}" = "--serve" ]; then
  port=${2:-8080}
  [ -f "$out/site/index.html" ] || { echo "no site yet: run ./web.sh first" >&2; exit 1; }
  echo "Glissara: http://127.0.0.1:$port/"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$out/site" "$port"
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
scripts/deps.sh
if ! dpkg -s emscripten >/dev/null 2>&1; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq emscripten
fi
export NODE_PATH=/usr/share/nodejs

# zlib for the browser, from Debian's own source package, built with emcc.
zlib=$out/zlib
if [ ! -f "$zlib/lib/libz.a" ]; then
  if ! ls -d "$zlib"/src/zlib-*/ >/dev/null 2>&1; then
    if ! apt-get source --print-uris zlib/bookworm >/dev/null 2>&1; then
      # Debian's package sources, beside the binary ones already configured.
      sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $sudo tee /etc/apt/sources.list.d/glissara-deb-src.sources >/dev/null
      $sudo apt-get update -qq
    fi
    dpkg -s dpkg-dev >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq dpkg-dev
    mkdir -p "$zlib/src"
    (cd "$zlib/src" && apt-get source -qq zlib/bookworm)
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
cmake --build "$out/native" -j8 --target gamedata

emcmake cmake -S . -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DGLISSARA_TESTS=OFF -DGLISSARA_BENCH=OFF \
  -DZLIB_LIBRARY="$zlib/lib/libz.a" -DZLIB_INCLUDE_DIR="$zlib/include" -DGLISSARA_WEB_GAMEDIR="$out/native/gamedata" >/dev/null
cmake --build "$out/wasm" -j8
rm -rf "$out/site"
cp -r "$out/wasm/site" "$out/site"
echo "The site is in $out/site ($(du -sh "$out/site" | cut -f1)); ./web.sh --serve [PORT] serves it."
