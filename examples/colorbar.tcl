# A colour bar for a plot in colour map 1: a temperature field drawn cell by
# cell with vxfill inside a vurdex::plot, whose -draw script runs each time
# the plot is drawn (a zoom shows the field again with fresh axes).
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::colorbar"]

set n 40
matrix -persist cx f 4
matrix -persist cy f 4
proc field {x y} {
    expr {20 + 15 * exp(-(($x - 0.3) ** 2 + ($y - 0.6) ** 2) / 0.05)
             - 10 * exp(-(($x - 0.75) ** 2 + ($y - 0.3) ** 2) / 0.03)}
}
proc draw_field {p} {
    global n
    for {set i 0} {$i < $n} {incr i} {
        for {set j 0} {$j < $n} {incr j} {
            set x0 [expr {double($i) / $n}]
            set y0 [expr {double($j) / $n}]
            set x1 [expr {$x0 + 1.0 / $n}]
            set y1 [expr {$y0 + 1.0 / $n}]
            # Map 1 runs from 5 degrees (0) to 40 degrees (1).
            set v [field [expr {($x0 + $x1) / 2}] [expr {($y0 + $y1) / 2}]]
            $p cmd vxcol1 [expr {min(1.0, max(0.0, ($v - 5) / 35.0))}]
            foreach k {0 1 2 3} x [list $x0 $x1 $x1 $x0] y [list $y0 $y0 $y1 $y1] {
                cx $k = $x
                cy $k = $y
            }
            $p cmd vxfill 4 cx cy
        }
    }
}

# Map 1 from blue through white to red, in hue, lightness and saturation:
# the hue turns at the white middle, so no other colours come between.
matrix -persist pos f 4 = {0 0.5 0.5 1}
matrix -persist hue f 4 = {240 240 0 0}
matrix -persist light f 4 = {0.35 0.97 0.97 0.45}
matrix -persist sat f 4 = {1 1 1 1}
matrix -persist rev i 4
$p cmd vxscmap1l 0 4 pos hue light sat rev
vurdex::plot $p -style paper -title "Surface temperature" -xlabel "x (m)" \
    -ylabel "y (m)" -xrange {0 1} -yrange {0 1} -draw [list draw_field $p]
vurdex::colorbar $p -min 5 -max 40 -label "T (\u00b0C)"

example::finish $p colorbar
