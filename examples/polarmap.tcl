# The northern hemisphere in the polar projection: the pole in the middle,
# the equator on a circle of radius 90, meridians every 30 degrees and
# parallels every 15, under the 1:50 million coastlines.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Polar map" 640 640]

$p cmd vxcol0 1
# A square window of -95..95 with no box (axis code -2).
$p cmd vxenv -95 95 -95 95 1 -2
$p cmd vxcol0 7
# Projection 1 is the polar one; longitudes 0..360, latitudes 0..90.
$p cmd vxmeridians 1 30 15 0 360 0 90
$p cmd vxcol0 3
$p cmd vxmap globe50 1 0 360 0 90
$p cmd vxcol0 2
$p cmd vxlab "" "" "Polar projection"

example::finish $p polarmap
