# A time axis over a year: daily closing prices of two shares, one row per
# trading day. The ticks fall on the first of each month, labelled by its
# name, with the year under the first; weekends leave no gaps in time.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::plot: a year of share prices" 720 400]

# Two random walks with a drift, made the same way each run.
expr {srand(20250102)}
set day [clock scan 2025-01-02 -format %Y-%m-%d -timezone UTC]
set end [clock scan 2025-12-31 -format %Y-%m-%d -timezone UTC]
set t {}
set a {}
set b {}
set pa 182.0
set pb 61.5
for {} {$day <= $end} {set day [clock add $day 1 day -timezone UTC]} {
    if {[clock format $day -format %u -timezone UTC] > 5} continue
    # The close at 16:00 New York time.
    lappend t [expr {$day + 21 * 3600.0}]
    set pa [expr {$pa * (1.0006 + 0.016 * (rand() - 0.5))}]
    set pb [expr {$pb * (1.0009 + 0.028 * (rand() - 0.5))}]
    lappend a $pa
    lappend b $pb
}

vurdex::plot $p -xtime 1 -style paper -grid 1 -title "Closing prices, 2025" \
    -ylabel "price (USD)" -legend nw
vurdex::series $p a -x $t -y $a -label "Alder Instruments" -width 2
vurdex::series $p b -x $t -y $b -label "Birch Optics" -width 2

example::finish $p stocks -size 180x100mm
