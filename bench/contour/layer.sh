#!/bin/sh
# Times a 1000 x 1000 filled contour with its lines and labels through the
# plotting layer to PDF (bench/contour/layer.tcl) against matplotlib's
# contourf, contour and clabel of the same grid (matplotlib_layer.py, from
# Debian's python3-matplotlib, installed here when missing), in one run,
# and prints both medians and the ratio.
#   sh bench/contour/layer.sh [build-dir]
set -e
cd "$(dirname "$0")/../.."
build=${1:-build}
py=/usr/bin/python3
sh tools/setup-deps.sh python3-matplotlib python3-numpy
if [ ! -d "$build/lib" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j 2
fi
tclsh=$(sed -n 's/^VX_TCLSH:FILEPATH=//p' "$build/CMakeCache.txt")
ours=$(TCLLIBPATH="$PWD/$build/lib" "$tclsh" bench/contour/layer.tcl)
theirs=$("$py" bench/contour/matplotlib_layer.py)
echo "vurdex::contour -fill 1 -lines 1 -labels 1, 1000 x 1000, PDF: $ours ms"
echo "matplotlib contourf + contour + clabel, same grid, PDF:      $theirs ms"
awk -v a="$ours" -v b="$theirs" 'BEGIN {printf "matplotlib / ours: %.2f\n", b / a}'
