#!/bin/sh
# Runs the widget benchmark under a private Xvfb; extra words go to the
# benchmark (for example --benchmark_filter=zoom). BLT, the peer it is
# timed against, is installed here when it is missing.
#   sh bench/tk/run.sh [build-dir] [benchmark options]
cd "$(dirname "$0")/../.."
build=build
if [ $# -gt 0 ] && [ -d "$1" ]; then build=$1; shift; fi
if ! dpkg-query -W -f='${Status}' blt 2>/dev/null | grep -q "ok installed"; then
    if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
    $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends blt </dev/null
fi
exec sh tools/with-xvfb.sh -screen 1280x1024x24 "$build/bench/tk/tk_bench" "$@"
