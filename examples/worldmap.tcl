# A world map in longitude and latitude: meridians and parallels every 30
# degrees under the coastlines and national borders of the "countries" map.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "World map" 900 520]

$p cmd vxcol0 1
# Equal scales in x and y (just 1) and no frame yet (axis code -2); then a
# box labelled every 60 degrees of longitude and 30 of latitude.
$p cmd vxenv -180 180 -90 90 1 -2
$p cmd vxbox bcnst 60 2 bcnstv 30 3
$p cmd vxcol0 7
$p cmd vxlsty 2
$p cmd vxmeridians 0 30 30 -180 180 -90 90
$p cmd vxlsty 1
$p cmd vxcol0 4
$p cmd vxmap countries 0 -180 180 -90 90
$p cmd vxcol0 2
$p cmd vxlab "longitude" "latitude" "The world, 1:110 million: coastlines and borders"

example::finish $p worldmap
