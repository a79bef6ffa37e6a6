#!/usr/bin/env bash
# Checks that the browser build writes nothing in /etc: web.sh fetches and builds zlib afresh (its
# build-web/zlib and build-web/apt removed) between two snapshots of /etc (every name with its type
# and mode, every link's target, every readable file's checksum), which must be equal.
# Usage: tests/web/etc_unchanged.sh [WEB_SCRIPT]   (default: ./web.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
web=${1:-./web.sh}
# The packages the build installs are the job's own; they must be there before the first snapshot.
scripts/deps.sh web
snapshot() {
  find /etc -xdev -printf '%y %m %p -> %l\n' | LC_ALL=C sort
  find /etc -xdev -type f -readable -print0 | LC_ALL=C sort -z | xargs -0 sha256sum
}
before=$(mktemp) after=$(mktemp)
trap 'rm -f "$before" "$after"' EXIT
snapshot >"$before"
rm -rf build-web/zlib build-web/apt
"$web" >/dev/null
snapshot >"$after"
if ! diff -u "$before" "$after"; then
  echo "FAIL: $web changed /etc (above)" >&2
  exit 1
fi
echo "ok    $web left /etc unchanged ($(grep -c . "$before") lines of names and checksums)"
