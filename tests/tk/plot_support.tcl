# Helpers of the tests of the plotting layer: saved files read back, the
# pixels where data land, colours found in screenshots.

proc read_file {file} {
    set f [open $file rb]
    set data [read $f]
    close $f
    return $data
}

# The widget's plot as a colour PostScript file of the scratch directory.
proc save_ps {w name} {
    set file [file join [temporaryDirectory] $name.ps]
    $w save as psc $file
    $w save close
    return $file
}

# The points the PostScript file's paths pass through, as a dict.
proc ps_points {file} {
    set text [read_file $file]
    set text [string range $text [string first "%%Page:" $text] end]
    set points {}
    foreach {- x y} [regexp -all -inline {(-?\d+) (-?\d+) [MD]\M} $text] {
        dict set points "$x $y" 1
    }
    return $points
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


# Draws text where the layer put its label of kind (xtick, ytick, ...) at
# value (the ticks of plotinfo), as the layer draws its texts: at the same
# reference point and height, in a window of millimetres over the page.
proc draw_at_label {w kind value text} {
    set info [vurdex::plotinfo $w]
    set axis [expr {$kind eq "ytick" ? "y" : "x"}]
    set k [lsearch -exact [lmap {v t} [dict get $info ticks $axis] {set v}] $value]
    set items [lsearch -all -inline -index 0 [dict get $vurdex::plots($w) items] $kind]
    lassign [lindex $items $k] - x y angle just scale
    lassign [dict get $vurdex::plots($w) mm] - - - - - pw ph
    $w cmd vxsvpa 0 $pw 0 $ph
    $w cmd vxwind 0 $pw 0 $ph
    $w cmd vxschr 0 $scale
    $w cmd vxptex $x $y 1 0 $just $text
}

# The labels of an axis as drawn: {value text ...}, and their texts alone
# (axis x, y, or xsecond for the second line under x).
proc labels {w axis} {dict get [vurdex::plotinfo $w] ticks $axis}
proc texts {w axis} {
    set out {}
    foreach {v text} [labels $w $axis] {lappend out $text}
    return $out
}

# The boxes of one kind ({x0 y0 x1 y1} in pixels), or of every kind.
proc boxes {w {kind *}} {
    set out {}
    foreach box [dict get [vurdex::plotinfo $w] boxes] {
        if {[string match $kind [lindex $box 0]]} {lappend out $box}
    }
    return $out
}

# Pairs of boxes that overlap, and boxes not inside the window.
proc box_faults {w} {
    set all [boxes $w]
    set faults {}
    foreach a $all {
        lassign $a ka ax0 ay0 ax1 ay1
        if {$ax0 < 0 || $ay0 < 0 || $ax1 >= [winfo width $w] || $ay1 >= [winfo height $w]} {
            lappend faults [list outside $a]
        }
    }
    for {set i 0} {$i < [llength $all]} {incr i} {
        for {set j [expr {$i + 1}]} {$j < [llength $all]} {incr j} {
            lassign [lindex $all $i] - ax0 ay0 ax1 ay1
            lassign [lindex $all $j] - bx0 by0 bx1 by1
            if {$ax0 < $bx1 && $bx0 < $ax1 && $ay0 < $by1 && $by0 < $ay1} {
                lappend faults [list [lindex $all $i] [lindex $all $j]]
            }
        }
    }
    return $faults
}

# True when text drawn at the place of the x label of value adds no stroke
# to the saved plot: the label there is that text.
proc x_label_is {w value text} {
    set base [ps_points [save_ps $w base]]
    draw_at_label $w xtick $value $text
    set more [ps_points [save_ps $w more]]
    file delete [file join [temporaryDirectory] base.ps] [file join [temporaryDirectory] more.ps]
    vurdex::Draw $w
    expr {[dict size $more] == [dict size $base]}
}

