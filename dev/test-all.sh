#!/usr/bin/env bash
# Installs, builds and runs every test suite of Fenwa, then prints one line
# "N passed, N failed" summing all suites. Exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

bash dev/install-deps.sh || exit 1

passed=0
failed=0
status=0

count() {  # count SUITE PASSED FAILED
  echo "== $1: $2 passed, $3 failed"
  passed=$((passed + $2))
  failed=$((failed + $3))
  (($3 == 0)) || status=1
}
broken() {  # a step that fails before it can report counts
  echo "== $1 FAILED"
  failed=$((failed + 1))
  status=1
}
node_suite() {  # node_suite SUITE NODE-TEST-ARGS...: runs node --test (TAP) and counts its result
  local suite=$1 log pass fail
  shift
  log=$(mktemp)
  node --test --test-reporter=tap "$@" 2>&1 | tee "$log"
  pass=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$log" | tail -1)
  fail=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$log" | tail -1)
  rm -f "$log"
  if [[ -n $pass && -n $fail ]]; then count "$suite" "$pass" "$fail"; else broken "$suite tests"; fi
}
json_counts() {  # json_counts FILE PASSED_FIELD FAILED_FIELD -> "PASSED FAILED"
  node -e 'const r = require(process.argv[1]); console.log(`${r[process.argv[2]]} ${r[process.argv[3]]}`)' "$@"
}

# UI: clean install and build first; the host embeds ui/dist.
ui_built=0
(cd ui && npm ci --no-audit --no-fund && npm run build) && ui_built=1
((ui_built)) || broken "ui build"

ctest_suite() {  # ctest_suite SUITE BUILD-DIR: runs ctest in the build folder and counts its result
  local log summary
  log=$(mktemp)
  ctest --test-dir "$2" --output-on-failure -j"$jobs" 2>&1 | tee "$log"
  summary=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    count "$1" $((BASH_REMATCH[2] - BASH_REMATCH[1])) "${BASH_REMATCH[1]}"
  else
    broken "$1 tests"
  fi
  rm -f "$log"
}

# Host: built and tested under AddressSanitizer + UndefinedBehaviorSanitizer.
if cmake -S . -B build-ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWA_SANITIZE=ON >/dev/null &&
   cmake --build build-ci -j"$jobs"; then
  ctest_suite "host" build-ci
else
  broken "host build"
fi

# Package: the .deb of the CI build installed with dpkg, its files validated,
# the installed binary run from /usr/bin and the fenwa: handler looked up in a
# temporary home; then the package is removed again.
package_suite() {
  local deb home ok=0 bad=0
  check() {  # check NAME COMMAND...
    if "${@:2}"; then ok=$((ok + 1)); else echo "package: $1 failed"; bad=$((bad + 1)); fi
  }
  rm -rf build-ci/package
  if ! (cd build-ci && cpack -G DEB -B package >/dev/null); then broken "package build"; return; fi
  deb=$(ls build-ci/package/fenwa_*.deb)
  if ! dpkg -i "$deb"; then broken "package install"; dpkg -r fenwa >/dev/null 2>&1; return; fi
  home=$(mktemp -d)
  check "desktop entry" desktop-file-validate /usr/share/applications/com.quelmint.fenwa.desktop
  check "metainfo" appstreamcli validate --no-net /usr/share/metainfo/com.quelmint.fenwa.metainfo.xml
  check "icons" test -f /usr/share/icons/hicolor/256x256/apps/com.quelmint.fenwa.png
  check "invoke from /usr/bin" bash -c "cd / && HOME='$home' XDG_DATA_HOME='$home/data' XDG_CONFIG_HOME='$home/config' \
    /usr/bin/fenwa --invoke db_get_history '{}' | grep -qx '\[\]'"
  check "fenwa: handler" bash -c "HOME='$home' XDG_DATA_HOME='$home/data' XDG_CONFIG_HOME='$home/config' \
    gio mime x-scheme-handler/fenwa | grep -q 'Default application.*com.quelmint.fenwa.desktop'"
  check "removal" dpkg -r fenwa
  rm -rf "$home"
  count "package" "$ok" "$bad"
}
if [[ -x build-ci/host/fenwa ]]; then package_suite; else broken "package (no fenwa binary)"; fi

# Host on Windows: cross-built with mingw-w64; its ctest suite (host/tests/win/
# and the portable tests) and the same --invoke end-to-end cases run through
# Wine, in the build folder's own prefix and wineserver (started here, stopped after).
windows_start=$SECONDS
if cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null &&
   cmake --build build-win -j"$jobs" && dev/wine-server.sh start build-win; then
  WINEPREFIX=$root/build-win/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" ctest_suite "host (Windows)" build-win
  WINEPREFIX=$root/build-win/wine FENWA_BINARY=build-win/host/fenwa.exe \
    node_suite "e2e (Windows)" --test-concurrency=1 e2e/host-commands.test.mjs
  dev/wine-server.sh stop build-win
