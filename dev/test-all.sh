#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test suite of Fenwa
# through the CMake presets (CMakePresets.json) and CTest, and prints the
# skipped tests with their reasons, the failed suites, and one closing line
# "N passed, N failed[, N skipped]". Exits non-zero when anything failed,
# including a run that left anything behind under /tmp or the home.
# Arguments go to ctest: `bash dev/test-all.sh -L window` runs one group.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# 1. What is missing: Debian packages, then the UI's own (npm ci); the host
#    embeds the built UI.
bash dev/install-deps.sh || exit 1
(cd ui && npm ci --no-audit --no-fund && npm run build) || { echo "== the UI build failed"; echo "0 passed, 1 failed"; exit 1; }

# 2. The builds, on every core, and the tests, at most four at once: the
#    window suites each drive a browser engine, and more do not finish sooner.
tests=$(nproc)
((tests > 4)) && tests=4
export CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) CTEST_PARALLEL_LEVEL=$tests
mkdir -p build-ci
before=$root/build-ci/leftovers.before
bash dev/tests/leftovers.sh snapshot "$before"

failed_steps=()
build() {  # build PRESET: configure and build one preset, noting a failure
  echo "== build: $1"
  cmake --workflow --preset "$1" || failed_steps+=(--failed "build $1")
}
build release
# The Windows build needs only mingw-w64, so it is made on every processor;
# where Wine cannot run it (not x86-64, or no Wine) its suites say so and are skipped.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  build windows
else
  echo "== build: windows skipped (mingw-w64 is not installed)"
fi
build fuzz

echo "== build and test: ci"
rm -rf build-ci/test-counts build-ci/ctest-junit.xml
if cmake --preset ci && cmake --build --preset ci; then
  ctest --preset ci "$@"
else
  failed_steps+=(--failed "build ci")
fi

# 3. What the run left behind, then the summary.
echo
bash dev/tests/leftovers.sh check "$before" || failed_steps+=(--failed "nothing left behind")
exec node dev/tests/summary.mjs build-ci/ctest-junit.xml build-ci/test-counts "${failed_steps[@]}"
