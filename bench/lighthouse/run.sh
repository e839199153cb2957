#!/usr/bin/env bash
# Lighthouse's scores of the assembled page (a benchmark, not a test), mobile and desktop, in
# Debian's Chromium with the flags the page's tests use, the site served as a static host
# would (its .br and .gz files, a year's cache for the files named by content). Build the
# page with scripts/build-web.sh first. Reports (JSON and HTML) go to RETRACE_REPORTS (default
# build-web/lighthouse/).
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -f node_modules/lighthouse/package.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
[ -f ../../tests/web/node_modules/playwright-core/package.json ] || (cd ../../tests/web && npm ci --no-audit --no-fund)
exec node lighthouse.mjs
