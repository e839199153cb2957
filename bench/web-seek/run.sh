#!/usr/bin/env bash
# The web player's seek times in Debian's Chromium (a benchmark, not a test): build the page
# with scripts/build-web.sh and install the browser tests' playwright-core (tests/web/run.sh)
# first.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f tests/web/node_modules/playwright-core/package.json ] || (cd tests/web && npm ci --no-audit --no-fund)
exec node bench/web-seek/seek.mjs
