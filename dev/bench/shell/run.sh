#!/usr/bin/env bash
# Start time and memory of Fenwa's window against a bare window of the same
# web engine loading the same page, and the bridge's round trip. Prints
# figures. --chromium: the Qt WebEngine backend against a bare Qt WebEngine
# window; else the WebKitGTK backend against a bare WebKitGTK window.
set -euo pipefail
cd "$(dirname "$0")/../../.."
# The build the start command makes (-O2; GCC 12 at -O3 reports false -Wrestrict warnings).
out=build-bench-shell
page="$PWD/dev/bench/shell/page"
if [[ ${1:-} == --chromium ]]; then
  cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWA_SHELL=ON -DFENWA_TESTS=OFF -DFENWA_UI_DIR="$page" >/dev/null
  cmake --build "$out" -j2 --target fenwa-chromium >/dev/null
  c++ -std=c++20 -O2 -fPIC -o "$out/bare_window_qt" dev/bench/shell/bare_window_qt.cpp $(pkg-config --cflags --libs Qt6WebEngineWidgets Qt6Widgets)
  exec dbus-run-session -- node dev/bench/shell/bench.mjs "$out/host/fenwa-chromium" "$out/bare_window_qt" "$page/index.html"
fi
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWA_SHELL=ON -DFENWA_TESTS=OFF -DFENWA_UI_DIR="$page" >/dev/null
cmake --build "$out" -j2 --target fenwa >/dev/null
cc -O2 -o "$out/bare_window" dev/bench/shell/bare_window.c $(pkg-config --cflags --libs webkit2gtk-4.1)
exec dbus-run-session -- node dev/bench/shell/bench.mjs "$out/host/fenwa" "$out/bare_window" "$page/index.html"
