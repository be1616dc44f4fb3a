# A shaded surface lit from a light source: two hills and a hollow on a
# 45 x 45 grid painted as triangles whose brightness follows their angle to
# the light, along a colour map 1 ramp, and contour lines on the floor of
# the box in the colours of their levels.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Shaded surface with a light source"]

set n 45
matrix x f $n
matrix y f $n
matrix z f $n $n
for {set i 0} {$i < $n} {incr i} {
    x $i = [expr {-3 + 6.0 * $i / ($n - 1)}]
    y $i = [expr {-3 + 6.0 * $i / ($n - 1)}]
}
for {set i 0} {$i < $n} {incr i} {
    for {set j 0} {$j < $n} {incr j} {
        set u [x $i]
        set v [y $j]
        set a [expr {($u - 1) * ($u - 1) + ($v - 0.5) * ($v - 0.5)}]
        set b [expr {($u + 1.2) * ($u + 1.2) + ($v + 1) * ($v + 1)}]
        set c [expr {($u + 0.5) * ($u + 0.5) + ($v - 1.6) * ($v - 1.6)}]
        z $i $j = [expr {exp(-$a) + 0.7 * exp(-$b / 0.8) - 0.6 * exp(-$c / 0.5)}]
    }
}
# Nine contour levels from the hollow to the top of the first hill.
matrix levels f 9
for {set k 0} {$k < 9} {incr k} { levels $k = [expr {-0.5 + 1.4 * $k / 8}] }

# Colour map 1: a ramp from dark blue to pale yellow, so that triangles
# facing the light are bright and those seen edge-on from it are dark.
matrix pos f 3 = {0 0.5 1}
matrix hue f 3 = {240 180 60}
matrix light f 3 = {0.15 0.45 0.85}
matrix sat f 3 = {0.8 0.7 0.9}
matrix rev i 3 = {0 0 0}
$p cmd vxscmap1l 0 3 pos hue light sat rev

$p cmd vxadv 0
$p cmd vxvpor 0.0 1.0 0.0 0.92
$p cmd vxwind -1.7 1.7 -1.5 2.0
# The z range reaches well below the surface, so that the floor shows
# in front of it.
$p cmd vxw3d 2 2 1.6 -3 3 -3 3 -2.6 1.1 28 -35
$p cmd vxcol0 15
$p cmd vxmtex t 1.5 0.5 0.5 "A lit surface with contours on its floor"
$p cmd vxbox3 bnstu x 0 0 bnstu y 0 0 bcmnstuv z 0 0
# The light high up in front, to the left.
$p cmd vxlightsource -6 -8 9
# Base contours (32), the triangles coloured by the light.
$p cmd vxsurf3d x y z $n $n 32 levels

example::finish $p surf3d
