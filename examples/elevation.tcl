# A lit surface of real data (vurdex::surface): the elevation of a
# mountain range in metres over a grid of degrees of longitude and
# latitude. The light falls in the box's own coordinates, so that the
# relief shows whatever the units; the colour is the height's, in the
# viridis map, darkened where the slopes turn from the light.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::surface: a lit elevation surface" 720 560]

# 0.02 degree steps over 10.5..11.5 E and 46.8..47.4 N.
set lon {}
set lat {}
for {set i 0} {$i <= 50} {incr i} {lappend lon [expr {10.5 + 0.02 * $i}]}
for {set j 0} {$j <= 30} {incr j} {lappend lat [expr {46.8 + 0.02 * $j}]}
set h {}
foreach x $lon {
    set row {}
    foreach y $lat {
        set ridge [expr {exp(-(($y - 47.1 - 0.25 * ($x - 11)) ** 2) / 0.006)}]
        set peak [expr {exp(-((($x - 11.15) / 0.12) ** 2 + (($y - 47.18) / 0.08) ** 2))}]
        lappend row [expr {700 + 1500 * $ridge + 1100 * $peak
            + 120 * sin($x * 40) * cos($y * 55)}]
    }
    lappend h $row
}

vurdex::plot $p -style paper -title "Elevation of the range" \
    -xlabel "longitude (\u00b0E)" -ylabel "latitude (\u00b0N)" -zlabel "h (m)"
vurdex::surface $p relief -x $lon -y $lat -z $h -colormap viridis -light {200 35}
vurdex::colorbar $p -label "h (m)"

example::finish $p elevation -size 120x100mm
