# Times vurdex::contour of a 1000 x 1000 grid at 10 levels with its bands,
# lines and labels, written as PDF by a batch stream (89 x 60 mm), five
# times after one to warm up; prints the median in milliseconds.
#   TCLLIBPATH=build/lib tclsh bench/contour/layer.tcl
package require Vurdexter::batch

set n 1000
set file [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] vx_layer_bands[pid].pdf]
# The field of bench/contour/matplotlib_layer.py: row i at x = i / 999,
# column j at y = j / 999.
matrix -persist z d $n $n
for {set i 0} {$i < $n} {incr i} {
    set x [expr {$i / 999.0}]
    for {set j 0} {$j < $n} {incr j} {
        set y [expr {$j / 999.0}]
        z $i $j = [expr {sin(3 * $x) * cos(2 * $y) + 0.5 * exp(-(($x - 0.6) ** 2 + ($y - 0.4) ** 2) / 0.05)}]
    }
}
matrix -persist t d $n
t linspace 0 1

proc once {file} {
    vxstream fig -device pdf -file $file -size 89x60mm
    vurdex::plot fig -style paper -xlabel "x (m)" -ylabel "y (m)"
    vurdex::contour fig c -data z -x t -y t -levels 10 -labels 1 -colormap viridis
    fig close
}

once $file
set times {}
for {set k 0} {$k < 5} {incr k} {
    set t0 [clock microseconds]
    once $file
    lappend times [expr {([clock microseconds] - $t0) / 1000.0}]
}
file delete $file
puts [lindex [lsort -real $times] 2]
