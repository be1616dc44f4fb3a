# A shade plot: a field filled in ten bands whose colours run along colour
# map 1, contour lines where the bands meet, and a colour bar that names
# the levels.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Shade plot with a colour bar"]

# Two waves and a bump on a 101 x 81 grid over 0..10 by 0..8.
set nx 101
set ny 81
matrix z f $nx $ny
for {set i 0} {$i < $nx} {incr i} {
    set x [expr {10.0 * $i / ($nx - 1)}]
    for {set j 0} {$j < $ny} {incr j} {
        set y [expr {8.0 * $j / ($ny - 1)}]
        set r2 [expr {($x - 6) * ($x - 6) + ($y - 5) * ($y - 5)}]
        z $i $j = [expr {sin(0.8 * $x) * cos(0.6 * $y) + 1.2 * exp(-$r2 / 3)}]
    }
}
# Eleven levels from -1 to 2.2: ten bands.
set nlev 11
matrix levels f $nlev
for {set k 0} {$k < $nlev} {incr k} { levels $k = [expr {-1 + 3.2 * $k / ($nlev - 1)}] }

# Colour map 1 from blue through cyan, green and yellow to red.
matrix pos f 2 = {0 1}
matrix hue f 2 = {240 0}
matrix light f 2 = {0.45 0.5}
matrix sat f 2 = {0.9 0.9}
matrix rev i 2 = {0 0}
$p cmd vxscmap1l 0 2 pos hue light sat rev

# The plot: bands filled with pen width 1, white (colour 15) contour lines
# one unit wide where they meet, blocks of whole cells filled at once
# (rect 1), axes over them.
$p cmd vxadv 0
$p cmd vxvpor 0.1 0.8 0.12 0.9
$p cmd vxwind 0 10 0 8
$p cmd vxshades z 0 10 0 8 levels 1 15 1 1
$p cmd vxcol0 15
$p cmd vxbox bcnst 0 0 bcnstv 0 0
$p cmd vxlab "x" "y" "Shade plot in ten bands"

# The colour bar: the same levels over a ramp from the lowest to the
# highest, one band after another, with the levels on its right.
matrix ramp f 2 $nlev
for {set k 0} {$k < $nlev} {incr k} {
    ramp 0 $k = [levels $k]
    ramp 1 $k = [levels $k]
}
$p cmd vxvpor 0.86 0.89 0.12 0.9
$p cmd vxwind 0 1 -1 2.2
$p cmd vxshades ramp 0 1 -1 2.2 levels 1 0 0 1
$p cmd vxcol0 15
$p cmd vxbox bc 0 0 bcmstv 0 0

example::finish $p shades
