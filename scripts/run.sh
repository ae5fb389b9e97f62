#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on a fresh copy of the
# demo engagement (never on the shipped file). Without a display it runs under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${TAVO_BUILD_DIR:-$root/build}"
args=()
if [ -f "$build/bin/demo.cfz" ]; then
  work="$(mktemp -d)"
  cp "$build/bin/demo.cfz" "$work/demo.cfz"
  args=("$work/demo.cfz")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$build/bin/tavohz" "${args[@]}"
fi
exec "$build/bin/tavohz" "${args[@]}"
