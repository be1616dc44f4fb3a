# Filled contours with their lines and labels (vurdex::contour): the
# elevation of a volcanic island and the sea floor around it on a 1 km
# grid, bands in the viridis map from one tracer with the lines on their
# edges, labels upright along the lines with the levels' own digits, and
# the colour bar of the same levels.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::contour: filled contours with labels" 720 560]

# Sea floor at -1200 m rising to a volcano of 1300 m with a flank
# cone to the north-east and a shelf to the west.
set nx 121
set ny 101
set xs {}
set ys {}
for {set i 0} {$i < $nx} {incr i} {lappend xs [expr {0.5 * $i}]}
for {set j 0} {$j < $ny} {incr j} {lappend ys [expr {0.5 * $j}]}
set h {}
foreach x $xs {
    set row {}
    foreach y $ys {
        set r2 [expr {($x - 27) ** 2 + (($y - 24) * 1.2) ** 2}]
        set v [expr {2500 * exp(-$r2 / 140.0) - 1200
            + 600 * exp(-(($x - 40) ** 2 + ($y - 36) ** 2) / 18.0)
            + 300 * exp(-(($x - 8) ** 2) / 60.0)
            + 60 * sin($x / 2.1) * cos($y / 2.9)}]
        lappend row $v
    }
    lappend h $row
}

vurdex::plot $p -style paper -title "Elevation of the island and its shelf" \
    -xlabel "east (km)" -ylabel "north (km)"
vurdex::contour $p relief -data $h -x $xs -y $ys \
    -levels {-1500 -1200 -900 -600 -300 0 250 500 750 1000 1250 1500} -labels 1 \
    -colormap viridis
vurdex::colorbar $p -label "h (m)"

example::finish $p topography -size 120x100mm