else
  dev/wine-server.sh stop build-win 2>/dev/null
  broken "Windows build"
fi
echo "== Windows part: $((SECONDS - windows_start)) s"

# UI: type check, lint and unit tests (Vitest).
if ((ui_built)); then
  rm -f ui/test-results/vitest.json
  (cd ui && npm run ci)
  if [[ -f ui/test-results/vitest.json ]]; then
    read -r ui_passed ui_failed < <(json_counts "$root/ui/test-results/vitest.json" numPassedTests numFailedTests)
    count "ui" "$ui_passed" "$ui_failed"
  else
    broken "ui checks (type check or lint)"
  fi
fi

# UI end to end: the built UI with the fake host, against the fake services, in
# Debian's Chromium (Playwright).
if ((ui_built)); then
  rm -f ui/test-results/playwright.json
  (cd ui && npm run e2e)
  if [[ -f ui/test-results/playwright.json ]]; then
    read -r pw_passed pw_failed < <(node -e '
      const s = require(process.argv[1]).stats;
      console.log(`${s.expected + s.flaky} ${s.unexpected}`)' "$root/ui/test-results/playwright.json")
    count "ui e2e" "$pw_passed" "$pw_failed"
  else
    broken "ui e2e"
  fi
fi

# End to end: the real fenwa (sanitizer build) against the fake services; the
# window cases start their own Xvfb and run in a private D-Bus session.
if [[ -x build-ci/host/fenwa ]]; then
  FENWA_BINARY=build-ci/host/fenwa node_suite "e2e" --test-concurrency=1 e2e/*.test.mjs
else
  broken "e2e tests (no fenwa binary)"
fi
# The whole application again on the Chromium backend (Qt WebEngine), driven
# over its remote debugging protocol: encrypted full-length playback.
if [[ -x build-ci/host/fenwa-chromium ]]; then
  FENWA_WEB_ENGINE=chromium FENWA_BINARY=build-ci/host/fenwa-chromium node_suite "e2e chromium" --experimental-websocket --test-concurrency=1 e2e/app.test.mjs
else
  broken "e2e chromium tests (no fenwa-chromium binary)"
fi

# Fuzz: each target once on every seed whole (the many-keys seeds are longer
# than the fuzzing length), then a short libFuzzer run from its seeds (clang build).
fuzz_run() {  # fuzz_run TARGET SEEDS [libFuzzer options]
  local corpus
  corpus=$(mktemp -d)
  if "build-fuzz/host/fuzz/$1" "$2"/* >"$corpus.log" 2>&1 &&
     "build-fuzz/host/fuzz/$1" -max_total_time=30 -max_len=4096 "${@:3}" "$corpus" "$2" >>"$corpus.log" 2>&1; then
    count "fuzz $1" 1 0
  else
    tail -30 "$corpus.log"
    count "fuzz $1" 0 1
  fi
  rm -rf "$corpus" "$corpus.log"
}
if CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFENWA_FUZZ=ON -DFENWA_TESTS=OFF -DFENWA_SHELL=OFF >/dev/null &&
   cmake --build build-fuzz -j"$jobs" --target fenwa_lyrics_fuzz fenwa_command_fuzz fenwa_bridge_fuzz; then
  fuzz_run fenwa_lyrics_fuzz host/fuzz/lyrics_seeds
  fuzz_run fenwa_command_fuzz host/fuzz/seeds -dict=host/fuzz/command_args.dict
  fuzz_run fenwa_bridge_fuzz host/fuzz/bridge_seeds -dict=host/fuzz/command_args.dict
else
  broken "fuzz build"
fi

# Native window: the real fenwa (sanitizer build) under its own Xvfb and D-Bus
# session, driven through WebKitWebDriver; then the Chromium backend the same way
# over its remote debugging protocol.
if [[ -x build-ci/host/fenwa ]]; then
  FENWA_BINARY=build-ci/host/fenwa node_suite "window" --test-concurrency=1 host/tests/window/*.test.mjs
else
  broken "window tests (no fenwa binary)"
fi
if [[ -x build-ci/host/fenwa-chromium ]]; then
  FENWA_WEB_ENGINE=chromium FENWA_BINARY=build-ci/host/fenwa-chromium node_suite "window chromium" --experimental-websocket --test-concurrency=1 host/tests/window/*.test.mjs
else
  broken "window chromium tests (no fenwa-chromium binary)"
fi

echo "$passed passed, $failed failed"
exit $status
