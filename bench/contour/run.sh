#!/bin/sh
# Times contours and shades of a 1000 x 1000 grid at 10 levels, written as
# PostScript by bench/contour_bench and as EPS by matplotlib from Debian's
# python3-matplotlib (installed here when missing), and the shades as PDF
# and PNG by both, in the same run, and prints the times and the ratios.
#   sh bench/contour/run.sh [build-dir]
set -e
cd "$(dirname "$0")/../.."
build=${1:-build}
py=/usr/bin/python3
sh tools/setup-deps.sh python3-matplotlib python3-numpy
if [ ! -x "$build/bench/contour_bench" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target contour_bench -j 2
fi
ours=$(mktemp "${TMPDIR:-/tmp}/vx_contour_bench.XXXXXX")
trap 'rm -f "$ours"' EXIT
"$build/bench/contour_bench" --benchmark_repetitions=5 --benchmark_min_time=1 \
    --benchmark_format=json >"$ours"
"$py" bench/contour/matplotlib_contour.py "$ours"
