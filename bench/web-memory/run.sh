#!/usr/bin/env bash
# The web player's memory over a long play in Debian's Chromium (a benchmark, not a test):
# build the page with scripts/build-web.sh and install the browser tests' playwright-core
# (tests/web/run.sh) first. RETRACE_MEMORY_SECONDS sets the length of the play (default 300).
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f tests/web/node_modules/playwright-core/package.json ] || (cd tests/web && npm ci --no-audit --no-fund)
exec node bench/web-memory/memory.mjs
