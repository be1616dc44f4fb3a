# Zooming a vurdex::plot: the box zoom of the viewer draws the plot again
# for the box's data ranges, with fresh axes and tick labels, instead of
# magnifying the page. Drag a box with button 1, pan with button 2, press r
# to see the whole plot again; vurdex::zoom does the same from a script.
source [file join [file dirname [info script]] example.tcl]
set p [example::viewer "vurdex::plot: zoom"]

# A slow wave with a fast ripple: the ripple shows when zoomed in.
set t {}
set y {}
for {set i 0} {$i < 4000} {incr i} {
    set s [expr {20.0 * $i / 3999}]
    lappend t $s
    lappend y [expr {sin($s / 3.0) + 0.05 * sin(40 * $s)}]
}
vurdex::plot $p -title "A ripple on a slow wave" -xlabel "t (ms)" -ylabel "U (mV)"
vurdex::series $p signal -x $t -y $y -label "signal"

# As a drag with button 1 from (60, 40) to (360, 300) would.
vurdex::zoombox $p 60 40 360 300
update
example::finish $p plotzoom
