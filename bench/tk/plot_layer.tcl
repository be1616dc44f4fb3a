# Speed of the plotting layer: adding a series of a million points (from a
# Tcl list and from a matrix, on linear and log axes, with error bars) and
# drawing the plot again for a zoom, in a 1000 x 800 widget. Prints the
# median of three runs.
#   TCLLIBPATH=$PWD/build/lib sh tools/with-xvfb.sh wish bench/tk/plot_layer.tcl
package require Vurdexter
vxframe .p -width 1000 -height 800
pack .p
update

set n 1000000
set xs {}
set ys {}
for {set i 0} {$i < $n} {incr i} {
    lappend xs [expr {1 + $i * 0.001}]
    lappend ys [expr {2 + sin($i * 0.001)}]
}
matrix -persist mx f $n = $xs
matrix -persist my f $n = $ys

proc median {script} {
    set times {}
    for {set k 0} {$k < 3} {incr k} {
        # Fresh copies, so that no run finds the string forms of the last.
        uplevel #0 {set x [lrange $xs 0 end]; set y [lrange $ys 0 end]}
        lappend times [lindex [uplevel #0 [list time $script]] 0]
        update
    }
    expr {[lindex [lsort -integer $times] 1] / 1000.0}
}

foreach {what script} {
    "series from lists, linear axes"   {vurdex::plot .p; vurdex::series .p s -x $x -y $y}
    "series from matrices, linear axes" {vurdex::plot .p; vurdex::series .p s -x mx -y my}
    "series from lists, log axes"      {vurdex::plot .p -log xy; vurdex::series .p s -x $x -y $y}
    "series from lists, y error bars"  {vurdex::plot .p; vurdex::series .p s -x $x -y $y -yerr $x}
    "zoom (the plot drawn again)"      {vurdex::zoom .p 10 20 1 3}
} {
    puts [format "%-36s %8.1f ms" $what [median $script]]
}
exit
