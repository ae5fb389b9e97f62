#!/usr/bin/env bash
# Installs what is missing, builds the program and makes the Debian package
# build/tavohz_<version>_amd64.deb (install it with: apt install ./build/tavohz_*.deb).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
build="${TAVO_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja
fi
# Only what the package carries, not the tests and benchmarks.
cmake --build "$build" -j"$(nproc)" --target tavohz tavohz-cli tavo_resources
cd "$build"
cpack -G DEB
ls "$build"/tavohz_*.deb
