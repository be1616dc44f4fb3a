#!/bin/sh
# Installs the Debian packages the build, the examples and the tests need,
# when any of them is missing; with package names as words, those instead
# (the benchmarks' peers). Runs apt-get update once, only if it installs.
#   sh tools/setup-deps.sh [package ...]
set -e
pkgs="build-essential cmake pkg-config tcl-dev tk-dev libx11-dev xvfb xauth x11-apps
      ghostscript imagemagick googletest libgtest-dev libbenchmark-dev
      hershey-fonts-data python3 libcairo2-dev libpng-dev poppler-utils librsvg2-bin
      file dpkg-dev python3-numpy python3-matplotlib libfontconfig-dev libfreetype-dev
      fonts-dejavu-core fonts-liberation2 fonts-lmodern libxml2-utils tcl-thread"
[ $# -gt 0 ] && pkgs="$*"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing </dev/null
