# Everyday plotting with the layer of the init script: three measured
# series with error bars, a model curve, a legend that finds a free corner,
# labels in UTF-8 and the paper style (black on white) for a journal.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::plot: series, legend, paper style"]

# Cooling curves of three samples, read every 30 s: Tcl lists straight in.
set t {}
foreach s {a b c} {set T($s) {}; set dT($s) {}}
for {set i 0} {$i <= 20} {incr i} {
    set s [expr {30.0 * $i}]
    lappend t $s
    foreach sample {a b c} tau {180 260 400} {
        set v [expr {20 + 60 * exp(-$s / $tau) + 0.8 * sin($i * 1.7 + $tau)}]
        lappend T($sample) $v
        lappend dT($sample) [expr {0.6 + 0.02 * $v}]
    }
}
# The model of sample b, 200 points, from a matrix.
matrix -persist mt f 200
matrix -persist mT f 200
for {set i 0} {$i < 200} {incr i} {
    set s [expr {600.0 * $i / 199}]
    mt $i = $s
    mT $i = [expr {20 + 60 * exp(-$s / 260.0)}]
}

vurdex::plot $p -title "Cooling of three samples" -xlabel "t (s)" \
    -ylabel "T (\u00b0C)" -style paper -grid 1
vurdex::series $p a -x $t -y $T(a) -yerr $dT(a) -symbol circle -line none \
    -label "sample A, \u03c4 = 180 s"
vurdex::series $p b -x $t -y $T(b) -yerr $dT(b) -symbol square -line none \
    -label "sample B, \u03c4 = 260 s"
vurdex::series $p c -x $t -y $T(c) -yerr $dT(c) -symbol triangle -line none \
    -label "sample C, \u03c4 = 400 s"
vurdex::series $p model -x mt -y mT -line dashed -width 4 -color 1 \
    -label "model of B (\u00b11 \u00b0C)"

example::finish $p plot
