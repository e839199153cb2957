#!/usr/bin/env bash
# Runs the page's tests: the unit tests of its pure modules (unit/, Node alone), then the
# browser tests (browser/, one file per concern) against the page that scripts/build-web.sh
# assembled, with playwright-core from npm (package-lock.json) and Debian's Chromium (never a
# download). The files run one at a time, as the timing of the browser tests wants a machine
# that runs nothing else of theirs.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -f node_modules/playwright-core/package.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
exec node --test --test-concurrency=1 unit/*.test.mjs browser/*.test.mjs converter_bytes.test.mjs
