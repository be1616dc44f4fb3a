# Fills and hatches: the area between two curves filled solid, the part
# above a threshold hatched, and the nine fill patterns of vxpsty with a
# pattern of one's own from vxpat.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Fills and hatches"]
$p configure -background white

# Left: a band between two curves, as one polygon: along the upper curve
# and back along the lower one. A polygon holds at most 256 points.
set n 100
matrix bx f [expr {2 * $n}]
matrix by f [expr {2 * $n}]
matrix ux f $n
matrix uy f $n
matrix ly f $n
for {set i 0} {$i < $n} {incr i} {
    set t [expr {10.0 * $i / ($n - 1)}]
    set upper [expr {2 + sin($t) + 0.3 * $t}]
    set lower [expr {0.5 + 0.5 * sin($t + 1) + 0.2 * $t}]
    ux $i = $t
    uy $i = $upper
    ly $i = $lower
    bx $i = $t
    by $i = $upper
    bx [expr {2 * $n - 1 - $i}] = $t
    by [expr {2 * $n - 1 - $i}] = $lower
}
$p cmd vxrgb 0 0 0
$p cmd vxadv 0
$p cmd vxvpor 0.1 0.5 0.15 0.85
$p cmd vxwind 0 10 0 6
$p cmd vxcol0 7
$p cmd vxfill [expr {2 * $n}] bx by

# The upper curve above 4.5, hatched at 45 degrees: the polygon runs along
# the curve where it is above and closes along the line y = 4.5.
matrix hx f [expr {$n + 2}]
matrix hy f [expr {$n + 2}]
set k 0
for {set i 0} {$i < $n} {incr i} {
    if {[uy $i] > 4.5} {
        if {$k == 0} { hx 0 = [ux $i]; hy 0 = 4.5; set k 1 }
        hx $k = [ux $i]
        hy $k = [uy $i]
        incr k
        set last [ux $i]
    }
}
hx $k = $last
hy $k = 4.5
incr k
$p cmd vxcol0 1
$p cmd vxpsty 3
$p cmd vxfill $k hx hy
$p cmd vxpsty 0

$p cmd vxrgb 0 0 0
$p cmd vxline $n ux uy
$p cmd vxline $n ux ly
$p cmd vxlsty 2
$p cmd vxjoin 0 4.5 10 4.5
$p cmd vxlsty 1
$p cmd vxbox bcnst 0 0 bcnstv 0 0
$p cmd vxlab "t" "value" "A band and a threshold"

# Right: one square per pattern in a viewport without a frame, four rows
# of three, labelled in smaller text.
$p cmd vxvpor 0.56 0.98 0.08 0.92
$p cmd vxwind 0 3 0 4
$p cmd vxschr 0 0.7
matrix sx f 4
matrix sy f 4
proc square {column row label} {
    global p
    set top [expr {4 - $row - 0.05}]
    set bottom [expr {$top - 0.7}]
    sx 0 = [expr {$column + 0.12}]; sx 1 = [expr {$column + 0.88}]
    sx 2 = [expr {$column + 0.88}]; sx 3 = [expr {$column + 0.12}]
    sy 0 = $top; sy 1 = $top; sy 2 = $bottom; sy 3 = $bottom
    $p cmd vxfill 4 sx sy
    $p cmd vxrgb 0 0 0
    $p cmd vxptex [expr {$column + 0.5}] [expr {$bottom - 0.17}] 1 0 0.5 $label
}
set colours {9 1 3 8 13 11 14 10 12}
for {set patt 0} {$patt < 9} {incr patt} {
    $p cmd vxcol0 [lindex $colours $patt]
    $p cmd vxpsty $patt
    square [expr {$patt % 3}] [expr {$patt / 3}] "vxpsty $patt"
}
# A pattern of one's own: lines at 15 and -60 degrees, 1 and 3 mm apart.
# vxpat replaces the hatch that vxpsty loads, so it comes after vxpsty.
$p cmd vxpsty 1
matrix inc i 2 = {150 -600}
matrix del i 2 = {1000 3000}
$p cmd vxpat 2 inc del
$p cmd vxcol0 4
square 1 3 "vxpat 2 inc del"
$p cmd vxpsty 0

example::finish $p fills
