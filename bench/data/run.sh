#!/bin/sh
# Reading data into matrices against NumPy and gnuplot from Debian, in one
# run: installs python3-numpy and gnuplot-nox when they are missing, makes
# the files, then times each reader on the same files.
#   sh bench/data/run.sh [build-dir]
set -e
cd "$(dirname "$0")/../.."
build=${1:-build}
py=/usr/bin/python3
missing=""
$py -c "import numpy" 2>/dev/null || missing="$missing python3-numpy"
command -v gnuplot >/dev/null 2>&1 || missing="$missing gnuplot-nox"
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing </dev/null
fi
[ -d "$build/lib" ] || cmake --build "$build"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
$py bench/data/make_files.py "$dir"
echo "# Vurdexter (wish, the package of $build)"
TCLLIBPATH="$PWD/$build/lib" sh tools/with-xvfb.sh wish bench/data/ours.tcl "$dir" speed
TCLLIBPATH="$PWD/$build/lib" sh tools/with-xvfb.sh wish bench/data/ours.tcl "$dir" memory
echo "# peers"
$py bench/data/peers.py "$dir"
