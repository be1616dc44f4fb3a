# Helpers of the tests of the plotting layer: saved files read back, the
# pixels where data land, colours found in screenshots.

proc read_file {file} {
    set f [open $file rb]
    set data [read $f]
    close $f
    return $data
}

# Ghostscript's picture of a PostScript file as a photo image.
proc render {ps args} {
    set png [file rootname $ps].png
    exec gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r20 {*}$args -sOutputFile=$png $ps
    return [image create photo -file $png]
}

# The pixel of the widget where the data point (x, y) lands.
proc data_pixel {w x y} {
    set info [vurdex::plotinfo $w]
    lassign [dict get $info viewport] vx0 vx1 vy0 vy1
    lassign [dict get $info xrange] x0 x1
    lassign [dict get $info yrange] y0 y1
    foreach axis {x y} {
        if {[string match *$axis* [dict get $info log]]} {
            foreach v [list $axis ${axis}0 ${axis}1] {set $v [expr {log10([set $v])}]}
        }
    }
    set fx [expr {$vx0 + ($x - $x0) / ($x1 - $x0) * ($vx1 - $vx0)}]
    set fy [expr {$vy0 + ($y - $y0) / ($y1 - $y0) * ($vy1 - $vy0)}]
    list [expr {round($fx * ([winfo width $w] - 1))}] \
         [expr {round((1 - $fy) * ([winfo height $w] - 1))}]
}

# Pixels of the image inside the box (corners in pixels) that have colour.
proc find_colour {img colour x0 y0 x1 y1} {
    set found {}
    for {set y $y0} {$y <= $y1} {incr y} {
        for {set x $x0} {$x <= $x1} {incr x} {
            if {[$img get $x $y] eq $colour} {lappend found [list $x $y]}
        }
    }
    return $found
}

proc ramp {n {scale 1.0}} {
    set out {}
    for {set i 0} {$i < $n} {incr i} {lappend out [expr {$i * $scale}]}
    return $out
}

source [file join [file dirname [info script]] ../support/layer.tcl]
