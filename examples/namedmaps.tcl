# Named colour maps: the perceptually uniform viridis, cividis, magma,
# inferno and plasma and the diverging bluered, each set with one call of
# vxscmap1name (or vurdex::plot -colormap) and shown as a strip from
# position 0 to 1, with its lightness beneath as a grey strip. A page shows
# one colour map 1 (what vxcol1 draws follows the map when the page is
# drawn again), so the strips here are drawn in the colours of the maps'
# control points, which vxgcmap1 lists.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Named colour maps"]
$p configure -background white
$p cmd vxscol0 1 black

$p cmd vxadv 0
$p cmd vxvpor 0.04 0.96 0.06 0.9
$p cmd vxwind -0.16 1 0 6
$p cmd vxcol0 1
$p cmd vxmtex t 1.5 0.5 0.5 "vxscmap1name: colour map 1 from 0 to 1, and its lightness"
set y 6
foreach name {viridis cividis magma inferno plasma bluered} {
    $p cmd vxscmap1name $name 0
    set points [lassign [$p cmd vxgcmap1] n]
    set k 0
    foreach {colour position reverse} $points {
        scan $colour #%2x%2x%2x r g b
        set x0 [expr {double($k) / $n}]
        set x1 [expr {double($k + 1) / $n}]
        $p cmd vxrgb1 $r $g $b
        example::fillbox $p $x0 $x1 [expr {$y - 0.62}] [expr {$y - 0.12}]
        # The lightness (CIE L* of the colour) as a grey: even steps for the
        # uniform maps.
        set lum 0
        foreach c [list $r $g $b] w {0.2126 0.7152 0.0722} {
            set v [expr {$c / 255.0}]
            set v [expr {$v <= 0.04045 ? $v / 12.92 : pow(($v + 0.055) / 1.055, 2.4)}]
            set lum [expr {$lum + $w * $v}]
        }
        set L [expr {$lum > 0.008856 ? 116 * pow($lum, 1 / 3.0) - 16 : 903.3 * $lum}]
        $p cmd vxrgb [expr {$L / 100}] [expr {$L / 100}] [expr {$L / 100}]
        example::fillbox $p $x0 $x1 [expr {$y - 0.85}] [expr {$y - 0.66}]
        incr k
    }
    $p cmd vxcol0 1
    $p cmd vxptex -0.02 [expr {$y - 0.45}] 1 0 1 $name
    set y [expr {$y - 1}]
}

example::finish $p namedmaps
