#!/bin/sh
# Sets up, builds and draws the gallery: every example in a window of its
# own when there is a display (close it to go on to the next), else as PNG,
# PDF and PostScript files under build/examples, one line per file. The
# files are written by tclsh, without a display or an X server; the
# examples that show the widget itself (tclsh tools/gallery.tcl -widget)
# are written by wish, on the display or under a private Xvfb; the Python
# examples by Debian's python3, without a display.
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
widget=" $(tclsh tools/gallery.tcl -widget | tr '\n' ' ') "
for name in $(tclsh tools/gallery.tcl -list); do
    if [ -f "examples/$name.py" ]; then
        # The Python examples write their files without a display.
        /usr/bin/python3 "examples/$name.py"
        continue
    elif [ -n "$DISPLAY" ] && [ -z "$VX_EXAMPLES_BATCH" ]; then
        wish "examples/$name.tcl"
        continue
    fi
    case $widget in
        *" $name "*)
            if [ -n "$DISPLAY" ]; then
                VX_EXAMPLES_BATCH=1 wish "examples/$name.tcl"
            else
                VX_EXAMPLES_BATCH=1 sh tools/with-xvfb.sh wish "examples/$name.tcl"
            fi ;;
        *) tclsh "examples/$name.tcl" ;;
    esac
done
