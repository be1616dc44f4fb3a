# vxlayout.tcl -- where the plotting layer puts a plot's frame and its
# texts, sourced by vxplot.tcl.
#
# Every text is measured before anything is drawn (vurdex::Measure, the
# library's own measure of what the stream draws, in stroke or outline
# fonts), and the margins around the frame are the room the measured texts
# take: nothing runs off the page and no two texts overlap. A text longer
# than the room it has is drawn smaller, and a plot too small for its texts
# draws all of them smaller. A layout is a dict:
#   frame   {left right bottom top}: the frame, in millimetres from the
#           lower left corner of the subpage
#   h       the character height of the plot's texts, mm
#   xt, yt  the ticks of the axes (vxaxis.tcl)
#   items   the texts, each {kind x y angle just scale text}: the reference
#           point in millimetres, angle 0 (along x) or 90 (reading upward),
#           the justification along the text, the scale of the default
#           character height
#   boxes   the box {kind x0 y0 x1 y1} (mm) of each item
#   legend  the legend's box and rows (LegendBox) with its corner, or {}
#   bar     the colour bar's box and ticks, or {}

namespace eval vurdex {}

# ---- Measures ----

# The extent {length above below} of text at scale times the default
# character height. The height is left at that scale.
proc vurdex::MeasureAt {w text scale} {
    $w cmd vxschr 0 $scale
    Measure $w $text
}

# The box {x0 y0 x1 y1} of a text of extent {length above below} with its
# reference point at (x, y), along x (angle 0) or reading upward (90).
proc vurdex::ItemBox {extent x y angle just} {
    lassign $extent len above below
    if {$angle == 0} {
        set x0 [expr {$x - $just * $len}]
        return [list $x0 [expr {$y - $below}] [expr {$x0 + $len}] [expr {$y + $above}]]
    }
    # Reading upward, the top of the letters is to the left.
    set y0 [expr {$y - $just * $len}]
    list [expr {$x - $above}] $y0 [expr {$x + $below}] [expr {$y0 + $len}]
}

# True when two boxes {x0 y0 x1 y1} overlap.
proc vurdex::Overlap {a b} {
    lassign $a ax0 ay0 ax1 ay1
    lassign $b bx0 by0 bx1 by1
    expr {$ax0 < $bx1 && $bx0 < $ax1 && $ay0 < $by1 && $by0 < $ay1}
}

# The shift that brings the span a..b inside lo..hi (0 when it is inside;
# a span longer than lo..hi is brought to start at lo).
proc vurdex::Shift {a b lo hi} {
    if {$a < $lo || $b - $a > $hi - $lo} {return [expr {$lo - $a}]}
    if {$b > $hi} {return [expr {$hi - $b}]}
    return 0.0
}

# Where value v lies along an axis whose window runs from a to b, as a
# fraction of the frame: the window is widened a little when it is set.
proc vurdex::Fraction {v a b} {
    set d [expr {($b - $a) * 0.00001}]
    expr {($v - ($a - $d)) / ($b - $a + 2 * $d)}
}

proc vurdex::Texts {labels} {
    set out {}
    foreach {v text} $labels {lappend out $text}
    return $out
}

# The widest of texts at the current character height, in millimetres, and
# the most any reaches above and below its line.
proc vurdex::Widest {w texts} {
    set l 0.0
    set a 0.0
    set b 0.0
    foreach text $texts {
        lassign [Measure $w $text] tl ta tb
        set l [expr {max($l, $tl)}]
        set a [expr {max($a, $ta)}]
        set b [expr {max($b, $tb)}]
    }
    list $l $a $b
}

# ---- Texts of a layout ----
#
# A layout is built up in a dict L by the procedures below: items, boxes
# and how far the texts reach beyond the frame on each side (reach, mm).

# Adds the text at its place and returns its box; scale is of the default
# height.
proc vurdex::AddItem {w Lvar kind x y angle just scale text {extent ""}} {
    upvar 1 $Lvar L
    if {$extent eq ""} {set extent [MeasureAt $w $text $scale]}
    set box [ItemBox $extent $x $y $angle $just]
    dict lappend L items [list $kind $x $y $angle $just $scale $text]
    dict lappend L boxes [list $kind {*}$box]
    return $box
}

