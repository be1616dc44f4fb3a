# A trace of 10 million points through the plotting layer from Tcl: the
# series added and drawn, a zoom drawn, and the whole drawn again, in a
# 1000 x 800 widget. The data are read from the .npy files line.py wrote
# (not timed), as a Tcl script reads a recording.
#   wish bench/python/line.tcl directory
package require Vurdexter
vxframe .p -width 1000 -height 800
pack .p
update
set dir [lindex $argv 0]
vurdex::load [file join $dir t.npy] -matrix t -persist
vurdex::load [file join $dir y.npy] -matrix y -persist

proc median {script} {
    set times {}
    for {set k 0} {$k < 5} {incr k} {
        update
        lappend times [lindex [uplevel #0 [list time "$script; update"]] 0]
    }
    expr {[lindex [lsort -integer $times] 2] / 1000.0}
}
puts [format "%-36s %9.1f ms" "tcl: series drawn" \
          [median {vurdex::plot .p; vurdex::series .p s -x t -y y}]]
puts [format "%-36s %9.1f ms" "tcl: zoom drawn" [median {vurdex::zoom .p 20 40 -2 2}]]
puts [format "%-36s %9.1f ms" "tcl: whole drawn again" [median {vurdex::zoom .p reset}]]
exit
