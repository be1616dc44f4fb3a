# Helpers of the plotting layer's tests, in wish on widgets and in tclsh
# on streams that stand in for them: the plot saved as PostScript and the
# points of its paths, texts drawn where the layer put its labels, what
# plotinfo tells of the labels and the text boxes, a plot on a time axis,
# numbers to six digits. page_pixels (the window's pixels, or the
# stream's) comes from the suite's own helpers.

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
    lassign [page_pixels $w] width height
    set faults {}
    foreach a $all {
        lassign $a ka ax0 ay0 ax1 ay1
        if {$ax0 < 0 || $ay0 < 0 || $ax1 >= $width || $ay1 >= $height} {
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

# A plot of one series from t over span seconds, with plot options.
proc time_plot {t span args} {
    vurdex::plot .p -xtime 1 {*}$args
    vurdex::series .p s -x [list $t [expr {$t + $span}]] -y {0 1}
}

# A nested list of numbers with each number to six significant digits and
# each empty word or list as "-".
proc digits6 {value} {
    if {[llength $value] > 1} {return [lmap v $value {digits6 $v}]}
    if {$value eq ""} {return -}
    if {![string is double -strict $value]} {return $value}
    format %.6g $value
}
