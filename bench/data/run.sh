#!/bin/sh
# Reading data into matrices against NumPy and gnuplot from Debian, in one
# run: installs python3-numpy and gnuplot-nox when they are missing, makes
# the files, then times each reader on the same files.
#   sh bench/data/run.sh [build-dir]
set -e
cd "$(dirname "$0")/../.."
build=${1:-build}
py=/usr/bin/python3
sh tools/setup-deps.sh python3-numpy gnuplot-nox
[ -d "$build/lib" ] || cmake --build "$build"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
$py bench/data/make_files.py "$dir"
echo "# Vurdexter (wish, the package of $build)"
TCLLIBPATH="$PWD/$build/lib" sh tools/with-xvfb.sh wish bench/data/ours.tcl "$dir" speed
TCLLIBPATH="$PWD/$build/lib" sh tools/with-xvfb.sh wish bench/data/ours.tcl "$dir" memory
echo "# peers"
$py bench/data/peers.py "$dir"
