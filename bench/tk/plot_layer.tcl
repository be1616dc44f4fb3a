# Speed of the plotting layer: adding a series of a million points (from a
# Tcl list and from a matrix, on linear and log axes, with error bars, in
# seconds since 1970 on a plain and on a time axis) and drawing the plot
# again for a zoom, in a 1000 x 800 widget. Prints the median of three runs,
# of seven for the time axis against the plain one.
#   TCLLIBPATH=$PWD/build/lib sh tools/with-xvfb.sh wish bench/tk/plot_layer.tcl
package require Vurdexter
vxframe .p -width 1000 -height 800
pack .p
update

set n 1000000
set xs {}
set ys {}
set ts {}
for {set i 0} {$i < $n} {incr i} {
    lappend xs [expr {1 + $i * 0.001}]
    lappend ys [expr {2 + sin($i * 0.001)}]
    # A reading a second from 14 September 2020, in seconds since 1970.
    lappend ts [expr {1.6e9 + $i}]
}
matrix -persist mx f $n = $xs
matrix -persist my f $n = $ys

proc median {setup script {runs 3}} {
    set times {}
    for {set k 0} {$k < $runs} {incr k} {
        # Fresh copies, so that no run finds the string forms of the last.
        uplevel #0 {set x [lrange $xs 0 end]; set y [lrange $ys 0 end]; set t [lrange $ts 0 end]}
        uplevel #0 $setup
        update
        lappend times [lindex [uplevel #0 [list time $script]] 0]
        update
    }
    expr {[lindex [lsort -integer $times] [expr {$runs / 2}]] / 1000.0}
}

# Each row: what is timed, what is done before (not timed), the script.
foreach {what setup script} {
    "series from lists, linear axes"   {vurdex::plot .p} {vurdex::series .p s -x $x -y $y}
    "series from matrices, linear axes" {vurdex::plot .p} {vurdex::series .p s -x mx -y my}
    "series from lists, log axes"      {vurdex::plot .p -log xy} {vurdex::series .p s -x $x -y $y}
    "series from lists, y error bars"  {vurdex::plot .p} {vurdex::series .p s -x $x -y $y -yerr $x}
    "zoom, with the error bars"        {} {vurdex::zoom .p 10 20 1 3}
    "zoom, without error bars"         {vurdex::plot .p; vurdex::series .p s -x $x -y $y}
                                       {vurdex::zoom .p 10 20 1 3}
} {
    puts [format "%-36s %8.1f ms" $what [median $setup $script]]
}

# A time axis against a plain one over the same seconds since 1970, in
# turns, so that both meet the same load of the machine: the median of
# seven runs each.
foreach {what setup script} {
    "seconds since 1970, plain axis"   {vurdex::plot .p} {vurdex::series .p s -x $t -y $y}
    "seconds since 1970, time axis"    {vurdex::plot .p -xtime 1} {vurdex::series .p s -x $t -y $y}
    "zoom, seconds on a plain axis"    {vurdex::plot .p; vurdex::series .p s -x $t -y $y}
                                       {vurdex::zoom .p 1.6001e9 1.6002e9 1 3}
    "zoom, seconds on a time axis"     {vurdex::plot .p -xtime 1; vurdex::series .p s -x $t -y $y}
                                       {vurdex::zoom .p 1.6001e9 1.6002e9 1 3}
} {
    lappend pairs $what [list $setup $script]
}
set result {}
for {set k 0} {$k < 7} {incr k} {
    foreach {what run} $pairs {
        dict lappend result $what [expr {[median {*}$run 1] * 1000}]
    }
}
dict for {what times} $result {
    puts [format "%-36s %8.1f ms" $what [expr {[lindex [lsort -real $times] 3] / 1000.0}]]
}
exit
