#!/bin/sh
# Writes a picture of the frame layer's example program.
#   tests/platform/ui_frame/screenshot.sh [build dir] [out.png]
set -eu
build=${1:-build}
out=${2:-frame-example.png}
exe="$build/tests/platform/ui_frame/ui_frame_example"
cmake --build "$build" --target ui_frame_example >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$exe" --screenshot "$out"
echo "$out"
