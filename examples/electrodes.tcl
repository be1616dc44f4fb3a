# A figure of several plots for a two-column page: four seconds of EEG at
# four electrodes, one cell each of a 2 x 2 figure (-cells, -cell), the
# time axis shared (-sharex: one range, labelled only along the bottom
# row), the frames of each row and column lined up, and every text at 8
# points (-fontsize) on a figure of 183 x 110 mm, as PDF, PNG and
# PostScript.
package require Vurdexter::batch
set dir [expr {[info exists env(VX_EXAMPLES_OUT)] ? $env(VX_EXAMPLES_OUT) : [pwd]}]
file mkdir $dir

# 250 samples a second: a rhythm of each electrode's own frequency and
# size, its first harmonic, and noise.
expr {srand(11)}
set t {}
for {set i 0} {$i < 1000} {incr i} {lappend t [expr {$i / 250.0}]}
set electrodes {Fz 4.5 #gh 14 Cz 6.0 #gh 22 Pz 10.2 #ga 35 Oz 10.6 #ga 48}
foreach {name f band a} $electrodes {
    set u($name) [lmap s $t {expr {$a * sin(2 * 3.14159265 * $f * $s)
        + 0.3 * $a * sin(4 * 3.14159265 * $f * $s + 0.7) + 6 * (rand() - 0.5)}}]
}

foreach {device extension} {pdf pdf png png psc ps} {
    set file [file join $dir electrodes.$extension]
    vxstream fig -device $device -file $file -size 183x110mm
    set n 1
    foreach {name f band a} $electrodes {
        # The voltage's label on the left column only.
        set ylabel [expr {$n % 2 ? "U (#gmV)" : ""}]
        vurdex::plot fig -cells {2 2} -cell $n -sharex 1 -style paper -fontsize 8 \
            -title "$name: $band rhythm at $f Hz" -xlabel "t (s)" -ylabel $ylabel \
            -legend none
        vurdex::series fig $name -x $t -y $u($name)
        incr n
    }
    fig close
    puts $file
}
exit
