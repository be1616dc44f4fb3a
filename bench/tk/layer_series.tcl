# One drawing of a series of n points (floats: x from 0 to 1, y a sine) in
# a 1000 x 800 widget, in a process of its own, by one of two paths:
#   matrix  the plotting commands on the two matrices (vxenv, vxline)
#   layer   vurdex::plot and vurdex::series on the same matrices
# Prints "path milliseconds peak-MB": the time of the drawing up to the
# window's update, and the process's peak resident size afterwards.
#   TCLLIBPATH=... wish layer_series.tcl matrix|layer n
package require Vurdexter
lassign $argv path n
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
    matrix {set script {.p cmd vxenv 0 1 -1 1 0 0; .p cmd vxline $n x y; update}}
    layer {set script {vurdex::plot .p; vurdex::series .p s -x x -y y; update}}
}
set us [lindex [time $script] 0]
puts [format "%s %.1f %.1f" $path [expr {$us / 1000.0}] [peak_mb]]
exit
