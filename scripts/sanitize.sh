#!/usr/bin/env bash
# Builds the program and its tests a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer (leak detection on) into build-asan/, and runs
# every test there headless. Any sanitizer report fails the test it comes from.
# Leaks are suppressed only inside system libraries (scripts/lsan.supp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# ccache: objects of another checkout of the same sources are reused.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
"$root/scripts/setup.sh"
build="${TAVO_ASAN_BUILD_DIR:-$root/build-asan}"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DTAVO_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake --build "$build" -j"$(nproc)"

runtime="$(mktemp -d)"
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=offscreen
# A sanitizer report ends a process with an exit code of its own (66), so that a
# test that expects a program to fail (exit 1) still sees a report in it.
export ASAN_OPTIONS="exitcode=66:detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0:check_initialization_order=1"
export LSAN_OPTIONS="exitcode=66:suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="exitcode=66:print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 1800 "$@"
