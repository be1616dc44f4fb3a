# Data from a file: a logger's CSV file (comment lines, a quoted header
# with units, CRLF line ends, empty fields where a channel dropped out)
# read with vurdex::load into one matrix per column, and two of its columns
# plotted. The model curve is made with the matrix operators, without a
# Tcl loop.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::load: a CSV file plotted"]

# Three columns; the empty fields (a dropout) read as NaN, which the layer
# leaves as a gap.
vurdex::load [file join [file dirname [info script]] data cooling.csv] \
    -names {t sample room} -missing nan -persist

# Newton's cooling towards the room: 63 K above it, time constant 310 s.
matrix -persist mt d 200
matrix -persist mT d 200
mt linspace 0 1800
mT linspace 0 1800
mT *= [expr {-1 / 310.0}]
mT apply exp
mT *= 63
mT += 21.8

vurdex::plot $p -title "Cooling of sample A3" -xlabel "t (s)" -ylabel "T (\u00b0C)" \
    -style paper -grid 1
vurdex::series $p sample -x t -y sample -label "sample (thermocouple)"
vurdex::series $p room -x t -y room -label "room (Pt100)"
vurdex::series $p model -x mt -y mT -line dashed -width 3 \
    -label "Newton's law, \u03c4 = 310 s"

example::finish $p csvdata
