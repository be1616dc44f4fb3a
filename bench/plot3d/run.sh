#!/bin/sh
# Times 3-D plots of a 200 x 200 grid: bench/plot3d_bench (plot3d with
# hidden lines, vxsurf3d coloured with 10 floor contours, both to
# PostScript) against gnuplot from Debian's gnuplot-nox (set hidden3d,
# splot to the postscript eps terminal) and matplotlib from Debian's
# python3-matplotlib (plot_surface with a colour map, saved as EPS), all in
# the same run, and prints the times and the ratios. Installs the peers
# when they are missing.
#   sh bench/plot3d/run.sh [build-dir]
set -e
cd "$(dirname "$0")/../.."
build=${1:-build}
py=/usr/bin/python3
sh tools/setup-deps.sh gnuplot-nox python3-matplotlib python3-numpy
if [ ! -x "$build/bench/plot3d_bench" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target plot3d_bench -j 2
fi
ours=$(mktemp "${TMPDIR:-/tmp}/vx_plot3d_bench.XXXXXX")
trap 'rm -f "$ours"' EXIT
"$build/bench/plot3d_bench" --benchmark_repetitions=5 --benchmark_min_time=1 \
    --benchmark_format=json >"$ours"
"$py" bench/plot3d/peers.py "$ours"
