#!/bin/sh
# Writes a picture of a sample oscilloscope plot.
#   tests/platform/ui/plot_screenshot.sh [build dir] [out.png]
set -eu
build=${1:-build}
out=${2:-plot-example.png}
exe="$build/tests/platform/ui/ui_plot_example"
cmake --build "$build" --target ui_plot_example >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$exe" --screenshot "$out"
echo "$out"
