# A histogram of 100 000 normal deviates with the fitted normal curve drawn
# over it: vxhist counts the data into 60 bins and sets up the graph.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Histogram"]

# Normal deviates by the Box-Muller method, with a fixed seed.
set n 100000
matrix data f $n
expr {srand(2024)}
set sum 0.0
set sum2 0.0
for {set i 0} {$i < $n} {incr i} {
    set d [expr {1.5 + 0.8 * sqrt(-2 * log(1.0 - rand())) * cos(6.283185307179586 * rand())}]
    data $i = $d
    set sum [expr {$sum + $d}]
    set sum2 [expr {$sum2 + $d * $d}]
}

# The normal curve with the sample's mean and spread, scaled to the counts
# of one bin.
set lo -2.0
set hi 5.0
set nbin 60
set mean [expr {$sum / $n}]
set sd [expr {sqrt($sum2 / $n - $mean * $mean)}]
set width [expr {($hi - $lo) / $nbin}]
set m 200
matrix cx f $m
matrix cy f $m
for {set i 0} {$i < $m} {incr i} {
    set x [expr {$lo + ($hi - $lo) * $i / ($m - 1)}]
    cx $i = $x
    cy $i = [expr {$n * $width * exp(-0.5 * (($x - $mean) / $sd) ** 2)
                   / ($sd * sqrt(6.283185307179586))}]
}

$p cmd vxcol0 1
# Option 0: a new graph over lo..hi and 1.1 times the largest count.
$p cmd vxhist $n data $lo $hi $nbin 0
$p cmd vxcol0 2
$p cmd vxlab "x" "count per bin" \
    [format "100 000 normal deviates: #gm = %.3f, #gs = %.3f" $mean $sd]
$p cmd vxcol0 9
$p cmd vxwid 2
$p cmd vxline $m cx cy

example::finish $p histogram
