#!/bin/sh
# Sets up, builds and draws the gallery: every example (Tcl, or Python for
# the Python package) in a window of its own when there is a display (close
# it to go on to the next), else as PNG, PDF and PostScript files under
# build/examples, one line per file.
# VX_EXAMPLES_BATCH=1 writes the files even with a display.
set -e
cd "$(dirname "$0")/.."
sh tools/setup-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
echo "Building in build/ ..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" >/dev/null

export VX_EXAMPLES_OUT="$PWD/build/examples"
export TCLLIBPATH="$PWD/build/lib${TCLLIBPATH:+ $TCLLIBPATH}"
export PYTHONPATH="$PWD/build/python${PYTHONPATH:+:$PYTHONPATH}"
mkdir -p "$VX_EXAMPLES_OUT"
for name in $(tclsh tools/gallery.tcl -list); do
    if [ -f "examples/$name.py" ]; then
        # The Python examples write their files without a display.
        /usr/bin/python3 "examples/$name.py"
    elif [ -n "$DISPLAY" ] && [ -z "$VX_EXAMPLES_BATCH" ]; then
        wish "examples/$name.tcl"
    else
        VX_EXAMPLES_BATCH=1 sh tools/with-xvfb.sh wish "examples/$name.tcl"
    fi
done