# A text centred at c along a line, made smaller when it is longer than
# room and moved along the line to stay within lo..hi: returns its scale,
# extent and centre.
proc vurdex::Fit {w text scale c lo hi} {
    set extent [MeasureAt $w $text $scale]
    set room [expr {$hi - $lo}]
    for {set try 0} {$try < 3 && [lindex $extent 0] > $room} {incr try} {
        set scale [expr {$scale * $room / [lindex $extent 0] * 0.98}]
        set extent [MeasureAt $w $text $scale]
    }
    set half [expr {[lindex $extent 0] / 2.0}]
    set c [expr {$c + [Shift [expr {$c - $half}] [expr {$c + $half}] $lo $hi]}]
    list $scale $extent $c
}

# ---- A two-dimensional plot ----

# The layout of the plot p with the data ranges {x0 x1 y0 y1} in region
# {left right bottom top} (mm), its texts at scale s of the default
# character height; minimum holds the least margins {left right bottom
# top} (frames of a figure line up by them).
proc vurdex::Layout2D {w p region ranges s {minimum {0 0 0 0}}} {
    lassign [$w cmd vxgchr] def
    set h [expr {$def * $s}]
    lassign $region rx0 rx1 ry0 ry1
    lassign $minimum ml mr mb mt
    set frame [list [expr {$rx0 + max($ml, 6 * $h)}] [expr {$rx1 - max($mr, 2 * $h)}] \
        [expr {$ry0 + max($mb, 5 * $h)}] [expr {$ry1 - max($mt, 3 * $h)}]]
    set legend ""
    for {set pass 0} {$pass < 5} {incr pass} {
        set L [FrameTexts $w $p $region $frame $ranges $s $legend]
        set legend [dict get $L legendplace]
        lassign [dict get $L reach] nl nr nb nt
        set new [FrameWithin $region [list [expr {$rx0 + max($ml, $nl)}] \
            [expr {$rx1 - max($mr, $nr)}] [expr {$ry0 + max($mb, $nb)}] [expr {$ry1 - max($mt, $nt)}]]]
        set same 1
        foreach a $new b $frame {
            if {abs($a - $b) > 0.01 * $h} {set same 0}
        }
        if {$same} break
        set frame $new
    }
    if {!$same} {set L [FrameTexts $w $p $region $frame $ranges $s $legend]}
    dict set L frame $frame
    dict set L region $region
    dict set L h $h
    dict set L scale $s
    return $L
}

# The frame {left right bottom top} kept to at least a fifth of the region
# each way, within it: margins that would leave less are cut.
proc vurdex::FrameWithin {region frame} {
    lassign $region rx0 rx1 ry0 ry1
    lassign $frame vl vr vb vt
    foreach {a b lo hi} [list vl vr $rx0 $rx1 vb vt $ry0 $ry1] {
        set least [expr {0.2 * ($hi - $lo)}]
        if {[set $b] - [set $a] >= $least} continue
        # The margins in the proportion they asked for.
        set before [expr {max(0.0, [set $a] - $lo)}]
        set after [expr {max(0.0, $hi - [set $b])}]
        set room [expr {$hi - $lo - $least}]
        set share [expr {$before + $after > 0 ? $before / ($before + $after) : 0.5}]
        set $a [expr {$lo + $share * $room}]
        set $b [expr {[set $a] + $least}]
    }
    list $vl $vr $vb $vt
}

# True when a layout leaves its frame a fair share of its region and no
# two of its texts overlap or leave the region.
proc vurdex::LayoutFits {L} {
    lassign [dict get $L frame] vl vr vb vt
    lassign [dict get $L region] rx0 rx1 ry0 ry1
    if {$vr - $vl < 0.3 * ($rx1 - $rx0) || $vt - $vb < 0.3 * ($ry1 - $ry0)} {return 0}
    set boxes [lmap b [dict get $L boxes] {lrange $b 1 end}]
    set n [llength $boxes]
    set e [expr {1e-6 * ($rx1 - $rx0)}]
    for {set i 0} {$i < $n} {incr i} {
        lassign [lindex $boxes $i] x0 y0 x1 y1
        if {$x0 < $rx0 - $e || $x1 > $rx1 + $e || $y0 < $ry0 - $e || $y1 > $ry1 + $e} {return 0}
        for {set j [expr {$i + 1}]} {$j < $n} {incr j} {
            if {[Overlap [lindex $boxes $i] [lindex $boxes $j]]} {return 0}
        }
    }
    return 1
}

