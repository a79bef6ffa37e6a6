#!/usr/bin/env bash
# Runs the browser build's tests (web_test.mjs) in headless chromium, installing chromium and the
# test's npm packages when missing. Needs the site that ./web.sh builds.
set -euo pipefail
cd "$(dirname "$0")"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
command -v chromium >/dev/null 2>&1 || [ -n "${GLISSARA_CHROMIUM:-}" ] || missing+=(chromium)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
[ -d node_modules/puppeteer-core ] && [ -d node_modules/pngjs ] || npm ci --no-audit --no-fund
node web_test.mjs "$@"
