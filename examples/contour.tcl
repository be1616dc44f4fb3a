# Contour lines of a field with a peak, a trough and a saddle between them,
# each line labelled with its level; negative levels dashed.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Labelled contours"]

# The field on a 61 x 41 grid over -3..3 by -2..2; xg and yg give the world
# coordinate of each grid row and column (the vxtr1 transform).
set nx 61
set ny 41
matrix z f $nx $ny
matrix xg f $nx
matrix yg f $ny
for {set i 0} {$i < $nx} {incr i} { xg $i = [expr {-3 + 6.0 * $i / ($nx - 1)}] }
for {set j 0} {$j < $ny} {incr j} { yg $j = [expr {-2 + 4.0 * $j / ($ny - 1)}] }
for {set i 0} {$i < $nx} {incr i} {
    set x [xg $i]
    for {set j 0} {$j < $ny} {incr j} {
        set y [yg $j]
        set a [expr {($x - 1) * ($x - 1) + $y * $y}]
        set b [expr {($x + 1.2) * ($x + 1.2) + ($y - 0.4) * ($y - 0.4)}]
        z $i $j = [expr {exp(-$a) - 0.8 * exp(-$b) + 0.05 * $x * $y}]
    }
}
matrix below f 4 = {-0.7 -0.5 -0.3 -0.1}
matrix above f 5 = {0.1 0.3 0.5 0.7 0.9}

$p cmd vxcol0 1
$p cmd vxenv -3 3 -2 2 1 0
$p cmd vxcol0 15
$p cmd vxlab "x" "y" "Labelled contours"

# Labels 0.006 from their line, at 0.5 times the character height, one
# every 0.3 of the page along each line; two significant digits.
$p cmd vx_setcontlabelparam 0.006 0.5 0.3 1
$p cmd vx_setcontlabelformat 4 2
$p cmd vxcol0 11
$p cmd vxlsty 2
$p cmd vxcont z below vxtr1 xg yg
$p cmd vxcol0 2
$p cmd vxlsty 1
$p cmd vxcont z above vxtr1 xg yg
$p cmd vx_setcontlabelparam 0.006 0.3 0.1 0

example::finish $p contour
