#!/bin/sh
# The pdf, svg and png devices against matplotlib from Debian: installs
# python3-matplotlib when it is missing, then runs both in one session.
#   sh bench/cairo_vs_matplotlib.sh [build-dir]
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
# Debian's own Python, which Debian's matplotlib belongs to.
py=/usr/bin/python3
sh tools/setup-deps.sh python3-matplotlib python3-numpy
[ -x "$build/bench/cairo_bench" ] || cmake --build "$build" --target cairo_bench
exec $py bench/cairo_vs_matplotlib.py "$build"
