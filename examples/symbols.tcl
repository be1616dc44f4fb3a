# Symbols: three clusters of points drawn with point markers (vxpoin), and
# a table of the 32 markers and of some Hershey glyphs that vxsym draws by
# number: mathematical signs, musical signs.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Symbols and markers"]
$p configure -background white

# Pseudo-random numbers of a fixed sequence, so the picture is always the same.
set seed 12345
proc uniform {} {
    global seed
    set seed [expr {($seed * 1103515245 + 12345) % 2147483648}]
    return [expr {$seed / 2147483648.0}]
}
proc normal {} { expr {sqrt(-2 * log(1 - [uniform])) * cos(6.283185 * [uniform])} }

# Left: the clusters, each with its own marker and colour.
$p cmd vxrgb 0 0 0
$p cmd vxadv 0
$p cmd vxvpor 0.1 0.5 0.15 0.85
$p cmd vxwind 0 10 0 10
$p cmd vxbox bcnst 0 0 bcnstv 0 0
$p cmd vxlab "x" "y" "Three clusters"
set n 60
matrix x f $n
matrix y f $n
foreach {cx cy spread marker colour} {
    3 3 0.8 3 1
    7 4 0.6 17 9
    5 7.5 0.9 11 3
} {
    for {set i 0} {$i < $n} {incr i} {
        x $i = [expr {$cx + $spread * [normal]}]
        y $i = [expr {$cy + $spread * [normal]}]
    }
    $p cmd vxcol0 $colour
    $p cmd vxpoin $n x y $marker
}

# Right: a table without a frame, in a viewport of its own. Markers by
# their code, glyphs by their Hershey number, each with the number beneath.
$p cmd vxrgb 0 0 0
$p cmd vxvpor 0.56 0.98 0.1 0.9
$p cmd vxwind 0 8 0 9.5
matrix px f 1
matrix py f 1
proc cell {column row kind code} {
    global p
    px 0 = [expr {$column + 0.5}]
    py 0 = [expr {8.6 - $row}]
    $p cmd $kind 1 px py $code
    $p cmd vxschr 0 0.55
    $p cmd vxptex [expr {$column + 0.5}] [expr {8.15 - $row}] 1 0 0.5 $code
    $p cmd vxschr 0 1
}
$p cmd vxptex 4 9.2 1 0 0.5 "point markers (vxpoin)"
for {set code 0} {$code < 32} {incr code} {
    cell [expr {$code % 8}] [expr {$code / 8}] vxpoin $code
}
$p cmd vxptex 4 4.2 1 0 0.5 "Hershey glyphs (vxsym)"
$p cmd vxcol0 9
$p cmd vxssym 0 0.8
set k 0
foreach code {4601 4606 4607 4626 4627 4631 4632 4662 4663 4666 4672 4673 4677 4678
              4680 4687 4688 4690 4692 4694 5107 5108 5109 5127} {
    cell [expr {$k % 8}] [expr {5 + $k / 8}] vxsym $code
    incr k
}

example::finish $p symbols
