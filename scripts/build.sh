#!/usr/bin/env bash
# Configures (once) and builds the program, the tests and the benchmarks into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# ccache: objects of another checkout of the same sources are reused.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
build="${TAVO_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja "$@"
fi
cmake --build "$build" -j"$(nproc)"
