# Errors that stay in the script: a fatal library error, a failed save and a
# refused colour map are Tcl errors the script catches, and the widget plots
# on. The page shows a polygon of 5000 points filled whole and a hatched one,
# with the messages the errors gave.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Errors that stay errors"]

# A tick spacing far too small for its axis ends the command, not wish.
$p cmd vxenv 0 1000 0 1 0 -2
catch {$p cmd vxbox bcnst 0.01 0 bcnst 0 0} fatal
# Writing to a full device fails the save, with the file and the reason.
catch {$p save as psc /dev/full} full
# A colour map no allocation can honour is refused before anything happens.
catch {$p cmd vxscmap1n 2147483647} huge

$p cmd vxadv 0
$p cmd vxcol0 15
$p cmd vxenv -1.4 1.4 -1.2 1.6 1 0
$p cmd vxlab "" "" "A polygon of 5000 points, filled whole"

# A five-petalled rose of 5000 points, more than a driver takes in one fill:
# it is cut into pieces that cover the same area.
set n 5000
set xs {}
set ys {}
for {set i 0} {$i < $n} {incr i} {
    set t [expr {2 * acos(-1) * $i / $n}]
    set r [expr {0.35 + 0.65 * abs(cos(2.5 * $t))}]
    lappend xs [expr {$r * cos($t)}]
    lappend ys [expr {$r * sin($t)}]
}
matrix rx f $n = $xs
matrix ry f $n = $ys
$p cmd vxcol0 9
$p cmd vxfill $n rx ry

# A hatched square: saved, it stays one fill with its pattern.
matrix hx f 4 = {-1.1 -0.6 -0.6 -1.1}
matrix hy f 4 = {-1.1 -1.1 -0.6 -0.6}
$p cmd vxcol0 3
$p cmd vxpsty 7
$p cmd vxfill 4 hx hy
$p cmd vxpsty 0

# The messages, one per line along the top.
$p cmd vxcol0 1
$p cmd vxschr 0 0.4
set line 0
foreach message [list $fatal $full [string trim $huge]] {
    $p cmd vxmtex t [expr {-1.5 - 1.6 * $line}] 0.02 0 $message
    incr line
}

example::finish $p errors
