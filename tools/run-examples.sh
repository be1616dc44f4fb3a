#!/bin/sh
# Sets up, builds and runs the examples: into a window when a display is
# there, else to files under build/examples.
set -e
cd "$(dirname "$0")/.."
sh tools/setup-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
mkdir -p build/examples
# The examples find the font files in the source tree.
export VURDEX_LIB="${VURDEX_LIB:-$PWD/library}"
./build/examples/null_lines