# The texts around the frame {left right bottom top} and how far they
# reach beyond it: the tick labels, the second line and note of x, the
# note of y, the axis labels and the title; the colour bar and the legend.
# legend is where an earlier pass put the legend (a corner, outside), or "".
proc vurdex::FrameTexts {w p region frame ranges s legend} {
    lassign [$w cmd vxgchr] def
    set h [expr {$def * $s}]
    lassign $region rx0 rx1 ry0 ry1
    lassign $frame vl vr vb vt
    lassign $ranges x0 x1 y0 y1
    set fw [expr {max($vr - $vl, $h)}]
    set fh [expr {max($vt - $vb, $h)}]
    set pad [expr {0.4 * $h}]
    set tickgap [expr {0.5 * $h}]
    set L [dict create items {} boxes {}]

    $w cmd vxschr 0 $s
    set xt [AxisTicks $w [AxisDef $p x 0] $x0 $x1 $fw]
    set yt [AxisTicks $w [AxisDef $p y 1] $y0 $y1 $fh]
    dict set L xt $xt
    dict set L yt $yt
    # Left of the frame: the tick labels, the axis label reading upward.
    set ylabels [dict get $yt labels]
    set left [expr {$vl - 0.3 * $h}]
    set yboxes {}
    if {[llength $ylabels]} {
        set x [expr {$vl - $tickgap}]
        foreach {v text} $ylabels {
            set y [expr {$vb + [Fraction $v $y0 $y1] * $fh}]
            set box [AddItem $w L ytick $x $y 0 1.0 $s $text]
            set left [expr {min($left, [lindex $box 0])}]
            lappend yboxes $box
        }
    }
    # Below the frame, row by row: tick labels, the second line, the note
    # (on the second line where it clears its texts), the axis label.
    set low [expr {$vb - 0.3 * $h}]
    set xlabels [dict get $xt labels]
    set rows {}
    if {[llength $xlabels]} {
        lassign [Widest $w [Texts $xlabels]] - above below
        set y [expr {$vb - $tickgap - $above}]
        # Lower where the row would touch a y label at the corner.
        foreach {v text} [list {*}[lrange $xlabels 0 1] {*}[lrange $xlabels end-1 end]] {
            set x [expr {$vl + [Fraction $v $x0 $x1] * $fw}]
            set box [ItemBox [MeasureAt $w $text $s] $x $y 0 0.5]
            foreach other $yboxes {
                if {[Overlap $box $other]} {
                    set y [expr {$y - ([lindex $box 3] - [lindex $other 1]) - 0.2 * $h}]
                    set box [ItemBox [MeasureAt $w $text $s] $x $y 0 0.5]
                }
            }
        }
        set row {}
        foreach {v text} $xlabels {
            set x [expr {$vl + [Fraction $v $x0 $x1] * $fw}]
            lappend row [AddItem $w L xtick $x $y 0 0.5 $s $text]
        }
        lappend rows $row
        set low [expr {$y - $below}]
    }
    set second [dict get $xt second]
    if {[llength $second]} {
        lassign [Widest $w [Texts $second]] - above below
        set y [expr {$low - $pad - $above}]
        set row {}
        foreach {v text} $second {
            set x [expr {$vl + [Fraction $v $x0 $x1] * $fw}]
            lappend row [AddItem $w L xdate $x $y 0 0.5 $s $text]
        }
        lappend rows $row
        set low [expr {$y - $below}]
    }
    set note [dict get $xt note]
    set noterow {}
    if {$note ne ""} {
        set extent [MeasureAt $w $note $s]
        lassign $extent - above below
        set placed 0
        if {[llength $second]} {
            set y [expr {[lindex $rows end 0 1] + [lindex [Widest $w [Texts $second]] 2]}]
            set box [ItemBox $extent $vr $y 0 1.0]
            set clear 1
            foreach other [lindex $rows end] {
                if {[Overlap $box $other]} {set clear 0}
            }
            if {$clear} {
                AddItem $w L xnote $vr $y 0 1.0 $s $note $extent
                set placed 1
            }
        }
        if {!$placed} {
            set y [expr {$low - $pad - $above}]
            set noterow [AddItem $w L xnote $vr $y 0 1.0 $s $note $extent]
            set low [expr {$y - $below}]
        }
    }
    set xlabel [dict get $p -xlabel]
    if {$xlabel ne ""} {
        set c [expr {($vl + $vr) / 2.0}]
        lassign [Fit $w $xlabel $s $c [expr {$rx0 + $pad}] [expr {$rx1 - $pad}]] ls extent c
        lassign $extent - above below
        # Beside the note where they clear each other, else below it.
        set y ""
        if {$noterow ne ""} {
            set ny [expr {([lindex $noterow 1] + [lindex $noterow 3]) / 2.0}]
            set ty [expr {[lindex $noterow 3] - $above}]
            if {![Overlap [ItemBox $extent $c $ty 0 0.5] $noterow]} {set y $ty}
        }
        if {$y eq ""} {set y [expr {$low - 1.5 * $pad - $above}]}
        set box [AddItem $w L xlabel $c $y 0 0.5 $ls $xlabel $extent]
        set low [expr {min($low, [lindex $box 1])}]
    }

    set ylabel [dict get $p -ylabel]
    if {$ylabel ne ""} {
        set c [expr {($vb + $vt) / 2.0}]
        lassign [Fit $w $ylabel $s $c [expr {$ry0 + $pad}] [expr {$ry1 - $pad}]] ls extent c
        lassign $extent - above below
        set x [expr {$left - 1.5 * $pad - $below}]
        set box [AddItem $w L ylabel $x $c 90 0.5 $ls $ylabel $extent]
        set left [lindex $box 0]
    }

    # Above the frame: the note of y at its left end, then the title.
    set high [expr {$vt + 0.3 * $h}]
    set ynote [dict get $yt note]
    if {$ynote ne ""} {
        set extent [MeasureAt $w $ynote $s]
        set y [expr {$vt + $pad + [lindex $extent 2]}]
        set box [AddItem $w L ynote $vl $y 0 0.0 $s $ynote $extent]
        set high [lindex $box 3]
    }
    set title [dict get $p -title]
    if {$title ne ""} {
        set c [expr {($vl + $vr) / 2.0}]
        lassign [Fit $w $title $s $c [expr {$rx0 + $pad}] [expr {$rx1 - $pad}]] ts extent c
        set y [expr {$high + 0.8 * $h + [lindex $extent 2]}]
        set box [AddItem $w L title $c $y 0 0.5 $ts $title $extent]
        set high [lindex $box 3]
    }

    # Right of the frame: what sticks out of the frame, the colour bar, the
    # legend outside.
    set right [expr {$vr + 0.3 * $h}]
    set bar [dict get $p colorbar]
    dict set L bar {}
    if {$bar ne "" && [dict get $bar -side] eq "right"} {
        # Clear of the x labels that reach beyond the frame.
        set bx0 [expr {$vr + 1.2 * $h}]
        foreach b [dict get $L boxes] {
            if {[lindex $b 0] in {xtick xdate xnote}} {
                set bx0 [expr {max($bx0, [lindex $b 3] + $pad)}]
            }
        }
        set box [list $bx0 [expr {$bx0 + 1.1 * $h}] $vb $vt]
        set right [BarTexts $w L $bar $box $s $pad]
    }
    # Boxes reaching beyond the frame so far widen its margins.
    foreach b [dict get $L boxes] {
        lassign $b - bx0 by0 bx1 by1
        set left [expr {min($left, $bx0)}]
        set right [expr {max($right, $bx1)}]
        set low [expr {min($low, $by0)}]
        set high [expr {max($high, $by1)}]
    }
    if {$bar ne "" && [dict get $bar -side] eq "bottom"} {
        set by1 [expr {$low - 1.2 * $h}]
        set box [list $vl $vr [expr {$by1 - 1.1 * $h}] $by1]
        set low [BarTexts $w L $bar $box $s $pad]
    }
    set place [LegendTexts $w L $p $frame $ranges $s $legend $right $region]
    dict set L legendplace $place
    if {$place eq "outside"} {
        set right [expr {max($right, [lindex [dict get $L legend] 3])}]
    }

    dict set L reach [list [expr {$vl - $left + $pad}] [expr {$right - $vr + $pad}] \
        [expr {$vb - $low + $pad}] [expr {$high - $vt + $pad}]]
    return $L
}

