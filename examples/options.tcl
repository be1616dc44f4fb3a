# Stream options: two graphs side by side, a thicker pen, and the page laid
# out with a margin and a fixed aspect ratio. Each option is one vxsetopt
# call on the widget's stream; the saved copy keeps them.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Stream options"]
$p configure -background white

foreach {option argument} {
    px      2
    width   3
    mar     0.05
    a       1.6
} {
    $p cmd vxsetopt $option $argument
}

set n 101
matrix x f $n
matrix y f $n
foreach {title formula colour} {
    "Damped oscillation" {exp(-$t / 3) * cos(3 * $t)} 9
    "Logistic growth"    {1.0 / (1 + exp(-2 * ($t - 5)))} 3
} {
    for {set i 0} {$i < $n} {incr i} {
        set t [expr {10.0 * $i / ($n - 1)}]
        x $i = $t
        y $i = [expr $formula]
    }
    $p cmd vxrgb 0 0 0
    $p cmd vxenv 0 10 -1.1 1.1 0 0
    $p cmd vxlab t y $title
    $p cmd vxcol0 $colour
    $p cmd vxline $n x y
}

example::finish $p options
