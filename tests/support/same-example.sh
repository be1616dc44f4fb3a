#!/bin/sh
# Runs one Tcl example in batch twice, in wish (under the Xvfb the caller
# provides, its plot a widget) and in tclsh without a display (its plot a
# batch stream), and checks that both write the same files, byte for byte:
# the creation date of a PDF and the surface numbers of an SVG aside, which
# name the moment and the process.
#   same-example.sh wish tclsh example.tcl outdir
set -e
wish=$1 tclsh=$2 example=$3 out=$4
name=$(basename "$example" .tcl)
rm -rf "$out/$name.wish" "$out/$name.tclsh"
mkdir -p "$out/$name.wish" "$out/$name.tclsh"
VX_EXAMPLES_BATCH=1 VX_EXAMPLES_OUT="$out/$name.wish" "$wish" "$example" >/dev/null
VX_EXAMPLES_BATCH=1 VX_EXAMPLES_OUT="$out/$name.tclsh" env -u DISPLAY "$tclsh" "$example" >/dev/null
# What may differ, put to one text.
plain() {
    sed -e 's/^\(   \/CreationDate\) (D:[0-9]*Z)$/\1 ()/' -e 's/surface[0-9][0-9]*/surface/g' "$1"
}
files=0
for a in "$out/$name.wish"/*; do
    file=$(basename "$a")
    b="$out/$name.tclsh/$file"
    [ -f "$b" ] || { echo "$file: written by wish only"; exit 1; }
    plain "$a" >"$out/$name.wish.plain"
    plain "$b" >"$out/$name.tclsh.plain"
    cmp -s "$out/$name.wish.plain" "$out/$name.tclsh.plain" ||
        { echo "$file: wish and tclsh wrote different files"; exit 1; }
    files=$((files + 1))
done
rm -f "$out/$name.wish.plain" "$out/$name.tclsh.plain"
[ "$(ls "$out/$name.tclsh" | wc -l)" = "$files" ] || { echo "tclsh wrote files wish did not"; exit 1; }
[ "$files" -ge 3 ] || { echo "only $files files written"; exit 1; }
echo "$name: $files files, the same from wish and tclsh"
