# A colour bar beside a shade plot: a temperature field filled in bands by
# vxshades from the -draw script of a vurdex::plot (which runs each time the
# plot is drawn, so a zoom shows the field again with fresh axes), and the
# colour bar of the same levels in the same colours.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::colorbar beside vxshades"]

# The field on a 61 x 61 grid over 0..1 by 0..1: a warm and a cool spot.
set n 61
matrix -persist field f $n $n
for {set i 0} {$i < $n} {incr i} {
    set x [expr {double($i) / ($n - 1)}]
    for {set j 0} {$j < $n} {incr j} {
        set y [expr {double($j) / ($n - 1)}]
        field $i $j = [expr {20 + 15 * exp(-(($x - 0.3) ** 2 + ($y - 0.6) ** 2) / 0.05)
                                - 10 * exp(-(($x - 0.75) ** 2 + ($y - 0.3) ** 2) / 0.03)}]
    }
}
# Levels every 2.5 degrees from 7.5 to 35: eleven bands.
set levels {}
for {set k 0} {$k <= 11} {incr k} {lappend levels [expr {7.5 + 2.5 * $k}]}
matrix -persist clevel f [llength $levels] = $levels

# Map 1 from blue through white to red, in hue, lightness and saturation:
# the hue turns at the white middle, so no other colours come between.
matrix -persist pos f 4 = {0 0.5 0.5 1}
matrix -persist hue f 4 = {240 240 0 0}
matrix -persist light f 4 = {0.35 0.97 0.97 0.45}
matrix -persist sat f 4 = {1 1 1 1}
matrix -persist rev i 4
$p cmd vxscmap1l 0 4 pos hue light sat rev

# Bands filled with pen width 1, grey (colour 7) contour lines where they
# meet, whole cells at once (rect 1).
vurdex::plot $p -style paper -title "Surface temperature" -xlabel "x (m)" \
    -ylabel "y (m)" -xrange {0 1} -yrange {0 1} \
    -draw [list $p cmd vxshades field 0 1 0 1 clevel 1 7 1 1]
vurdex::colorbar $p -levels $levels -label "T (\u00b0C)"

example::finish $p colorbar
