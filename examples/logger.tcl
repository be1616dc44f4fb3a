# A time axis: a day of readings from a temperature logger, stamped in
# seconds since 1970 as the logger writes them. The layer keeps the stamps
# in double precision, puts the ticks on whole hours of the lab's time zone
# and writes the date under the first of them; a zoom keeps time ticks.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::plot: a day of a temperature logger" 720 400]

# One reading a minute from midnight in Berlin on 2 March 2026: a cold
# night outside, the heating coming on at six in the lab.
set zone Europe/Berlin
set start [clock scan "2026-03-02 00:00" -format "%Y-%m-%d %H:%M" -timezone $zone]
set t {}
set outside {}
set lab {}
for {set i 0} {$i < 1440} {incr i} {
    set s [expr {$start + 60.0 * $i}]
    set h [expr {$i / 60.0}]
    lappend t $s
    lappend outside [expr {2.5 - 4.0 * cos(($h - 2.5) * 3.14159 / 12) + 0.4 * sin($i * 0.05)}]
    set heat [expr {$h < 6 ? 0.0 : $h > 22 ? exp(-($h - 22) * 1.5) : 1 - exp(-($h - 6) * 0.8)}]
    lappend lab [expr {17.0 + 4.2 * $heat + 0.15 * sin($i * 0.11)}]
}

vurdex::plot $p -xtime 1 -timezone $zone -style paper -grid 1 \
    -title "Logger 7, 2 March 2026" -xlabel "local time (CET)" -ylabel "T (\u00b0C)"
vurdex::series $p lab -x $t -y $lab -label "lab" -width 2
vurdex::series $p outside -x $t -y $outside -label "outside" -line dashed -width 2

example::finish $p logger -size 180x100mm
