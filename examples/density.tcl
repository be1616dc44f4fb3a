# A histogram in the layer: 20 000 decay times, counted in 40 bins and
# normalised with -density so that the bars' area is 1, filled with
# -fill; the exponential it was drawn from lies over it as a series.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::histogram: a density of decay times" 720 450]

# Decay times of a state of lifetime 2.2 us, drawn the same way each run.
expr {srand(7)}
set tau 2.2
set times {}
for {set i 0} {$i < 20000} {incr i} {
    lappend times [expr {-$tau * log(1.0 - rand())}]
}
set t {}
set pdf {}
for {set i 0} {$i <= 200} {incr i} {
    set s [expr {12.0 * $i / 200}]
    lappend t $s
    lappend pdf [expr {exp(-$s / $tau) / $tau}]
}

vurdex::plot $p -style paper -title "Decay times of 20 000 events" \
    -xlabel "t (#gms)" -ylabel "probability density (#gms#u-1#d)" -xrange {0 12}
vurdex::histogram $p measured -data $times -bins 40 -range {0 12} -density 1 \
    -fill #9ecae1 -label "measured, 40 bins"
vurdex::series $p model -x $t -y $pdf -width 3 -color 3 \
    -label "e#u-t/#gt#d/#gt, #gt = 2.2 #gms"

example::finish $p density -size 160x100mm
