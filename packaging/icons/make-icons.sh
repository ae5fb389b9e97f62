#!/usr/bin/env bash
# Draws the program's icon into packaging/icons/ (tavohz-<size>.png, tavohz.svg).
# The files are kept in the tree; run this again after changing MakeIcons.cpp.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -fPIC -O1 -o "$work/make-icons" "$here/MakeIcons.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make-icons" "$here"
