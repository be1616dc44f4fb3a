# Ticks of one's own: five samples named on the x axis with -xticks, the
# 68 % intervals of each as asymmetric error bars (-yerr {below above}),
# and the y labels written by a formatter (-yformat), here as percent.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::plot: chosen ticks and asymmetric errors" 720 450]

# Change of resistance after annealing, with skewed intervals.
set names {1 Cu 2 Al 3 Fe 4 "Ni#d80#uCr#d20#u" 5 W}
set change {0.041 0.058 0.093 0.012 0.027}
set below {0.006 0.009 0.011 0.004 0.005}
set above {0.011 0.017 0.024 0.006 0.009}

proc percent {v} {format "%.0f %%" [expr {100 * $v}]}

vurdex::plot $p -style paper -title "Resistance after annealing at 600 \u00b0C" \
    -ylabel "#gDR/R" -xticks $names -xrange {0.5 5.5} -yrange {0 0.12} \
    -yformat percent -legend none -grid 1
vurdex::series $p change -x {1 2 3 4 5} -y $change -yerr [list $below $above] \
    -line none -symbol filled-circle -width 2

example::finish $p categories -size 160x100mm
