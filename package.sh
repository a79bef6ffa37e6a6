#!/usr/bin/env bash
# Builds the Debian package build-deb/glissara_<version>_<arch>.deb: a Release build with
# Debian's hardening flags in the package's layout, packed by CPack with the dependencies that
# dpkg-shlibdeps finds in the binaries.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
out=build-deb
cmake -S . -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DGLISSARA_DEBIAN=ON -DGLISSARA_TESTS=OFF -DGLISSARA_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$out/build" -j"${GLISSARA_JOBS:-$(nproc)}"
rm -rf "$out/cpack"
(cd "$out/build" && cpack -B "$PWD/../cpack" >/dev/null)
rm -f "$out"/glissara_*.deb
mv "$out"/cpack/glissara_*.deb "$out"/
ls "$out"/glissara_*.deb
