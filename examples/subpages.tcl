# Four graphs on one page: the page is divided into 2 x 2 subpages and each
# vxenv moves on to the next one.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Several subpages"]

set n 200
matrix x f $n
matrix y f $n
$p cmd vxssub 2 2

set curves {
    "sin(x)"        {sin($t)}
    "sin(x)#u2#d"   {sin($t) ** 2}
    "x sin(x)"      {$t * sin($t) / 10.0}
    "e#u-x/4#d cos(2x)" {exp(-$t / 4) * cos(2 * $t)}
}
set colour 2
foreach {title formula} $curves {
    for {set i 0} {$i < $n} {incr i} {
        set t [expr {10.0 * $i / ($n - 1)}]
        x $i = $t
        y $i = [expr $formula]
    }
    $p cmd vxcol0 1
    $p cmd vxenv 0 10 -1.1 1.1 0 0
    $p cmd vxcol0 15
    $p cmd vxlab x y $title
    $p cmd vxcol0 $colour
    $p cmd vxline $n x y
    incr colour
}

example::finish $p subpages
