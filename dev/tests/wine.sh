#!/usr/bin/env bash
# wine.sh BUILD start|stop|run|run-display COMMAND...: the Wine side of the
# Windows build folder BUILD for the test suites.
#   start / stop  the CTest fixture: the prefix BUILD/wine (made on first use,
#                 without Mono and Gecko), its persistent wineserver and an Xvfb
#                 for the window cases; stop ends both and removes what they made.
#   run           COMMAND with the prefix, its server and a scratch home;
#   run-display   the same on the fixture's Xvfb.
#   run --needs FILE ... (either run): skips when the build has no FILE (the
#                 WebView2 window, the installer: built where dotnet or
#                 FENWA_WEBVIEW2_SDK, and makensis, were found).
# Where Wine cannot run the build (not x86-64, no wine, no mingw-w64) the
# suites answer "skip: REASON" with status 77 (CTest's skip).
set -euo pipefail
build=$(realpath -m "$1")
action=$2
shift 2
state=$build/wine-run
export WINEPREFIX=$build/wine WINEDEBUG=-all
# No .NET, no browser engine, and no menu entries for the desktop.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# Wine links the prefix's user folders to the home's: a scratch one, inside the build.
export HOME=$build/wine-home XDG_CONFIG_HOME=$build/wine-home/config XDG_DATA_HOME=$build/wine-home/data \
  XDG_CACHE_HOME=$build/wine-home/cache

cannot_run() {  # prints why the Windows build cannot run here, or fails when it can
  if [[ $(uname -m) != x86_64 ]]; then
    echo "Wine cannot run the Windows build on this $(uname -m) processor (it needs x86-64)"
  elif ! command -v wine >/dev/null; then
    echo "wine is not installed"
  elif ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "mingw-w64 is not installed, so there is no Windows build"
  else
    return 1
  fi
}

# Removes the wineserver's socket folder, named by the prefix's device and
# inode, in the folder under /tmp that Wine keeps for the user (/tmp/.wine-UID,
# or /tmp/wine-XXXXXX), and that folder once empty.
remove_server_dir() {
  local dev ino dir
  read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX")
  for dir in /tmp/.wine-"$(id -u)" /tmp/wine-*; do
    [[ -d $dir/$(printf 'server-%x-%x' "$dev" "$ino") && -O $dir ]] || continue
    rm -rf "${dir:?}/$(printf 'server-%x-%x' "$dev" "$ino")"
    rmdir "$dir" 2>/dev/null || true
  done
}

case $action in
  start)
    if reason=$(cannot_run); then echo "nothing to start: $reason"; exit 0; fi
    mkdir -p "$WINEPREFIX" "$HOME" "$state"
    # Daemons: setsid and no inherited output, so CTest does not wait for them.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$state/display" </dev/null >/dev/null 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do [[ -s $state/display ]] && break; sleep 0.1; done
    [[ -s $state/display ]] || { echo "Xvfb did not start"; exit 1; }
    wineserver -p </dev/null >/dev/null 2>&1
    # The prefix's desktop, which every run of the fixture shares through the
    # one wineserver, takes its display from the program that starts it: here,
    # so that the window cases get one whatever ran before them.
    if [[ -f $WINEPREFIX/system.reg ]]; then boot=(wineboot); else boot=(wineboot --init); fi
    DISPLAY=:$(cat "$state/display") "${boot[@]}" </dev/null >/dev/null 2>&1
    echo "wineserver and Xvfb :$(cat "$state/display") started" ;;
  stop)
    if cannot_run >/dev/null; then exit 0; fi
    if [[ -d $WINEPREFIX ]]; then
      wineserver -k 2>/dev/null || true
      wineserver -w 2>/dev/null || true
      remove_server_dir
    fi
    if [[ -f $state/xvfb.pid ]]; then
      pid=$(cat "$state/xvfb.pid")
      kill -TERM "$pid" 2>/dev/null || true
      while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
    fi
    rm -rf "$state" ;;
  run|run-display)
    if reason=$(cannot_run); then echo "skip: $reason"; exit 77; fi
    [[ -f $build/host/fenwa.exe ]] || { echo "no Windows build in $build"; exit 1; }
    while [[ ${1:-} == --needs ]]; do
      [[ -f $2 ]] || { echo "skip: $2 was not built (the Windows window and its installer need dotnet or FENWA_WEBVIEW2_SDK, and makensis)"; exit 77; }
      shift 2
    done
    mkdir -p "$HOME"
    if [[ $action == run-display ]]; then
      [[ -s $state/display ]] || { echo "no Xvfb: the wine fixture (wine.start) has not run"; exit 1; }
      export DISPLAY=:$(cat "$state/display")
    fi
    # A GoogleTest report (suite.mjs) goes where the Windows program can name it.
    [[ ${GTEST_OUTPUT:-} == json:/* ]] && GTEST_OUTPUT="json:$(winepath -w "${GTEST_OUTPUT#json:}" 2>/dev/null)"
    exec "$@" ;;
  *)
    echo "usage: $0 BUILD start|stop|run|run-display COMMAND..." >&2
    exit 2 ;;
esac
