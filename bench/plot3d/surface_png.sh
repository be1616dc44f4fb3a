#!/bin/sh
# Times a lit 200 x 200 surface saved as PNG: bench/plot3d_bench's
# BM_Surf3dLitPng (vxsurf3d lit in the box's coordinates and coloured by
# height, the page at 100 dpi, 1100 x 850 pixels) against matplotlib from
# Debian's python3-matplotlib (plot_surface of the same grid on a figure of
# the same pixels, coloured by a colour map, and lit through LightSource
# shading), five repetitions each, medians, in the same run. Installs the
# peer when it is missing.
#   sh bench/plot3d/surface_png.sh [build-dir]
set -e
cd "$(dirname "$0")/../.."
build=${1:-build}
py=/usr/bin/python3
sh tools/setup-deps.sh python3-matplotlib python3-numpy
if [ ! -x "$build/bench/plot3d_bench" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target plot3d_bench -j 2
fi
ours=$(mktemp "${TMPDIR:-/tmp}/vx_surface_png.XXXXXX")
trap 'rm -f "$ours"' EXIT
"$build/bench/plot3d_bench" --benchmark_filter=BM_Surf3dLitPng --benchmark_repetitions=5 \
    --benchmark_min_time=1 --benchmark_format=json >"$ours"
"$py" bench/plot3d/surface_png.py "$ours"
