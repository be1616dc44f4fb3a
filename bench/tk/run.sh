#!/bin/sh
# Runs the widget benchmark under a private Xvfb; extra words go to the
# benchmark (for example --benchmark_filter=zoom). BLT, the peer it is
# timed against, is installed here when it is missing.
#   sh bench/tk/run.sh [build-dir] [benchmark options]
cd "$(dirname "$0")/../.."
build=build
if [ $# -gt 0 ] && [ -d "$1" ]; then build=$1; shift; fi
sh tools/setup-deps.sh blt
exec sh tools/with-xvfb.sh -screen 1280x1024x24 "$build/bench/tk/tk_bench" "$@"
