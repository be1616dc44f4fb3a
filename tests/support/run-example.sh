#!/bin/sh
# Runs one example in batch, in tclsh (without a display), in wish (under
# the Xvfb the caller provides) or, for a Python example, in python3
# (without a display), and checks what it writes: a PNG picture that is not
# blank, and PDF and PostScript files that Ghostscript reads.
#   run-example.sh shell example.tcl|example.py outdir
set -e
shell=$1 example=$2 out=$3
name=$(basename "$example")
name=${name%.*}
rm -f "$out/$name.png" "$out/$name.pdf" "$out/$name.ps"
VX_EXAMPLES_BATCH=1 VX_EXAMPLES_OUT="$out" "$shell" "$example"
for ext in png pdf ps; do
    test -s "$out/$name.$ext" || { echo "$name.$ext was not written"; exit 1; }
done
for ext in pdf ps; do
    errors=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$out/$name.$ext" 2>&1)
    [ -z "$errors" ] || { echo "$name.$ext: $errors"; exit 1; }
done
# Not blank: at least one pixel in two hundred differs from the corner's
# colour (the background).
size=$(identify -format '%w %h' "$out/$name.png")
corner=$(convert "$out/$name.png" -format '%[pixel:p{0,0}]' info:)
differ=$(convert "$out/$name.png" \( +clone -fill "$corner" -colorize 100 \) \
    -compose difference -composite -threshold 0 -format '%[fx:mean*w*h]' info:)
set -- $size
awk -v d="$differ" -v n="$(($1 * $2))" 'BEGIN { exit !(d * 200 >= n) }' ||
    { echo "$name.png is blank: $differ of $(($1 * $2)) pixels differ from the background"; exit 1; }
echo "$name: $differ of $(($1 * $2)) pixels drawn"
