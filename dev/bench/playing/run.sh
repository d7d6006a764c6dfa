#!/usr/bin/env bash
# What the window costs while music plays (see bench.mjs for the states and
# the settings). Builds the UI and the app as the start command does, unless
# FENWA_BINARY names one. The harness brings its own display and session bus.
set -euo pipefail
cd "$(dirname "$0")/../../.."
if [[ -z ${FENWA_BINARY:-} ]]; then
  (cd ui && npm ci --no-audit --no-fund >/dev/null && npm run build >/dev/null)
  # -O2 (RelWithDebInfo), no sanitizers: the build the start command makes.
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWA_TESTS=OFF >/dev/null
  cmake --build build -j2 --target fenwa >/dev/null
fi
exec node dev/bench/playing/bench.mjs "$@"