# ---- Legend ----

# The rows of the legend: the series with a label. Returns {name label}
# pairs in order.
proc vurdex::LegendEntries {w p} {
    variable lines
    set out {}
    foreach name [dict get $p series] {
        set label [dict get $lines([Key $p],$name) -label]
        if {$label ne ""} {lappend out $name $label}
    }
    return $out
}

# Adds the legend's texts to the layout L and its geometry as L's legend:
# {corner x0 y0 x1 y1 pad sample row scale}. In a corner of the frame
# (given, or with -legend auto the first that hides no data) or outside it
# on the right, beyond right. Returns where it went (a corner, outside or
# none); earlier is where an earlier pass of the layout put it.
proc vurdex::LegendTexts {w Lvar p frame ranges s earlier right region} {
    upvar 1 $Lvar L
    dict set L legend {}
    set entries [LegendEntries $w $p]
    set choice [dict get $p -legend]
    if {![llength $entries] || $choice eq "none"} {return none}
    lassign $frame vl vr vb vt
    lassign $region rx0 rx1 ry0 ry1
    lassign [$w cmd vxgchr] def
    set h [expr {$def * $s}]
    set ls [expr {0.8 * $s}]
    # Smaller when its rows would not fit in the region's height.
    for {set try 0} {$try < 3} {incr try} {
        set hl [expr {$def * $ls}]
        $w cmd vxschr 0 $ls
        lassign [Widest $w [dict values $entries]] textw above below
        set row [expr {max(1.5 * $hl, $above + $below + 0.3 * $hl)}]
        set pad [expr {0.5 * $hl}]
        set sample [expr {2.5 * $hl}]
        set bw [expr {2 * $pad + $sample + $pad + $textw}]
        set bh [expr {2 * $pad + [llength $entries] / 2 * $row}]
        set room [expr {$ry1 - $ry0 - 0.8 * $h}]
        if {$bh <= $room} break
        set ls [expr {$ls * $room / $bh * 0.98}]
    }
    set inset [expr {0.8 * $h}]
    set place $earlier
    if {$place eq ""} {
        set place $choice
        if {$choice eq "auto"} {
            lassign [LegendCorner $w $p $frame $ranges $bw $bh $inset] place count
            if {$count > 0} {set place outside}
        }
        if {$place ne "outside" && ($bw > $vr - $vl - 2 * $inset || $bh > $vt - $vb - 2 * $inset)} {
            set place outside
        }
    }
    # Outside, unless asked for, only where it takes no more than a
    # quarter of the region's width.
    if {$place eq "outside" && $choice ne "outside" && $bw + 2 * $h > 0.25 * ($rx1 - $rx0)} {
        set place [lindex [LegendCorner $w $p $frame $ranges $bw $bh $inset] 0]
    }
    if {$place eq "outside"} {
        set bx0 [expr {$right + 1.0 * $h}]
        set by1 $vt
    } else {
        set bx0 [expr {[string match *w $place] ? $vl + $inset : $vr - $inset - $bw}]
        set by1 [expr {[string match n* $place] ? $vt - $inset : $vb + $inset + $bh}]
    }
    set bx1 [expr {$bx0 + $bw}]
    set by0 [expr {$by1 - $bh}]
    dict set L legend [list $place $bx0 $by0 $bx1 $by1 $pad $sample $row $ls]
    set i 0
    foreach {name label} $entries {
        set y [expr {$by1 - $pad - ($i + 0.5) * $row}]
        AddItem $w L legend [expr {$bx0 + 2 * $pad + $sample}] $y 0 0.0 $ls $label
        incr i
    }
    $w cmd vxschr 0 $s
    return $place
}

