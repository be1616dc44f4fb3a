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

# The Tcl examples, one plot each, written as PostScript and PNG files into
# build/examples. With a display each is shown in its window too (close the
# window to go on to the next); without one they run under a private Xvfb.
export VX_EXAMPLES_OUT="$PWD/build/examples"
export TCLLIBPATH="$PWD/build/lib${TCLLIBPATH:+ $TCLLIBPATH}"
for ex in examples/*.tcl; do
    [ "$(basename "$ex")" = example.tcl ] && continue
    if [ -n "$DISPLAY" ] && [ -z "$VX_EXAMPLES_BATCH" ]; then
        wish "$ex"
    else
        VX_EXAMPLES_BATCH=1 sh tools/with-xvfb.sh wish "$ex"
    fi
done
