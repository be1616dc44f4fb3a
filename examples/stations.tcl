# Points coloured and sized by a value (vurdex::series -colorby, -sizeby):
# 400 weather stations at their longitude and latitude, each a filled
# circle in the plasma map by its temperature and as large as its rain,
# with the colour bar of the temperatures.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::series -colorby: points coloured by a value" 720 540]

# The same stations each run: cooler to the north, rain at random.
expr {srand(3)}
set lon {}
set lat {}
set temperature {}
set rain {}
for {set i 0} {$i < 400} {incr i} {
    set x [expr {-10 + 30 * rand()}]
    set y [expr {35 + 25 * rand()}]
    lappend lon $x
    lappend lat $y
    lappend temperature [expr {26 - 20 * ($y - 35) / 25.0 + 3 * rand()}]
    lappend rain [expr {100 * rand()}]
}

vurdex::plot $p -style paper -title "Stations at noon" -colormap plasma \
    -xlabel "longitude (\u00b0E)" -ylabel "latitude (\u00b0N)" -legend none
vurdex::series $p stations -x $lon -y $lat -colorby $temperature -sizeby $rain
vurdex::colorbar $p -label "T (\u00b0C)"

example::finish $p stations -size 120x90mm
