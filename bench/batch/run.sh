#!/bin/sh
# A PDF of a million-point line from a batch stream against the widget's
# save as pdf of the same line, in one wish (under a private Xvfb when there
# is no display), the build's package on TCLLIBPATH.
#   sh bench/batch/run.sh [build-dir]
set -e
cd "$(dirname "$0")/../.."
build=${1:-build}
export TCLLIBPATH="$PWD/$build/lib"
if [ -n "$DISPLAY" ]; then
    exec wish bench/batch/pdf.tcl
fi
exec sh tools/with-xvfb.sh wish bench/batch/pdf.tcl
