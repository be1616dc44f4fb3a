# Plots without a display: package Vurdexter::batch loads in plain tclsh
# (no Tk, no X server, as on a cluster or in CI), and vxstream makes a
# stream that writes straight into a file. A journal column's figure of
# 89 x 60 mm through the plotting layer, as PDF, PNG and PostScript; wish
# runs the same script.
package require Vurdexter::batch
set dir [expr {[info exists env(VX_EXAMPLES_OUT)] ? $env(VX_EXAMPLES_OUT) : [pwd]}]
file mkdir $dir

# A damped oscillation sampled every 0.5 ms, with a little noise, and its
# envelope.
expr {srand(7)}
set t {}
set u {}
set envelope {}
for {set i 0} {$i <= 240} {incr i} {
    set ms [expr {0.5 * $i}]
    lappend t $ms
    lappend envelope [expr {40 * exp(-$ms / 35.0)}]
    lappend u [expr {40 * exp(-$ms / 35.0) * cos(2 * 3.14159265 * $ms / 12.0) + 0.8 * (rand() - 0.5)}]
}

foreach {device extension} {pdf pdf png png psc ps} {
    set file [file join $dir batch.$extension]
    vxstream fig -device $device -file $file -size 89x60mm
    # Texts of 8 points, as the journal asks, whatever the figure's size.
    vurdex::plot fig -title "Damped oscillation" -xlabel "t (ms)" -ylabel "U (mV)" \
        -style paper -grid 1 -fontsize 8
    vurdex::series fig signal -x $t -y $u -label "U(t)"
    vurdex::series fig envelope -x $t -y $envelope -line dashed -color firebrick \
        -label "U#d0#u e#u-t/#gt#d, #gt = 35 ms"
    # The plot is drawn here, once, and the file finished.
    fig close
    puts $file
}
exit