# The corner of the frame for the legend box (width bw, height bh, mm,
# inset from the frame) that covers the fewest points and lines of the
# data's samples, in the order ne, nw, se, sw, and that count.
proc vurdex::LegendCorner {w p frame ranges bw bh inset} {
    variable lines
    lassign $frame vl vr vb vt
    lassign $ranges x0 x1 y0 y1
    set vw [expr {$vr - $vl}]
    set vh [expr {$vt - $vb}]
    # The box as fractions of the frame, with a little room around it.
    set fw [expr {($bw + 2 * $inset) / $vw}]
    set fh [expr {($bh + 2 * $inset) / $vh}]
    set boxes [dict create ne [list [expr {1 - $fw}] [expr {1 - $fh}] 1 1] \
        nw [list 0 [expr {1 - $fh}] $fw 1] se [list [expr {1 - $fw}] 0 1 $fh] \
        sw [list 0 0 $fw $fh]]
    set counts {ne 0 nw 0 se 0 sw 0}
    set corners {}
    dict for {corner box} $boxes {lappend corners $corner {*}$box}
    foreach name [dict get $p series] {
        set s $lines([Key $p],$name)
        set sample [dict get $s sample]
        set line [expr {[dict exists $s -line] && [dict get $s -line] ne "none"}]
        set first 1
        foreach {x y} $sample {
            set fx [expr {($x - $x0) / ($x1 - $x0)}]
            set fy [expr {($y - $y0) / ($y1 - $y0)}]
            # The segment from the last point, or the point alone; a box
            # its bounds miss, it misses.
            if {!$line || $first} {
                set lx $fx
                set ly $fy
            }
            set first 0
            set sx0 [expr {min($lx, $fx)}]
            set sx1 [expr {max($lx, $fx)}]
            set sy0 [expr {min($ly, $fy)}]
            set sy1 [expr {max($ly, $fy)}]
            foreach {corner bx0 by0 bx1 by1} $corners {
                if {$sx1 < $bx0 || $sx0 > $bx1 || $sy1 < $by0 || $sy0 > $by1} continue
                if {[SegmentMeetsBox $lx $ly $fx $fy [list $bx0 $by0 $bx1 $by1]]} {
                    dict incr counts $corner
                }
            }
            set lx $fx
            set ly $fy
        }
    }
    set best ne
    foreach corner {nw se sw} {
        if {[dict get $counts $corner] < [dict get $counts $best]} {set best $corner}
    }
    list $best [dict get $counts $best]
}

