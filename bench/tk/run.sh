#!/bin/sh
# Runs the widget benchmark under a private Xvfb; extra words go to the
# benchmark (for example --benchmark_filter=zoom).
#   sh bench/tk/run.sh [build-dir] [benchmark options]
cd "$(dirname "$0")/../.."
build=build
if [ $# -gt 0 ] && [ -d "$1" ]; then build=$1; shift; fi
exec sh tools/with-xvfb.sh -screen 1280x1024x24 "$build/bench/tk/tk_bench" "$@"
