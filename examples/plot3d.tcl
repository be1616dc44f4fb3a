# A surface drawn as lines with hidden lines removed: a damped ripple
# sin(r)/r on a 51 x 51 grid, with vertical lines down to the base along
# the front edges and grid lines on the two back walls of the box.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Surface with hidden lines, sides and back grid"]

set n 51
matrix x f $n
matrix y f $n
matrix z f $n $n
for {set i 0} {$i < $n} {incr i} {
    x $i = [expr {-8 + 16.0 * $i / ($n - 1)}]
    y $i = [expr {-8 + 16.0 * $i / ($n - 1)}]
}
for {set i 0} {$i < $n} {incr i} {
    for {set j 0} {$j < $n} {incr j} {
        set r [expr {hypot([x $i], [y $j])}]
        z $i $j = [expr {$r == 0 ? 1.0 : sin($r) / $r}]
    }
}

$p cmd vxadv 0
$p cmd vxvpor 0.0 1.0 0.0 0.92
$p cmd vxwind -1.95 1.95 -1.4 2.2
$p cmd vxw3d 2 2 1.4 -8 8 -8 8 -0.3 1 35 -60
$p cmd vxcol0 15
$p cmd vxmtex t 1.5 0.5 0.5 "sin(r)/r with sides and a back grid"
# "d" in the z options asks the 3-D plots for the back-wall grid, in the
# colour current here; the z ticks every 0.2.
$p cmd vxcol0 7
$p cmd vxbox3 bnstu x 0 0 bnstu y 0 0 bcdmnstuv z 0.2 0
$p cmd vxcol0 3
# Lines both ways (3) and the front sides (1).
$p cmd plot3d x y z 3 1

example::finish $p plot3d
