#!/bin/sh
# The Python package against Tcl and against matplotlib in one run: numpy
# arrays of 10 million doubles into matrices (in place, as .npy bytes, and
# through a Tcl list), and a noisy trace of 10 million points drawn, zoomed
# and drawn whole again in a 1000 x 800 widget from Tcl and from Python,
# and by matplotlib's TkAgg canvas. Installs python3-tk, python3-numpy and python3-matplotlib when
# they are missing; runs under a private Xvfb when there is no display.
#   sh bench/python/run.sh [build-dir]
set -e
cd "$(dirname "$0")/../.."
build=${1:-build}
py=/usr/bin/python3
sh tools/setup-deps.sh python3-tk python3-numpy python3-matplotlib
[ -d "$build/python/vurdex" ] || cmake --build "$build"
export TCLLIBPATH="$PWD/$build/lib"
export PYTHONPATH="$PWD/$build/python"
x=""
[ -n "$DISPLAY" ] || x="sh tools/with-xvfb.sh"
out=$(mktemp)
data=$(mktemp -d)
trap 'rm -rf "$out" "$data"' EXIT
$py bench/python/line.py data "$data"
echo "# 10 million float64 into a matrix (median of 5; the list: of 3)"
$py bench/python/transfer.py | tee -a "$out"
echo "# a line of 10 million points in a 1000 x 800 widget (median of 5)"
$x wish bench/python/line.tcl "$data" | tee -a "$out"
$x $py bench/python/line.py vurdex "$data" | tee -a "$out"
$x $py bench/python/line.py matplotlib "$data" | tee -a "$out"
$py bench/python/summary.py "$out"
