# A mesh: the function x exp(-x^2 - y^2) on a 41 x 41 grid drawn as lines
# of constant x and of constant y, hidden where the surface covers them
# from above and from below, coloured by height along colour map 1, with
# the axes of the 3-D box.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Mesh with hidden lines"]

set n 41
matrix x f $n
matrix y f $n
matrix z f $n $n
for {set i 0} {$i < $n} {incr i} {
    x $i = [expr {-2 + 4.0 * $i / ($n - 1)}]
    y $i = [expr {-2 + 4.0 * $i / ($n - 1)}]
}
for {set i 0} {$i < $n} {incr i} {
    for {set j 0} {$j < $n} {incr j} {
        set u [x $i]
        set v [y $j]
        z $i $j = [expr {$u * exp(-$u * $u - $v * $v)}]
    }
}

# Colour map 1 from blue through green to red.
matrix pos f 2 = {0 1}
matrix hue f 2 = {240 0}
matrix light f 2 = {0.5 0.5}
matrix sat f 2 = {1 1}
matrix rev i 2 = {0 0}
$p cmd vxscmap1l 0 2 pos hue light sat rev

# The 2-D window holds the projected box: a base of 2 by 2 and a height of
# 1.2, seen from 30 degrees above, turned by 45 degrees.
$p cmd vxadv 0
$p cmd vxvpor 0.0 1.0 0.0 0.92
$p cmd vxwind -2.1 2.1 -1.6 2.0
$p cmd vxw3d 2 2 1.2 -2 2 -2 2 -0.45 0.45 30 45
# Labels of up to four characters (-0.4) before a common factor is used.
$p cmd vxszax 4 0
$p cmd vxcol0 15
$p cmd vxmtex t 1.5 0.5 0.5 "x e#u-x#u2#d-y#u2#d#d as a mesh"
$p cmd vxbox3 bnstu x 0 0 bnstu y 0 0 bcdmnstuv z 0 0
# Lines both ways (3), coloured by height (4).
$p cmd vxmesh x y z 7

example::finish $p mesh
