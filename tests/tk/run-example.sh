#!/bin/sh
# Runs one Tcl example in batch (under the Xvfb the caller provides) and
# checks the PostScript file it writes with Ghostscript.
#   run-example.sh wish example.tcl outdir
set -e
wish=$1 example=$2 out=$3
name=$(basename "$example" .tcl)
rm -f "$out/$name.ps"
VX_EXAMPLES_BATCH=1 VX_EXAMPLES_OUT="$out" "$wish" "$example"
test -s "$out/$name.ps"
errors=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$out/$name.ps" 2>&1)
[ -z "$errors" ] || { echo "$errors"; exit 1; }
