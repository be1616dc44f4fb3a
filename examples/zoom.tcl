# Zoom, pan and save: a plot in a viewer with scroll bars. Drag a box with
# button 1 to zoom, drag with button 2 to pan, press r to see everything
# again, button 3 for a menu with "Save as PostScript...".
#
# The script itself zooms in on the detail and saves what is shown.
source [file join [file dirname [info script]] example.tcl]
set p [example::viewer "Zoom and save"]

# A slow wave with a fast ripple: the ripple only shows when zoomed in.
set n 4000
matrix x f $n
matrix y f $n
for {set i 0} {$i < $n} {incr i} {
    set t [expr {20.0 * $i / ($n - 1)}]
    x $i = $t
    y $i = [expr {sin($t / 3.0) + 0.05 * sin(40 * $t)}]
}
$p cmd vxcol0 1
$p cmd vxenv 0 20 -1.2 1.2 0 0
$p cmd vxcol0 15
$p cmd vxlab t signal "A ripple on a slow wave"
$p cmd vxcol0 3
$p cmd vxline $n x y

# Zoom into a box of pixels around the top left of the graph, as a drag
# with button 1 would.
vurdex::zoombox $p 60 40 360 300
update
example::finish $p zoom
