#!/bin/sh
# The cost of outline text on a saved page: bench/outline_fonts.py.
#   sh bench/outline_fonts.sh [build-dir]
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/bench/cairo_bench" ] || cmake --build "$build" --target cairo_bench
exec python3 bench/outline_fonts.py "$build"
