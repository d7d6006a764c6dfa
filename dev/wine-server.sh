#!/usr/bin/env bash
# start BUILD | stop BUILD: the Wine prefix of a Windows build folder
# (BUILD/wine, made on first use without Mono and Gecko) and its persistent
# wineserver, so the test programs run through Wine start quickly and never
# touch the user's ~/.wine. Needs no display.
set -euo pipefail
WINEPREFIX="$(cd "$2" && pwd)/wine"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case $1 in
  start)
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1  # a daemon: it must not hold the caller's output open
    [[ -f $WINEPREFIX/system.reg ]] || wineboot --init </dev/null >/dev/null 2>&1 ;;
  stop)
    wineserver -k 2>/dev/null || true ;;
  *)
    echo "usage: $0 start|stop BUILD" >&2
    exit 2 ;;
esac
