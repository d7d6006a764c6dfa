#!/usr/bin/env bash
# fuzz-run.sh TARGET SEEDS [libFuzzer options]: the fuzz target TARGET once
# on every seed of the folder SEEDS whole (the many-keys seeds are longer than
# the fuzzing length), then a short libFuzzer run from those seeds. Its corpus, the temporary
# profile it makes and any crash input live in one scratch folder, removed
# afterwards, also when the target crashes.
set -euo pipefail
target=$1 seeds=$2
shift 2
[[ -x $target ]] || { echo "$target is not built"; exit 1; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fenwa-fuzz-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/corpus" "$scratch/tmp"
cd "$scratch"
TMPDIR=$scratch/tmp "$target" "$seeds"/* >"$scratch/log" 2>&1 || { status=$?; tail -40 "$scratch/log"; exit "$status"; }
TMPDIR=$scratch/tmp "$target" -max_total_time="${FENWA_FUZZ_SECONDS:-30}" -max_len=4096 "$@" corpus "$seeds" \
  >"$scratch/log" 2>&1 || { status=$?; tail -40 "$scratch/log"; exit "$status"; }
tail -3 "$scratch/log"