# True when the segment (ax, ay)-(bx, by) meets the box {x0 y0 x1 y1}
# (a point when the two ends are one).
proc vurdex::SegmentMeetsBox {ax ay bx by box} {
    lassign $box x0 y0 x1 y1
    # The part of the segment within the box's x, then within its y.
    set t0 0.0
    set t1 1.0
    foreach {a b lo hi} [list $ax $bx $x0 $x1 $ay $by $y0 $y1] {
        set d [expr {$b - $a}]
        if {$d == 0} {
            if {$a < $lo || $a > $hi} {return 0}
            continue
        }
        set u [expr {($lo - $a) / $d}]
        set v [expr {($hi - $a) / $d}]
        if {$u > $v} {lassign [list $v $u] u v}
        set t0 [expr {max($t0, $u)}]
        set t1 [expr {min($t1, $v)}]
        if {$t0 > $t1} {return 0}
    }
    return 1
}

# Draws the legend of the layout: its box with the background over the
# data, a sample of each series (its texts are items of the layout).
proc vurdex::DrawLegend {w p L style} {
    variable lines
    variable LineStyles
    variable Symbols
    set legend [dict get $L legend]
    if {$legend eq ""} return
    lassign $legend place bx0 by0 bx1 by1 pad sample row ls
    $w cmd vxssym 0 $ls
    $w cmd vxcol0 0
    WithPoints $w vxfill [list $bx0 $bx1 $bx1 $bx0] [list $by0 $by0 $by1 $by1]
    $w cmd vxcol0 [dict get $style frame]
    WithPoints $w vxline [list $bx0 $bx1 $bx1 $bx0 $bx0] [list $by0 $by0 $by1 $by1 $by0]
    set hl [expr {[lindex [$w cmd vxgchr] 0] * $ls}]
    set i 0
    foreach {name label} [LegendEntries $w $p] {
        set s $lines([Key $p],$name)
        set y [expr {$by1 - $pad - ($i + 0.5) * $row}]
        set sa [expr {$bx0 + $pad}]
        set sb [expr {$bx0 + $pad + $sample}]
        set ya [expr {$y - 0.35 * $hl}]
        set yb [expr {$y + 0.35 * $hl}]
        if {[dict get $s kind] eq "histogram" && [dict get $s -fill] ne ""} {
            SetColour $w [dict get $s -fill]
            WithPoints $w vxfill [list $sa $sb $sb $sa] [list $ya $ya $yb $yb]
        }
        incr i
        if {[dict get $s kind] eq "contour"} {
            # The middle of the bands' colours.
            $w cmd vxcol1 0.5
            WithPoints $w vxfill [list $sa $sb $sb $sa] [list $ya $ya $yb $yb]
            continue
        }
        SetColour $w [SeriesColour [Key $p] $name]
        $w cmd vxwid [dict get $s -width]
        if {[dict get $s -line] ne "none"} {
            $w cmd vxlsty [dict get $LineStyles [dict get $s -line]]
            $w cmd vxjoin $sa $y $sb $y
            $w cmd vxlsty 1
        }
        set symbol [expr {[dict exists $s -symbol] ? [dict get $s -symbol] : "none"}]
        if {$symbol ne "none"} {
            set code [expr {[dict exists $Symbols $symbol] ? [dict get $Symbols $symbol] : $symbol}]
            WithPoints $w vxpoin [list [expr {($sa + $sb) / 2}]] [list $y] $code
        }
        $w cmd vxwid 0
    }
    $w cmd vxssym 0 1
}

