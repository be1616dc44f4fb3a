#!/bin/sh
# Builds Tcl/Tk 9.0 from Debian 13's (trixie's) source packages tcl9.0 and
# tk9.0 into build/tcl9 (tclsh9.0 and wish9.0 in build/tcl9/bin), so that
# the package can be built and tested against 9.0 on a Debian 12 machine:
#   cmake -S . -B build-tcl9 -DVX_TCL_PREFIX=$PWD/build/tcl9
# The sources are fetched with apt-get through a sources list and a state
# directory of our own under build/tcl9-apt; the machine's apt configuration
# is read, never changed. The mirror is the one the machine's own apt
# sources name. An installation made here before is kept.
set -e
cd "$(dirname "$0")/.."
top=$PWD
prefix=$top/build/tcl9
work=$top/build/tcl9-src
aptdir=$top/build/tcl9-apt
stamp=$prefix/.built

# The installation names its own path (tclConfig.sh, the shells' library
# path): one made elsewhere is made again.
if [ -x "$prefix/bin/tclsh9.0" ] && [ -x "$prefix/bin/wish9.0" ] &&
    [ "$(cat "$stamp" 2>/dev/null)" = "$prefix" ]; then
    exit 0
fi

# What the builds of Tcl and Tk need beyond the project's own set-up.
need="dpkg-dev zlib1g-dev libx11-dev libxft-dev libfontconfig-dev libxss-dev"
missing=""
for p in $need; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
    $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing </dev/null
fi

# The first archive of the machine's sources (one-line or deb822 form) that
# serves the distribution itself rather than its security updates.
mirror=$(
    {
        cat /etc/apt/sources.list 2>/dev/null || true
        for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && cat "$f"; done
    } | awk '
        $1 == "deb" || $1 == "deb-src" {
            i = 2
            if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
            if ($(i + 1) !~ /security/) { print $i; exit }
        }'
    for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && { cat "$f"; echo; }; done |
        awk '
        /^[ \t]*$/ { if (uri != "" && suites !~ /security/) { print uri; exit } uri = ""; suites = "" }
        tolower($1) == "uris:" { uri = $2 }
        tolower($1) == "suites:" { suites = $0 }
        END { if (uri != "" && suites !~ /security/) print uri }'
)
mirror=$(printf '%s\n' "$mirror" | grep -E '^(https?|ftp)://' | head -n 1)
if [ -z "$mirror" ]; then
    echo "$0: no Debian archive found in the machine's apt sources" >&2
    exit 2
fi
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

echo "Building Tcl/Tk 9.0 from trixie's source packages into $prefix"
mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial" "$aptdir/etc"
echo "deb-src [signed-by=$keyring] ${mirror%/} trixie main" >"$aptdir/etc/sources.list"
apt_private() {
    apt-get -q -o Dir::Etc::SourceList="$aptdir/etc/sources.list" \
        -o Dir::Etc::SourceParts=/nonexistent \
        -o Dir::State::Lists="$aptdir/lists" \
        -o Dir::Cache="$aptdir/cache" \
        -o APT::Sandbox::User=root \
        "$@" </dev/null
}
apt_private update >"$aptdir/update.log" 2>&1 || { cat "$aptdir/update.log" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt_private source tcl9.0 tk9.0 >"$work/source.log" 2>&1) ||
    { cat "$work/source.log" >&2; exit 1; }
tcldir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'tcl9.0-*' | head -n 1)
tkdir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'tk9.0-*' | head -n 1)
[ -n "$tcldir" ] && [ -n "$tkdir" ] || { echo "$0: the source packages did not unpack" >&2; exit 2; }

# Runs a build step with its output in a log, shown when it fails.
step() {
    log=$1
    shift
    "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "$0: failed: $*" >&2; exit 1; }
}
jobs=$(nproc 2>/dev/null || echo 2)
rm -rf "$prefix"
# The script libraries stay plain files beside the libraries (no zip file
# system built into them), and no manual pages are installed.
cd "$tcldir/unix"
step "$work/tcl-configure.log" ./configure --prefix="$prefix" --disable-zipfs
step "$work/tcl-make.log" make -j "$jobs"
step "$work/tcl-install.log" make install-binaries install-libraries install-headers
# Debian's tclConfig.sh names the private headers under the installation,
# where Tk's build looks for them; they are put there as Debian's own
# packaging does.
for d in generic unix compat libtommath; do
    mkdir -p "$prefix/include/tcl-private/$d"
    cp "$tcldir/$d"/*.h "$prefix/include/tcl-private/$d/"
done
cd "$tkdir/unix"
step "$work/tk-configure.log" ./configure --prefix="$prefix" --with-tcl="$prefix/lib" --disable-zipfs
step "$work/tk-make.log" make -j "$jobs"
step "$work/tk-install.log" make install-binaries install-libraries install-headers
cd "$top"

echo 'puts "Tcl [info patchlevel] in [file dirname [info nameofexecutable]]"' | "$prefix/bin/tclsh9.0"
echo "$prefix" >"$stamp"
