#!/usr/bin/env bash
# Installs what is missing, builds the UI and Fenwa, registers the fenwa: link
# handler for the user and starts Fenwa.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[[ ${1:-} == --demo ]] && exec bash dev/demo.sh "${@:2}"
source dev/web-engine.sh
bash dev/install-deps.sh
if [[ -f ui/package.json ]]; then
  (cd ui && npm ci && npm run build)
fi
# -O2: GCC 12 at -O3 reports false -Wrestrict warnings, which the build treats as errors.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWA_TESTS=OFF >/dev/null
cmake --build build -j2

# A desktop entry, named by the application identifier (the media buttons name
# it too), for fenwa: links, so that a link opened in the browser starts
# Fenwa (the new copy then ends the running one).
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
desktop_entry "\"$root/$binary\"" >"$applications/com.quelmint.fenwa.desktop"
command -v update-desktop-database >/dev/null && update-desktop-database "$applications" || true
command -v xdg-mime >/dev/null && xdg-mime default com.quelmint.fenwa.desktop x-scheme-handler/fenwa || true

exec "$binary" "${args[@]}"
