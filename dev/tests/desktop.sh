#!/usr/bin/env bash
# desktop.sh start|stop DIR: the CTest fixture of one window or end-to-end
# suite: an Xvfb display and a private session bus, described in DIR/desktop.json
# ({"display": ":N", "bus": "unix:..."}) for host/tests/window/harness.mjs
# (FENWA_TEST_DESKTOP). stop ends both with SIGTERM (the bus then removes its
# socket), waits for them and removes DIR.
set -euo pipefail
dir=$2
stop_pid() {
  [[ -f $1 ]] || return 0
  local pid
  pid=$(cat "$1")
  kill -TERM "$pid" 2>/dev/null || return 0
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
}
case $1 in
  start)
    rm -rf "$dir"
    mkdir -p "$dir/home" "$dir/tmp"
    mkdir -m 700 "$dir/runtime"
    # What the bus starts on demand (a keyring daemon, say) keeps its files here too.
    export HOME=$dir/home XDG_CONFIG_HOME=$dir/home/config XDG_DATA_HOME=$dir/home/data \
      XDG_CACHE_HOME=$dir/home/cache XDG_RUNTIME_DIR=$dir/runtime TMPDIR=$dir/tmp
    # Daemons: setsid and no inherited output, so CTest does not wait for them.
    setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/xvfb.pid"
    setsid dbus-daemon --session --nofork --print-address=3 3>"$dir/bus" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/bus.pid"
    for _ in $(seq 100); do [[ -s $dir/display && -s $dir/bus ]] && break; sleep 0.1; done
    [[ -s $dir/display ]] || { echo "Xvfb did not start"; exit 1; }
    [[ -s $dir/bus ]] || { echo "dbus-daemon did not start"; exit 1; }
    printf '{"display": ":%s", "bus": "%s"}\n' "$(head -1 "$dir/display")" "$(head -1 "$dir/bus")" >"$dir/desktop.json"
    cat "$dir/desktop.json" ;;
  stop)
    stop_pid "$dir/bus.pid"
    stop_pid "$dir/xvfb.pid"
    rm -rf "$dir" ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
