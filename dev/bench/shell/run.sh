#!/usr/bin/env bash
# Start time and memory of Fenwa's window against a bare WebKitGTK window
# loading the same page, and the bridge's round trip. Prints figures.
set -euo pipefail
cd "$(dirname "$0")/../../.."
# The build the start command makes (-O2; GCC 12 at -O3 reports false -Wrestrict warnings).
out=build-bench-shell
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWA_SHELL=ON -DFENWA_TESTS=OFF -DFENWA_UI_DIR="$PWD/dev/bench/shell/page" >/dev/null
cmake --build "$out" -j2 --target fenwa >/dev/null
cc -O2 -o "$out/bare_window" dev/bench/shell/bare_window.c $(pkg-config --cflags --libs webkit2gtk-4.1)
exec dbus-run-session -- node dev/bench/shell/bench.mjs "$out/host/fenwa" "$out/bare_window" "$PWD/dev/bench/shell/page/index.html"
