# One drawing of a series of n points (floats: x from 0 to 1, y a sine) in
# a 1000 x 800 widget, in a process of its own, by one of two paths:
#   matrix  the plotting commands on the two matrices (vxenv, vxline)
#   layer   vurdex::plot and vurdex::series on the same matrices
# Prints "path milliseconds peak-MB": the time of the drawing up to the
# window's update, and the process's peak resident size afterwards. With
# "warm" the same path first draws a series of ten points, so that what
# the first plot of a process costs once (the layer's procedures compiled,
# its fonts loaded) is left out.
#   TCLLIBPATH=... wish layer_series.tcl matrix|layer n ?warm?
package require Vurdexter
lassign $argv path n warm
proc peak_mb {} {
    set f [open /proc/self/status]
    set status [read $f]
    close $f
    regexp {VmHWM:\s+(\d+)} $status - kb
    expr {$kb / 1024.0}
}
vxframe .p -width 1000 -height 800
pack .p
update
matrix -persist x f $n
matrix -persist y f $n
x linspace 0 1
y linspace 0 62.8
y apply sin
update
switch -- $path {
    matrix {set script {.p cmd vxenv 0 1 -1 1 0 0; .p cmd vxline $n $x $y; update}}
    layer {set script {vurdex::plot .p; vurdex::series .p s -x $x -y $y; update}}
}
if {$warm eq "warm"} {
    matrix -persist wx f 10
    matrix -persist wy f 10
    wx linspace 0 1
    wy linspace 0 1
    apply [list {n x y} $script] 10 wx wy
}
set x x
set y y
set us [lindex [time $script] 0]
puts [format "%s %.1f %.1f" $path [expr {$us / 1000.0}] [peak_mb]]
exit