# ---- Colour bar ----

# Adds the texts of the colour bar in box {left right bottom top} (mm) to
# the layout L, with its ticks as L's bar: tick labels chosen as an axis
# chooses them (the levels of a banded bar where they fit), the title
# along the bar. Returns how far the texts reach out: the right edge for a
# bar on the right, the bottom edge for one at the bottom.
proc vurdex::BarTexts {w Lvar bar box s pad} {
    upvar 1 $Lvar L
    lassign $box l r b t
    lassign [$w cmd vxgchr] def
    set h [expr {$def * $s}]
    set lo [dict get $bar -min]
    set hi [dict get $bar -max]
    set side [dict get $bar -side]
    set across [expr {$side eq "right"}]
    set length [expr {$across ? $t - $b : $r - $l}]
    $w cmd vxschr 0 $s
    set axisdef [dict create kind linear zone UTC timeformat {} ticks {} hastexts 0 \
        labels auto format {} across $across]
    set ticks ""
    set levels [dict get $bar -levels]
    if {[llength $levels] && [llength $levels] <= 12} {
        dict set axisdef ticks [concat {*}[lmap v $levels {list $v ""}]]
        set ticks [AxisTicks $w $axisdef $lo $hi $length]
        set gap [expr {0.6 * $h}]
        if {![LabelsApart $w [dict get $ticks labels] [expr {min($lo, $hi)}] \
                [expr {max($lo, $hi)}] $length $across $gap]} {
            set ticks ""
        }
        dict set axisdef ticks {}
    }
    if {$ticks eq ""} {set ticks [AxisTicks $w $axisdef $lo $hi $length]}
    set ticklen [expr {0.4 * $h}]
    dict set L bar [list $l $r $b $t $ticks $ticklen]
    set out [expr {$across ? $r + $ticklen : $b - $ticklen}]
    set labels [dict get $ticks labels]
    lassign [Widest $w [Texts $labels]] wide above below
    foreach {v text} $labels {
        set f [Fraction $v $lo $hi]
        if {$across} {
            set box [AddItem $w L cbtick [expr {$r + $ticklen + 0.3 * $h}] \
                [expr {$b + $f * ($t - $b)}] 0 0.0 $s $text]
        } else {
            set box [AddItem $w L cbtick [expr {$l + $f * ($r - $l)}] \
                [expr {$b - $ticklen - 0.3 * $h - $above}] 0 0.5 $s $text]
        }
    }
    if {[llength $labels]} {
        set out [expr {$across ? $r + $ticklen + 0.3 * $h + $wide
                       : $b - $ticklen - 0.3 * $h - $above - $below}]
    }
    set note [dict get $ticks note]
    if {$note ne ""} {
        # A common factor or offset at the far end of the bar.
        set extent [MeasureAt $w $note $s]
        if {$across} {
            AddItem $w L cbtick $l [expr {$t + $pad + [lindex $extent 2]}] 0 0.0 $s $note $extent
        } else {
            AddItem $w L cbtick [expr {$r + $pad}] [expr {($b + $t) / 2.0}] 0 0.0 $s $note $extent
        }
    }
    set title [dict get $bar -label]
    if {$title ne ""} {
        if {$across} {
            set extent [MeasureAt $w $title $s]
            set x [expr {$out + $pad + [lindex $extent 1]}]
            set box [AddItem $w L cblabel $x [expr {($b + $t) / 2.0}] 90 0.5 $s $title $extent]
            set out [lindex $box 2]
        } else {
            set extent [MeasureAt $w $title $s]
            set y [expr {$out - $pad - [lindex $extent 1]}]
            set box [AddItem $w L cblabel [expr {($l + $r) / 2.0}] $y 0 0.5 $s $title $extent]
            set out [lindex $box 1]
        }
    }
    return $out
}

