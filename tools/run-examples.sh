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
./build/examples/null_lines
