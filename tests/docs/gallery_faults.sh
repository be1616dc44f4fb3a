#!/bin/sh
# The gallery check finds what has drifted: a copy of the tool, the
# examples and the pages gets one fault at a time.
#   gallery_faults.sh tclsh source-directory scratch-directory
set -u
tclsh=$1 src=$2 scratch=$3
failures=0

fresh() {
    rm -rf "$scratch"
    mkdir -p "$scratch/tools"
    cp "$src/tools/gallery.tcl" "$scratch/tools/"
    cp -r "$src/examples" "$src/docs" "$scratch/"
}

expect_fault() {
    out=$("$tclsh" "$scratch/tools/gallery.tcl" -check 2>&1)
    status=$?
    if [ $status -eq 0 ] || ! printf '%s\n' "$out" | grep -qF -- "$2"; then
        echo "FAIL: $1: status $status, wanted: $2"
        printf '%s\n' "$out" | head -3
        failures=$((failures + 1))
    fi
}

fresh
"$tclsh" "$scratch/tools/gallery.tcl" -check ||
    { echo "FAIL: the gallery as committed"; failures=$((failures + 1)); }

fresh
sed -i 's/^\$p cmd vxenv 0 10 0 1000 0 0$/$p cmd vxenv 0 10 0 1200 0 0/' "$scratch/examples/errorbars.tcl"
grep -q "0 1200 0 0" "$scratch/examples/errorbars.tcl" || echo "FAIL: the edit did not apply"
expect_fault "a script changed" "docs/gallery.md differs from the examples"

fresh
sed -i '1s/.*/# A caption of another plot./' "$scratch/examples/fills.tcl"
expect_fault "a caption changed" "docs/gallery.md differs from the examples"

fresh
cp "$scratch/examples/fills.tcl" "$scratch/examples/newplot.tcl"
expect_fault "an example left out" "examples/newplot.tcl is not in the gallery"

fresh
rm "$scratch/docs/gallery/shades.png"
expect_fault "a picture missing" "docs/gallery/shades.png is missing"

fresh
rm "$scratch/examples/polarmap.tcl"
expect_fault "an example removed" "examples/polarmap.tcl is in the gallery but does not exist"

fresh
sed -i 's/^set widget_examples {zoom /set widget_examples {nosuch zoom /' "$scratch/tools/gallery.tcl"
expect_fault "a widget example not in the gallery" "examples/nosuch.tcl needs the widget but is not in the gallery"

rm -rf "$scratch"
[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "gallery faults: all found"
