#!/bin/sh
# Makes the Debian package, unpacks it into a scratch directory with
# dpkg-deb -x and uses it from there: its control fields and files, the Tcl
# package loaded and drawing under Xvfb, vxmread and the manual pages.
#   deb.sh cpack build-directory scratch-directory wish source-directory tcl-version
set -u
cpack=$1 build=$2 scratch=$3 wish=$4 src=$5 tclversion=$6
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
"$cpack" -G DEB -B "$scratch/pkg" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack"; }
deb="$scratch/pkg/vurdex_5.1.0_amd64.deb"
[ -s "$deb" ] || fail "no $deb"

# The control fields: name, version, architecture, and what it runs on.
info=$(dpkg-deb -f "$deb" Package Version Architecture Depends)
for want in "Package: vurdex" "Version: 5.1.0" "Architecture: amd64"; do
    printf '%s\n' "$info" | grep -qx "$want" || fail "control field \"$want\" in: $info"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in tcl$tclversion tk$tclversion libx11-6 libcairo2 libpng16-16 libc6 libfontconfig1 \
           fonts-dejavu-core; do
    printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$lib\( \|$\)" || fail "Depends lacks $lib: $depends"
done

# apt can install it: every dependency resolves (simulated, nothing changes).
if command -v apt-get >/dev/null 2>&1; then
    plan=$(apt-get -s -o Debug::NoLocking=1 install "$deb" 2>&1) || fail "apt-get -s install: $plan"
    printf '%s\n' "$plan" | grep -q "^Inst vurdex (5.1.0" || fail "apt-get -s install: $plan"
fi

root="$scratch/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
pkg="$root/usr/lib/tcltk/vurdex5.1.0"
for f in pkgIndex.tcl libvurdex5.1.0.so libvurdexbatch5.1.0.so vurdex.tcl vxstnd5.fnt vxxtnd5.fnt globe.map \
         countries50.map; do
    [ -s "$pkg/$f" ] || fail "the package directory lacks $f"
done
for f in usr/bin/vxmread usr/share/man/mann/vurdex.n.gz usr/share/man/mann/vxframe.n.gz \
         usr/share/man/mann/matrix.n.gz usr/share/man/man1/vxmread.1.gz \
         usr/share/doc/vurdex/commands.md usr/share/doc/vurdex/gallery.md; do
    [ -s "$root/$f" ] || fail "the package lacks /$f"
done
[ -x "$root/usr/bin/vxmread" ] || fail "vxmread is not executable"

# The Tcl package from the unpacked tree alone (no build tree, no installed
# copy): it loads, draws, and saves a picture and a metafile.
cat >"$scratch/draw.tcl" <<'TCL'
set auto_path [list $env(TCLLIBPATH) [info library]]
package require Vurdexter
set from [package ifneeded Vurdexter 5.1.0]
if {[string first $env(TCLLIBPATH) $from] < 0} { puts "loaded from elsewhere: $from"; exit 1 }
vxframe .p -width 400 -height 300
pack .p
update
matrix x f 50
matrix y f 50
for {set i 0} {$i < 50} {incr i} { x $i = $i; y $i = [expr {sin($i / 5.0)}] }
.p cmd vxenv 0 50 -1 1 0 0
.p cmd vxlab x "sin(x/5)" "From the package"
.p cmd vxline 50 x y
.p cmd vxmap globe 0 -180 180 -90 90
.p save as png $env(OUT)/plot.png
.p save close
.p save as vxmeta $env(OUT)/plot.vxm
.p save close
puts "drawn with $vxlibrary"
exit
TCL
out=$(env -u TCLLIBPATH TCLLIBPATH="$root/usr/lib/tcltk" OUT="$scratch" \
      sh "$src/tools/with-xvfb.sh" "$wish" "$scratch/draw.tcl" 2>&1) || fail "wish: $out"
printf '%s\n' "$out" | grep -qF "drawn with $pkg" || fail "wish: $out"
colours=$(identify -format '%k' "$scratch/plot.png") || fail "no picture"
[ "$colours" -gt 1 ] || fail "the picture is blank"

# The batch package from the unpacked tree, in tclsh without a display: its
# library finds the package library beside it.
cat >"$scratch/batch.tcl" <<'TCL'
set auto_path [list $env(TCLLIBPATH) [info library]]
package require Vurdexter::batch
vxstream s -device pdf -file $env(OUT)/batch.pdf -size 89x60mm
s cmd vxenv 0 1 0 1 0 0
s cmd vxlab x y "Without a display"
s close
puts "batch with $vxlibrary"
TCL
tclsh=$(command -v tclsh8.6 || command -v tclsh)
out=$(env -u TCLLIBPATH -u DISPLAY TCLLIBPATH="$root/usr/lib/tcltk" OUT="$scratch" \
      "$tclsh" "$scratch/batch.tcl" 2>&1) || fail "tclsh: $out"
printf '%s\n' "$out" | grep -qF "batch with $pkg" || fail "tclsh: $out"
errors=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$scratch/batch.pdf" 2>&1)
[ -z "$errors" ] || fail "the batch PDF: $errors"

# The Python package from the unpacked tree, with neither TCLLIBPATH nor a
# display: it finds the Tcl package installed beside it under the prefix.
pydir=$(dirname "$(find "$root/usr/lib" -path "*dist-packages/vurdex/__init__.py" | head -1)")
[ -f "$pydir/_config.py" ] || fail "the package lacks the Python package vurdex"
if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import tkinter, numpy" 2>/dev/null; then
    out=$(env -u TCLLIBPATH -u DISPLAY PYTHONPATH="$(dirname "$pydir")" OUT="$scratch" /usr/bin/python3 -c '
import os, numpy, vurdex
with vurdex.Stream(os.path.join(os.environ["OUT"], "python.pdf"), size="89x60mm") as fig:
    fig.plot(xlabel="x")
    fig.series("a", numpy.arange(2000.0), numpy.arange(2000.0) ** 0.5)
    print("python with", fig._vx_session.tk.call("set", "vxlibrary"))
' 2>&1) || fail "python3: $out"
    printf '%s\n' "$out" | grep -qF "python with $pkg" || fail "python3: $out"
    errors=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$scratch/python.pdf" 2>&1)
    [ -z "$errors" ] || fail "the Python PDF: $errors"
fi

# vxmread as installed: it finds the fonts beside itself.
"$root/usr/bin/vxmread" check "$scratch/plot.vxm" | grep -q ": ok, 1 page" || fail "vxmread check"
env -u VURDEX_LIB "$root/usr/bin/vxmread" replay "$scratch/plot.vxm" pdf "$scratch/plot.pdf" \
    2>"$scratch/replay.log" || { cat "$scratch/replay.log"; fail "vxmread replay"; }
errors=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$scratch/plot.pdf" 2>&1)
[ -z "$errors" ] || fail "the replayed PDF: $errors"

# The manual pages read as pages (with man where it is installed, else their
# header is checked).
for page in mann/vxframe.n mann/vurdex.n mann/matrix.n man1/vxmread.1; do
    name=$(basename "$page" | sed 's/\..*//')
    file="$root/usr/share/man/$page.gz"
    if command -v man >/dev/null 2>&1; then
        text=$(man -l "$file" 2>/dev/null | head -5)
        printf '%s\n' "$text" | grep -q "^ *$name - " || fail "man $page: $text"
    else
        gzip -dc "$file" | grep -q "^\.TH $name " || fail "$page has no header"
    fi
done
rm -rf "$scratch"
echo "package: made, unpacked, loaded and drawn"
