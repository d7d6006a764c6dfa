#!/usr/bin/env bash
# What the window costs while music plays (see bench.mjs for the states and
# the settings; --backend chromium for the Qt WebEngine window). With
# --compare, both backends side by side (compare.mjs). Builds the UI and the
# apps as the start command does, unless FENWA_BINARY names one. The harness
# brings its own display and session bus.
set -euo pipefail
cd "$(dirname "$0")/../../.."
if [[ -z ${FENWA_BINARY:-} ]]; then
  (cd ui && npm ci --no-audit --no-fund >/dev/null && npm run build >/dev/null)
  # -O2 (RelWithDebInfo), no sanitizers: the build the start command makes.
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWA_TESTS=OFF >/dev/null
  cmake --build build -j2 --target fenwa fenwa-chromium fenwa-token-service >/dev/null
fi
# The floor: each engine's bare window (dev/bench/shell), built beside the apps.
cc -O2 -o build/bare_window dev/bench/shell/bare_window.c $(pkg-config --cflags --libs webkit2gtk-4.1)
c++ -std=c++20 -O2 -fPIC -o build/bare_window_qt dev/bench/shell/bare_window_qt.cpp $(pkg-config --cflags --libs Qt6WebEngineWidgets Qt6Widgets)
if [[ ${1:-} == --compare ]]; then
  exec node --experimental-websocket dev/bench/playing/compare.mjs
fi
exec node --experimental-websocket dev/bench/playing/bench.mjs "$@"