# Draws the colour bar of the layout: the colours, its frame and ticks
# (its texts are items of the layout).
proc vurdex::DrawBar {w bar L style} {
    set geometry [dict get $L bar]
    if {$geometry eq ""} return
    lassign $geometry l r b t ticks ticklen
    set lo [dict get $bar -min]
    set hi [dict get $bar -max]
    set across [expr {[dict get $bar -side] eq "right"}]
    $w cmd vxsvpa $l $r $b $t
    if {$across} {
        $w cmd vxwind 0 1 $lo $hi
    } else {
        $w cmd vxwind $lo $hi 0 1
    }
    # Cells {from to colour}: the bands between levels in the colours that
    # the bands of a contour plot and vxshades take (band i of n at
    # i / (n - 1)), or 100 steps of the map, each drawn on to the middle of
    # the next so that no seam shows between them.
    set cells {}
    set levels [dict get $bar -levels]
    if {[llength $levels]} {
        set nb [expr {[llength $levels] - 1}]
        for {set i 0} {$i < $nb} {incr i} {
            lappend cells [lindex $levels $i] [lindex $levels $i+1] \
                [expr {$nb > 1 ? double($i) / ($nb - 1) : 0.0}]
        }
    } else {
        set n 100
        for {set i 0} {$i < $n} {incr i} {
            set end [expr {min($i + 1.5, $n)}]
            lappend cells [expr {$lo + ($hi - $lo) * $i / double($n)}] \
                [expr {$lo + ($hi - $lo) * $end / double($n)}] [expr {double($i) / ($n - 1)}]
        }
    }
    set xs {}
    set ys {}
    foreach {v0 v1 colour} $cells {
        $w cmd vxcol1 $colour
        if {$across} {
            WithPoints $w vxfill {0 1 1 0} [list $v0 $v0 $v1 $v1]
        } else {
            WithPoints $w vxfill [list $v0 $v1 $v1 $v0] {0 0 1 1}
        }
    }
    $w cmd vxcol0 [dict get $style frame]
    $w cmd vxbox bc 0 0 bc 0 0
    # Ticks pointing out, so that none crosses the colours.
    $w cmd vxsvpa [expr {$l - $ticklen}] [expr {$r + $ticklen}] \
        [expr {$b - $ticklen}] [expr {$t + $ticklen}]
    $w cmd vxwind [expr {$l - $ticklen}] [expr {$r + $ticklen}] \
        [expr {$b - $ticklen}] [expr {$t + $ticklen}]
    foreach {v text} [dict get $ticks labels] {
        set f [Fraction $v $lo $hi]
        if {$across} {
            set y [expr {$b + $f * ($t - $b)}]
            lappend xs $r [expr {$r + $ticklen}] $r
            lappend ys $y $y $y
        } else {
            set x [expr {$l + $f * ($r - $l)}]
            lappend xs $x $x $x
            lappend ys $b [expr {$b - $ticklen}] $b
        }
    }
    if {[llength $xs]} {WithPoints $w vxline $xs $ys}
}

# ---- Drawing a layout ----

# Draws the texts of a layout in the text colour, in a window of
# millimetres over the subpage, and keeps their boxes for plotinfo.
proc vurdex::DrawItems {w L pw ph} {
    $w cmd vxsvpa 0 $pw 0 $ph
    $w cmd vxwind 0 $pw 0 $ph
    set scale ""
    foreach item [dict get $L items] {
        lassign $item kind x y angle just s text
        if {$s != $scale} {
            $w cmd vxschr 0 $s
            set scale $s
        }
        if {$angle == 0} {
            $w cmd vxptex $x $y 1 0 $just $text
        } else {
            $w cmd vxptex $x $y 0 1 $just $text
        }
    }
    $w cmd vxschr 0 1
}
