#!/usr/bin/env bash
# The offline demo: installs what is missing, builds the UI and Fenwa, starts
# the fake services (dev/fake-services) on 127.0.0.1 at port 47410 (or
# FENWA_DEMO_PORT; any free port when that one is taken), with
# fenwa-token-service signing developer tokens with a test key made for the
# run, and starts Fenwa pointed at them. While the demo runs, fenwa: links
# (the sign-in page's) start Fenwa with the same settings. The services stop
# once no copy of Fenwa runs any more.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source dev/web-engine.sh
set -- "${args[@]}"
bash dev/install-deps.sh
(cd ui && npm ci --no-audit --no-fund && npm run build)
# -O2 (RelWithDebInfo): GCC 12 at -O3 reports a false -Wrestrict in string concatenation.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWA_TESTS=OFF >/dev/null
cmake --build build -j2
binary=$root/$binary

work=$(mktemp -d)
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
services_pid=
stop() {
  [[ -n $services_pid ]] && kill "$services_pid" 2>/dev/null
  rm -f "$applications/fenwa-demo.desktop"
  if command -v xdg-mime >/dev/null && [[ -f $applications/com.quelmint.fenwa.desktop ]]; then
    xdg-mime default com.quelmint.fenwa.desktop x-scheme-handler/fenwa || true
  fi
  rm -rf "$work"
}
trap stop EXIT

# The same port every time: the app keeps addresses from an earlier demo (the
# artwork of the song it restores), which then still lead to the services.
port=${FENWA_DEMO_PORT:-47410}
if (: </dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
  echo "port $port is taken; the fake services take a free one" >&2
  port=0
fi
node dev/fake-services/server.mjs --port "$port" --token-service "$root/build/host/fenwa-token-service" >"$work/services.json" &
services_pid=$!
for _ in $(seq 100); do
  [[ -s $work/services.json ]] && break
  kill -0 "$services_pid" 2>/dev/null || { echo "the fake services did not start" >&2; exit 1; }
  sleep 0.1
done
# One NAME=value line per setting.
node -e 'const { env } = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  for (const [name, value] of Object.entries(env)) console.log(`${name}=${value}`);' "$work/services.json" >"$work/env"

# fenwa: links open through a launcher that carries the same settings.
{
  echo '#!/bin/sh'
  while IFS='=' read -r name value; do
    export "$name=$value"
    printf 'export %s=%q\n' "$name" "$value"
    echo "fake services: $name=$value" >&2
  done <"$work/env"
  printf 'exec %q "$@"\n' "$binary"
} >"$work/fenwa-demo"
chmod +x "$work/fenwa-demo"
mkdir -p "$applications"
desktop_entry "$work/fenwa-demo" | sed 's#^Name=Fenwa$#Name=Fenwa (offline demo)#' >"$applications/fenwa-demo.desktop"
command -v xdg-mime >/dev/null && xdg-mime default fenwa-demo.desktop x-scheme-handler/fenwa || true

running_copies() {  # is any process running this build's fenwa?
  local exe
  for exe in /proc/[0-9]*/exe; do
    [[ $(readlink "$exe" 2>/dev/null) == "$binary" ]] && return 0
  done
  return 1
}

"$binary" "$@" || true
# A sign-in link starts a new copy, which ends this one; wait for the last.
while running_copies; do sleep 1; done
