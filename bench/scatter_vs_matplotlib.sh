#!/bin/sh
# Scatter plots of a million points to png and pdf against matplotlib's
# scatter from Debian: installs python3-matplotlib when it is missing, then
# runs both in one session.
#   sh bench/scatter_vs_matplotlib.sh [build-dir]
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
# Debian's own Python, which Debian's matplotlib belongs to.
py=/usr/bin/python3
if ! $py -c "import matplotlib, numpy" 2>/dev/null; then
  if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    python3-matplotlib python3-numpy </dev/null
fi
[ -x "$build/bench/scatter_bench" ] || cmake --build "$build" --target scatter_bench
exec $py bench/scatter_vs_matplotlib.py "$build"
