#!/usr/bin/env bash
# Runs the browser tests against the page that scripts/build-web.sh assembled, with
# playwright-core from npm (package-lock.json) and Debian's Chromium (never a download).
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -f node_modules/playwright-core/package.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
exec node --test web.test.mjs converter_bytes.test.mjs
