# A figure for a paper with a named colour map: a sea-surface temperature
# anomaly filled in bands of the diverging bluered map (-colormap), zero in
# the white middle, with the colour bar of the same levels and labels in
# UTF-8 (degree signs, a minus, Reykjavík).
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::plot -colormap bluered"]

# The anomaly on a 0.25 degree grid, 40..10 W by 56..70 N: a warm eddy
# south-west of Iceland and a cold tongue in the east, over a weak gradient.
set nx 121
set ny 57
matrix -persist anomaly f $nx $ny
for {set i 0} {$i < $nx} {incr i} {
    set lon [expr {-40 + 0.25 * $i}]
    for {set j 0} {$j < $ny} {incr j} {
        set lat [expr {56 + 0.25 * $j}]
        anomaly $i $j = [expr {2.6 * exp(-(($lon + 27) ** 2 / 18.0 + ($lat - 61) ** 2 / 6.0))
            - 2.2 * exp(-(($lon + 14) ** 2 / 10.0 + ($lat - 66) ** 2 / 3.0))
            + 0.04 * ($lat - 63) + 0.3 * sin($lon / 3.0) * cos($lat / 2.0)}]
    }
}
# Levels every half kelvin from -3 to 3: zero falls between two bands of
# the same lightness on either side of white.
set levels {}
for {set k -6} {$k <= 6} {incr k} {lappend levels [expr {0.5 * $k}]}
matrix -persist clevel f [llength $levels] = $levels

vurdex::plot $p -style paper -colormap bluered \
    -title "Sea-surface temperature anomaly south of Reykjav\u00edk, March" \
    -xlabel "longitude (\u00b0E)" -ylabel "latitude (\u00b0N)" \
    -xrange {-40 -10} -yrange {56 70} \
    -draw [list $p cmd vxshades anomaly -40 -10 56 70 clevel 1 7 1 1]
vurdex::colorbar $p -levels $levels -label "\u0394T (K)"

example::finish $p anomaly
