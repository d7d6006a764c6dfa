#!/usr/bin/env bash
# Installs what is missing, builds Fenwa and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ ${1:-} == --demo ]] && exec bash dev/demo.sh "${@:2}"
bash dev/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DFENWA_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec build/host/fenwa "$@"
