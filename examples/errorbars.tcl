# A line plot with error bars: two samples measured at eleven times, each
# point with its spread in time (vxerrx) and in count (vxerry), and the
# decay curve fitted to each.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Error bars"]
$p configure -background white

# The model curves, 200 points over 0..10 s.
set n 200
matrix t f $n
matrix fast f $n
matrix slow f $n
for {set i 0} {$i < $n} {incr i} {
    set s [expr {10.0 * $i / ($n - 1)}]
    t $i = $s
    fast $i = [expr {900 * exp(-$s / 2.0) + 60}]
    slow $i = [expr {600 * exp(-$s / 6.0) + 60}]
}

# Eleven measurements of each: the count with its square-root spread, the
# time with a spread of 0.15 s. The noise is fixed, so the picture is too.
set m 11
foreach name {mt lt ht fc flo fhi sc slo shi} { matrix $name f $m }
for {set i 0} {$i < $m} {incr i} {
    set s [expr {0.5 + 0.9 * $i}]
    mt $i = $s
    lt $i = [expr {$s - 0.15}]
    ht $i = [expr {$s + 0.15}]
    foreach {count lo hi amp tau k} {fc flo fhi 900 2.0 1.7 sc slo shi 600 6.0 2.9} {
        set c [expr {$amp * exp(-$s / $tau) + 60 + 2.5 * sqrt($amp * exp(-$s / $tau) + 60) * sin($k * $i)}]
        $count $i = $c
        $lo $i = [expr {$c - sqrt($c)}]
        $hi $i = [expr {$c + sqrt($c)}]
    }
}

$p cmd vxrgb 0 0 0
$p cmd vxenv 0 10 0 1000 0 0
$p cmd vxlab "time (s)" "counts per second" "Decay of two samples"

# Each sample: its curve, its error bars, its markers, a label.
foreach {model count lo hi colour marker label y} {
    fast fc flo fhi 1 17 "sample A, #gt = 2.0 s" 850
    slow sc slo shi 9 5 "sample B, #gt = 6.0 s" 780
} {
    $p cmd vxcol0 $colour
    $p cmd vxline $n t $model
    $p cmd vxerrx $m lt ht $count
    $p cmd vxerry $m mt $lo $hi
    $p cmd vxpoin $m mt $count $marker
    matrix lx f 1 = 5.2
    matrix ly f 1 = $y
    $p cmd vxpoin 1 lx ly $marker
    $p cmd vxptex 5.5 $y 1 0 0 $label
    lx delete
    ly delete
}

example::finish $p errorbars
