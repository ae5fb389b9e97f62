#!/usr/bin/env bash
# The main window keeps its size from run to run under a real window manager:
# the program is started three times on a display with a framing window
# manager (openbox), closed each time with Alt+F4 as a user closes it, and the
# size it stored must be the same after every run. Offscreen there is no frame,
# so only a real X server and window manager show a window that grows by its
# frame at every start.
# Usage: window_size_under_wm.sh PROGRAM
set -euo pipefail
program="$1"
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "${xserver:-}" ] && kill "$xserver" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 4 -screen 0 1440x900x24 -nolisten tcp 4>"$work/display" >/dev/null 2>&1 &
xserver=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
# Under AddressSanitizer: the X keyboard library gives strndup a buffer shorter
# than its limit, which is allowed (strndup stops at the end of the string) but
# is reported by the strict string checks; that check is off for this program.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"

stored() {
  local conf; conf="$(find "$XDG_CONFIG_HOME" -name '*.conf' | head -1)"
  sed -n '/^\[Windows\]/,/^\[/p' "$conf" | grep -E '^(Width|Height)=' | sort | tr '\n' ' '
}

sizes=()
for run in 1 2 3; do
  "$program" >"$work/app$run.log" 2>&1 &
  app=$!
  id="$(timeout 120 xdotool search --sync --onlyvisible --name 'Tavo函证系统' | tail -1)" || true
  if [ -z "$id" ]; then echo "run $run: no main window within two minutes" >&2; cat "$work/app$run.log" >&2; exit 1; fi
  # The restored size settles once the frame is known: wait until the
  # window's geometry stays the same for a second (ten seconds at most).
  last=""
  for _ in $(seq 10); do
    sleep 1
    now="$(xdotool getwindowgeometry "$id" 2>/dev/null | tr '\n' ' ')"
    [ "$now" = "$last" ] && break
    last="$now"
  done
  xdotool windowactivate --sync "$id" key --clearmodifiers alt+F4
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then echo "run $run: the program did not close on Alt+F4" >&2; exit 1; fi
  rc=0; wait "$app" || rc=$?
  app=""
  if [ "$rc" -ne 0 ]; then echo "run $run: the program ended with exit code $rc" >&2; cat "$work/app$run.log" >&2; exit 1; fi
  sizes+=("$(stored)")
  echo "run $run: ${sizes[-1]}"
done
if [ "${sizes[0]}" != "${sizes[1]}" ] || [ "${sizes[1]}" != "${sizes[2]}" ]; then
  echo "the window's stored size changed from run to run" >&2
  exit 1
fi
