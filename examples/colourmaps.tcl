# Colour maps: the sixteen colours of colour map 0 by index, colour map 1
# made from five control points with vxscmap1l and shown as a strip, and
# a third quantity drawn as the colour of points, with a colour bar.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Colour maps"]
$p configure -background white

# Colour map 1 from dark blue through cyan, green and yellow to dark red,
# in hue (degrees), lightness and saturation at five positions.
matrix pos f 5 = {0 0.25 0.5 0.75 1}
matrix hue f 5 = {250 190 120 60 0}
matrix light f 5 = {0.3 0.5 0.45 0.5 0.35}
matrix sat f 5 = {1 1 1 1 1}
matrix rev i 5 = {0 0 0 0 0}
$p cmd vxscmap1l 0 5 pos hue light sat rev

# Top: colour map 0, each entry a swatch with its index beneath.
$p cmd vxadv 0
$p cmd vxvpor 0.05 0.95 0.76 0.92
$p cmd vxwind 0 16 0 1
$p cmd vxrgb 0 0 0
$p cmd vxmtex t 1 0.5 0.5 "colour map 0: vxcol0 0 to 15 (0 is the background)"
$p cmd vxschr 0 0.8
for {set i 0} {$i < 16} {incr i} {
    $p cmd vxcol0 $i
    example::fillbox $p [expr {$i + 0.1}] [expr {$i + 0.9}] 0.35 1
    $p cmd vxrgb 0 0 0
    $p cmd vxmtex b -0.8 [expr {($i + 0.5) / 16}] 0.5 $i
}
# Entry 0 is the white background here, like entry 15: outlines show them.
foreach i {0 15} {
    matrix ox f 5 = [list [expr {$i + 0.1}] [expr {$i + 0.9}] [expr {$i + 0.9}] [expr {$i + 0.1}] [expr {$i + 0.1}]]
    matrix oy f 5 = {0.35 0.35 1 1 0.35}
    $p cmd vxline 5 ox oy
    ox delete
    oy delete
}
$p cmd vxschr 0 1

# Middle: colour map 1 as a strip of 100 steps of vxcol1, the control
# points marked beneath it.
$p cmd vxvpor 0.05 0.95 0.56 0.66
$p cmd vxwind 0 1 0 1
$p cmd vxmtex t 1 0.5 0.5 "colour map 1: vxcol1 0 to 1, five control points"
for {set i 0} {$i < 100} {incr i} {
    $p cmd vxcol1 [expr {$i / 99.0}]
    example::fillbox $p [expr {$i / 100.0}] [expr {($i + 1) / 100.0}] 0 1
}
# Two decimals for the labels, at the positions of the control points.
$p cmd vxrgb 0 0 0
$p cmd vxprec 1 2
$p cmd vxbox bcnt 0.25 0 bc 0 0
$p cmd vxprec 0 0

# Bottom: points of a spiral, coloured by their distance from the centre,
# with a colour bar on the right.
set n 300
matrix x f 1
matrix y f 1
$p cmd vxvpor 0.3 0.7 0.06 0.44
$p cmd vxwind -1 1 -1 1
$p cmd vxssym 0 0.7
for {set i 0} {$i < $n} {incr i} {
    set r [expr {double($i) / ($n - 1)}]
    set a [expr {18.0 * $r}]
    x 0 = [expr {$r * cos($a)}]
    y 0 = [expr {$r * sin($a)}]
    $p cmd vxcol1 $r
    $p cmd vxpoin 1 x y 9
}
$p cmd vxrgb 0 0 0
$p cmd vxbox bcnst 0 0 bcnstv 0 0
$p cmd vxmtex t 1 0.5 0.5 "a third quantity as colour"
$p cmd vxvpor 0.74 0.76 0.06 0.44
$p cmd vxwind 0 1 0 1
for {set i 0} {$i < 50} {incr i} {
    $p cmd vxcol1 [expr {$i / 49.0}]
    example::fillbox $p 0 1 [expr {$i / 50.0}] [expr {($i + 1) / 50.0}]
}
$p cmd vxrgb 0 0 0
$p cmd vxbox bc 0 0 bcmstv 0 0
$p cmd vxmtex r 4 0.5 0.5 "distance"

example::finish $p colourmaps
