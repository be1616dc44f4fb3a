# vxfields.tcl -- fields in the plotting layer: filled contours with their
# lines and labels (vurdex::contour), sourced by vxplot.tcl.
#
#   vurdex::contour pathName name -data Z ?option value ...?
#       Adds (or changes) the contours of Z to the current plot: Z is a
#       two-dimensional matrix (element i j at x(i), y(j)) or a list of
#       lists ([lindex $Z $i $j]). Options:
#         -x, -y DATA         the coordinates of the grid's columns and rows
#                             (strictly increasing or decreasing; 0, 1, ...)
#         -levels list|n      the levels, or about n levels (10) at round
#                             values over the data
#         -fill, -lines bool  the bands between the levels in colour map 1,
#                             the lines at the levels (both 1)
#         -labels bool        the lines labelled with their levels (0)
#         -colormap name      colour map 1 of the plot (as vurdex::plot)
#         -color c            the lines' and labels' colour (the text's on
#                             filled bands, by level on lines alone)
#         -width w            the lines' pen width
#         -label text         an entry in the legend (none)

namespace eval vurdex {
    variable ContourOptions {
        -data     {}     data
        -x        {}     data
        -y        {}     data
        -levels   10     levels-or-count
        -fill     1      boolean
        -lines    1      boolean
        -labels   0      boolean
        -colormap {}     text
        -color    {}     colour
        -width    0      width
        -label    {}     text
    }
}

proc vurdex::contour {w name args} {
    AddSeries vurdex::contour $w $name contour $args
}

# The text of a contour level: its own digits ("1", "2.5", "1250"), not
# the noise of the arithmetic that made it.
proc vurdex::LevelText {v} {
    set text [format %.12g $v]
    if {[string match *e* $text]} {
        # 1e-05 as 10^-5, 2.5e+07 as 2.5 x 10^7.
        regexp {^(-?[0-9.]+)e([-+]?)0*([0-9]+)$} $text -> m sign e
        if {$sign eq "+"} {set sign ""}
        return [expr {$m eq "1" ? "10#u$sign$e#d" : "$m\u00d710#u$sign$e#d"}]
    }
    return $text
}

# About n levels at round values that cover lo..hi: multiples of a 1-2-5
# step from the one at or below lo to the one at or above hi.
proc vurdex::ContourLevels {lo hi n} {
    if {$hi == $lo} {
        set d [expr {$lo == 0 ? 1.0 : abs($lo) * 0.1}]
        return [list [expr {$lo - $d}] [expr {$lo + $d}]]
    }
    set raw [expr {($hi - $lo) / double($n)}]
    set e [expr {floor(log10($raw))}]
    set step ""
    foreach m {1 2 2.5 5 10} {
        set s [expr {$m * 10.0 ** $e}]
        if {$s >= $raw * 0.999} {
            set step $s
            break
        }
    }
    set a [expr {floor($lo / $step + 1e-9)}]
    set b [expr {ceil($hi / $step - 1e-9)}]
    set out {}
    for {set k $a} {$k <= $b} {set k [expr {$k + 1}]} {
        lappend out [expr {double([format %.12g [expr {$k * $step}]])}]
    }
    if {[llength $out] < 2} {lappend out [expr {[lindex $out 0] + $step}]}
    return $out
}

# The data of a contour: the grid as a double matrix of the layer, its
# coordinates (plotted: logarithms on a log axis), its levels and their
# texts.
proc vurdex::PrepareContour {w name opts logx logy {cmd vurdex::contour}} {
    set data [dict get $opts -data]
    set made {}
    if {[catch {llength $data} n] || $n != 1} {
        # A list of lists.
        if {[catch {
            set nx [llength $data]
            set ny [llength [lindex $data 0]]
        }] || $nx < 2 || $ny < 2} {
            return -code error "$cmd: -data wants a 2-d matrix or a list of lists, two or more of two or more"
        }
        foreach row $data {
            if {[llength $row] != $ny} {
                return -code error "$cmd: -data: the lists differ in length ($ny and [llength $row])"
            }
        }
        set z [NewName]
        if {[catch {matrix -persist $z d $nx $ny = $data} msg]} {
            return -code error "$cmd: -data: $msg"
        }
        set made $z
    } else {
        set z [lindex $data 0]
        if {[catch {MatrixDims $z} dims]} {
            return -code error "$cmd: -data: \"$z\" is neither a list of lists nor a matrix"
        }
        if {[llength $dims] != 2} {
            return -code error "$cmd: -data: matrix \"$z\" has [llength $dims]\
                dimensions, two are needed"
        }
        lassign $dims nx ny
        if {$nx < 2 || $ny < 2} {
            return -code error "$cmd: -data: matrix \"$z\" needs two or more points each way"
        }
    }
    set coords {}
    foreach option {-x -y} count [list $nx $ny] log [list $logx $logy] {
        set given [dict get $opts $option]
        if {[Given $given]} {
            set values [Values $w $cmd $option $given]
            if {[Count $values] != $count} {
                DeleteMatrices $made
                return -code error "$cmd: $option has [Count $values] values, the grid $count"
            }
            if {[llength $values] == 1 && ![string is double -strict [lindex $values 0]]} {
                set m [lindex $values 0]
                set values {}
                for {set i 0} {$i < $count} {incr i} {lappend values [$m $i]}
            }
        } else {
            set values {}
            for {set i 0} {$i < $count} {incr i} {lappend values [expr {double($i)}]}
        }
        set rising [expr {[lindex $values 1] > [lindex $values 0]}]
        foreach a [lrange $values 0 end-1] b [lrange $values 1 end] {
            if {$rising ? !($b > $a) : !($b < $a)} {
                DeleteMatrices $made
                return -code error "$cmd: $option must be strictly increasing or decreasing"
            }
        }
        if {$log} {
            foreach v $values {
                if {$v <= 0} {
                    DeleteMatrices $made
                    return -code error "$cmd: $option must be above 0 on a log axis"
                }
            }
            set values [lmap v $values {expr {log10($v)}}]
        }
        lappend coords $values
    }
    lassign $coords xs ys
    lassign [Span $cmd -data [list $z]] lo hi count
    if {!$count} {
        DeleteMatrices $made
        return -code error "$cmd: -data holds no number"
    }
    set levels [dict get $opts -levels]
    if {[llength $levels] == 1} {set levels [ContourLevels $lo $hi [lindex $levels 0]]}
    set texts [lmap v $levels {LevelText $v}]
    set bounds [list [tcl::mathfunc::min {*}$xs] [tcl::mathfunc::max {*}$xs] \
        [tcl::mathfunc::min {*}$ys] [tcl::mathfunc::max {*}$ys]]
    dict create kind contour grid $z xs $xs ys $ys levels $levels texts $texts \
        bounds $bounds sticky {1 1 1 1} sample {} bars {} count 0 matrices $made \
        runs {} runmatrices {} errorbars {} views {} origin {} labels {}
}

# Draws the contours of plot P named name, with the plot's origin (ox, oy);
# keeps the labels drawn (their boxes join the plot's text boxes).
proc vurdex::DrawContour {P name ox oy style} {
    variable plots
    variable lines
    set w [Win $P]
    set s $lines($P,$name)
    set mx [NewName]
    set my [NewName]
    set ml [NewName]
    matrix -persist $mx d [llength [dict get $s xs]] = [lmap v [dict get $s xs] {expr {$v - $ox}}]
    matrix -persist $my d [llength [dict get $s ys]] = [lmap v [dict get $s ys] {expr {$v - $oy}}]
    matrix -persist $ml d [llength [dict get $s levels]] = [dict get $s levels]
    set opt 0
    if {[dict get $s -fill]} {incr opt 1}
    if {[dict get $s -lines]} {incr opt 2}
    if {[dict get $s -labels]} {incr opt 4}
    set colour [dict get $s -color]
    if {$colour ne ""} {
        SetColour $w $colour
    } elseif {[dict get $s -fill]} {
        $w cmd vxcol0 [dict get $style text]
    } else {
        incr opt 8
    }
    $w cmd vxwid [dict get $s -width]
    # Labels a little smaller than the tick labels, clear of the legend.
    lassign [$w cmd vxgchr] def h
    $w cmd vxschr 0 [expr {0.85 * $h / $def}]
    set avoid {}
    set legend [dict get $plots($P) legendbox]
    if {[llength $legend] == 4} {
        lassign [$w cmd vxgspa] sx0 - sy0
        lassign $legend x0 y0 x1 y1
        set avoid [list [expr {$x0 + $sx0}] [expr {$y0 + $sy0}] [expr {$x1 + $sx0}] [expr {$y1 + $sy0}]]
    }
    set code [catch {$w cmd vxbands [dict get $s grid] $mx $my $ml $opt [dict get $s texts] $avoid} \
        labels options]
    $w cmd vxschr 0 [expr {$h / $def}]
    $w cmd vxwid 0
    DeleteMatrices [list $mx $my $ml]
    if {$code} {return -options $options $labels}
    dict set lines($P,$name) labels $labels
}

# The boxes of the contour labels of plot P, as text boxes of the page
# (millimetres from the subpage's corner).
proc vurdex::ContourBoxes {P} {
    variable plots
    variable lines
    set w [Win $P]
    lassign [$w cmd vxgspa] sx0 - sy0
    set out {}
    foreach name [dict get $plots($P) series] {
        set s $lines($P,$name)
        if {[dict get $s kind] ne "contour"} continue
        foreach label [dict get $s labels] {
            lassign $label - - - - x0 y0 x1 y1
            lappend out [list clabel [expr {$x0 - $sx0}] [expr {$y0 - $sy0}] \
                [expr {$x1 - $sx0}] [expr {$y1 - $sy0}]]
        }
    }
    return $out
}

# The levels of the colour bar of plot P: those of its last filled
# contour, or none.
proc vurdex::BarLevels {P} {
    variable plots
    variable lines
    set out {}
    foreach name [dict get $plots($P) series] {
        set s $lines($P,$name)
        if {[dict get $s kind] eq "contour" && [dict get $s -fill]} {set out [dict get $s levels]}
    }
    return $out
}

# The contour labels of plot P as drawn: {text x y angle} each, the centre
# in data units, the angle on the page in degrees.
proc vurdex::ContourLabels {P} {
    variable plots
    variable lines
    lassign [dict get $plots($P) origin] ox oy
    set out {}
    foreach name [dict get $plots($P) series] {
        set s $lines($P,$name)
        if {[dict get $s kind] ne "contour"} continue
        foreach label [dict get $s labels] {
            lassign $label level x y angle
            lappend out [list [lindex [dict get $s texts] $level] [ToData $P x [expr {$x + $ox}]] \
                [ToData $P y [expr {$y + $oy}]] $angle]
        }
    }
    return $out
}

# ---- Surfaces ----
#
#   vurdex::surface pathName name -z Z ?option value ...?
#       A shaded surface over a grid in a 3-D box, in place of the plot's
#       frame: Z as -data of vurdex::contour. Options:
#         -x, -y DATA         the grid's coordinates (strictly increasing)
#         -light {az el}      the direction the light comes from, in degrees
#                             (azimuth clockwise from the box's y axis,
#                             elevation above its base), in the box's own
#                             coordinates: {315 45}
#         -colormap name      colour map 1: the heights' colours
#         -mesh bool          the grid's lines over the surface (0)
#         -view {alt az}      the view of vxw3d ({30 -40})

namespace eval vurdex {
    variable SurfaceOptions {
        -z        {}        data
        -x        {}        data
        -y        {}        data
        -light    {315 45}  pair
        -colormap {}        text
        -mesh     0         boolean
        -view     {30 -40}  pair
        -label    {}        text
    }
}

proc vurdex::surface {w name args} {
    AddSeries vurdex::surface $w $name surface $args
}

# The data of a surface: the grid as a matrix, its coordinates and range.
proc vurdex::PrepareSurface {w name opts} {
    set grid [PrepareContour $w $name [dict create -data [dict get $opts -z] \
        -x [dict get $opts -x] -y [dict get $opts -y] -levels 2] 0 0 vurdex::surface]
    foreach axis {xs ys} {
        set v [dict get $grid $axis]
        if {[lindex $v end] < [lindex $v 0]} {
            DeleteMatrices [dict get $grid matrices]
            return -code error "vurdex::surface: -[string index $axis 0] must be increasing"
        }
    }
    lassign [Span vurdex::surface -z [list [dict get $grid grid]]] lo hi
    dict set grid kind surface
    dict set grid zrange [list $lo $hi]
    return $grid
}

# The surface of plot P, if it holds one.
proc vurdex::SurfaceOf {P} {
    variable plots
    variable lines
    foreach name [dict get $plots($P) series] {
        if {[dict get $lines($P,$name) kind] eq "surface"} {return $name}
    }
    return ""
}

# The layout of a plot that holds a surface: the title above, the colour
# bar at the right, the box's viewport in the room between with margins
# for the box's labels (measured).
proc vurdex::Layout3D {w p region s} {
    variable lines
    lassign [$w cmd vxgchr] def
    set h [expr {$def * $s}]
    lassign $region rx0 rx1 ry0 ry1
    set pad [expr {0.4 * $h}]
    set L [dict create items {} boxes {} xt {majors {} minors {} labels {} note {} second {}} \
        yt {majors {} minors {} labels {} note {} second {}} legend {} bar {} legendplace none]
    $w cmd vxschr 0 $s
    set top $ry1
    set title [dict get $p -title]
    if {$title ne ""} {
        set c [expr {($rx0 + $rx1) / 2.0}]
        lassign [Fit $w $title $s $c [expr {$rx0 + $pad}] [expr {$rx1 - $pad}]] ts extent c
        set y [expr {$ry1 - $pad - [lindex $extent 1]}]
        set box [AddItem $w L title $c $y 0 0.5 $ts $title $extent]
        set top [expr {[lindex $box 1] - $pad}]
    }
    # The box's labels: numbers like those of its ends and the axis titles
    # take about this much on either side and below.
    set name [SurfaceOf [Key $p]]
    set texts {}
    if {$name ne ""} {
        set sf $lines([Key $p],$name)
        foreach v [concat [dict get $sf zrange] [lrange [dict get $sf xs] 0 0] \
                [lrange [dict get $sf xs] end end] [lrange [dict get $sf ys] end end]] {
            lappend texts [format %.4g $v]
        }
    }
    lassign [Widest $w $texts] wide
    set side [expr {$wide + 4 * $h}]
    set right $rx1
    set bar [dict get $p colorbar]
    if {$bar ne ""} {
        # The bar, as high as the middle half of the room, beside the box.
        set b0 [expr {$ry0 + 0.25 * ($top - $ry0)}]
        set b1 [expr {$ry0 + 0.75 * ($top - $ry0)}]
        set probe $L
        set out [BarTexts $w probe $bar [list 0 [expr {1.1 * $h}] $b0 $b1] $s $pad]
        set x0 [expr {$rx1 - $pad - $out}]
        BarTexts $w L $bar [list $x0 [expr {$x0 + 1.1 * $h}] $b0 $b1] $s $pad
        set right [expr {$x0 + $side - $wide - 2 * $h}]
    }
    dict set L frame [list [expr {$rx0 + $side}] [expr {$right - $side}] \
        [expr {$ry0 + 5 * $h}] [expr {$top - $h}]]
    dict set L region $region
    dict set L h $h
    dict set L scale $s
    return $L
}

# Draws the surface plot P by its layout: the box fitted into the frame
# with its own scale the same along x and y, its axes and labels, the
# surface lit in the box's coordinates and coloured by height.
proc vurdex::DrawPlot3D {P L pw ph sx0 sy0} {
    variable plots
    variable lines
    variable Styles
    set w [Win $P]
    set p $plots($P)
    set style [dict get $Styles [dict get $p -style]]
    set name [SurfaceOf $P]
    set sf $lines($P,$name)
    lassign [dict get $L frame] vl vr vb vt
    set s [dict get $L scale]
    set xs [dict get $sf xs]
    set ys [dict get $sf ys]
    lassign [dict get $sf zrange] z0 z1
    lassign [NiceRange $z0 $z1 linear UTC] z0 z1
    lassign [dict get $sf -view] alt az
    # The box's corners as vxw3d projects them, for the world window.
    set rad [expr {acos(-1) / 180}]
    set ca [expr {cos($az * $rad)}]
    set sa [expr {sin($az * $rad)}]
    set sl [expr {sin($alt * $rad)}]
    set cl [expr {cos($alt * $rad)}]
    set height 1.3
    set wx {}
    set wy {}
    foreach x {-1 1} {
        foreach y {-1 1} {
            foreach z {0 1} {
                lappend wx [expr {$x * $ca - $y * $sa}]
                lappend wy [expr {$x * $sa * $sl + $y * $ca * $sl + $z * $height * $cl}]
            }
        }
    }
    set ax0 [tcl::mathfunc::min {*}$wx]
    set ax1 [tcl::mathfunc::max {*}$wx]
    set ay0 [tcl::mathfunc::min {*}$wy]
    set ay1 [tcl::mathfunc::max {*}$wy]
    # The same scale along both: the frame's spare room shared out evenly.
    set scale [expr {min(($vr - $vl) / ($ax1 - $ax0), ($vt - $vb) / ($ay1 - $ay0))}]
    set cx [expr {($ax0 + $ax1) / 2.0}]
    set cy [expr {($ay0 + $ay1) / 2.0}]
    # The viewport is the plot's whole cell, so that the box's labels are
    # not cut; the window puts the box in the middle of the frame.
    lassign [dict get $L region] rx0 rx1 ry0 ry1
    set fx [expr {($vl + $vr) / 2.0}]
    set fy [expr {($vb + $vt) / 2.0}]
    $w cmd vxschr 0 $s
    $w cmd vxsvpa $rx0 $rx1 $ry0 $ry1
    $w cmd vxwind [expr {$cx + ($rx0 - $fx) / $scale}] [expr {$cx + ($rx1 - $fx) / $scale}] \
        [expr {$cy + ($ry0 - $fy) / $scale}] [expr {$cy + ($ry1 - $fy) / $scale}]
    $w cmd vxw3d 2 2 $height [lindex $xs 0] [lindex $xs end] [lindex $ys 0] [lindex $ys end] \
        $z0 $z1 $alt $az
    dict set p shown [list [lindex $xs 0] [lindex $xs end] [lindex $ys 0] [lindex $ys end]]
    dict set p origin {0.0 0.0}
    dict set p viewport [list [expr {($sx0 + $vl) / $pw}] [expr {($sx0 + $vr) / $pw}] \
        [expr {($sy0 + $vb) / $ph}] [expr {($sy0 + $vt) / $ph}]]
    dict set p mm [list $vl $vr $vb $vt [dict get $L h] $pw $ph]
    dict set p boxes [dict get $L boxes]
    dict set p items [dict get $L items]
    dict set p ticks {x {} y {} xsecond {}}
    dict set p legend none
    dict set p legendbox {}
    set plots($P) $p
    $w cmd vxcol0 [dict get $style frame]
    # The box's texts, smaller where its tick labels would run into each
    # other: x runs along (cos az, sin az sin alt) of the window, y along
    # (sin az, cos az sin alt), each two of its units long, z up it;
    # labels up z lean as the base axis does.
    set lean [expr {max(abs($sa * $sl) / max(abs($ca), 1e-6), abs($ca * $sl) / max(abs($sa), 1e-6))}]
    $w cmd vxschr 0 [expr {$s * [BoxTextScale $w [list \
        [list [lindex $xs 0] [lindex $xs end] [expr {2 * $scale * hypot($ca, $sa * $sl)}] {} 4] \
        [list [lindex $ys 0] [lindex $ys end] [expr {2 * $scale * hypot($sa, $ca * $sl)}] {} 4] \
        [list $z0 $z1 [expr {$height * $cl * $scale}] [expr {min($lean, 1.0)}] 3]] $s]}]
    $w cmd vxbox3 bfnstu [dict get $p -xlabel] 0 0 bfnstu [dict get $p -ylabel] 0 0 \
        bdnstu [dict get $p -zlabel] 0 0
    $w cmd vxschr 0 $s
    # The light's direction in the box: azimuth clockwise from y.
    lassign [dict get $sf -light] laz lel
    $w cmd vxlightsource [expr {cos($lel * $rad) * sin($laz * $rad)}] \
        [expr {cos($lel * $rad) * cos($laz * $rad)}] [expr {sin($lel * $rad)}]
    set mx [NewName]
    set my [NewName]
    matrix -persist $mx f [llength $xs] = $xs
    matrix -persist $my f [llength $ys] = $ys
    set opt [expr {4 + 256 + ([dict get $sf -mesh] ? 128 : 0)}]
    set code [catch {$w cmd vxsurf3d $mx $my [dict get $sf grid] $opt} msg options]
    DeleteMatrices [list $mx $my]
    if {$code} {return -options $options $msg}
    $w cmd vxsvpa 0 $pw 0 $ph
    $w cmd vxwind 0 $pw 0 $ph
    if {[dict get $p colorbar] ne ""} {DrawBar $w [dict get $p colorbar] $L $style}
    $w cmd vxcol0 [dict get $style text]
    DrawItems $w $L $pw $ph
}

# The largest scale (of 1, 0.85, 0.7, 0.6, 0.5) of texts at scale s at
# which the tick labels of the box's axes keep apart: each axis {lo hi
# length lean}, length mm on the page; lean "" for labels written along
# the axis, else labels stacked up it, leaning by that much.
proc vurdex::BoxTextScale {w axes s} {
    foreach f {1.0 0.85 0.7 0.6 0.5} {
        $w cmd vxschr 0 [expr {$s * $f}]
        set gap [expr {0.15 * [lindex [$w cmd vxgchr] 1]}]
        set fits 1
        foreach axis $axes {
            lassign $axis lo hi length lean digits
            if {$lo > $hi} {lassign [list $hi $lo] lo hi}
            if {!($length > 0) || !($hi > $lo)} continue
            # The axis code's step; it writes no label within a tenth of a
            # step of an end.
            set step [TickStep $lo $hi]
            set values {}
            foreach v [Multiples $lo $hi $step] {
                if {$v >= $lo + 0.1 * $step && $v <= $hi - 0.1 * $step} {lappend values $v}
            }
            if {[llength $values] < 2} continue
            set big [expr {max(abs($lo), abs($hi))}]
            set unit [expr {$big >= 10.0 ** $digits ? 10.0 ** floor(log10($big)) : 1.0}]
            set texts [Texts [dict get [LinearLabels [lmap v $values {expr {$v / $unit}}] \
                [expr {$step / $unit}]] labels]]
            lassign [Widest $w $texts] wide above below
            set need [expr {$lean eq "" ? $wide : $above + $below + $lean * $wide}]
            if {$step / ($hi - $lo) * $length < $need + $gap} {set fits 0}
        }
        if {$fits} break
    }
    $w cmd vxschr 0 $s
    return $f
}

# ---- Points coloured and sized by a value ----

# The points of a series with -colorby or -sizeby: {x y colour size ...}
# in plotted coordinates for every point whose numbers are all finite, and
# the ranges of the colour and size values.
proc vurdex::PrepareValues {w name opts logx logy} {
    set cmd vurdex::series
    set by [dict get $opts -colorby]
    set sb [dict get $opts -sizeby]
    if {![Given $by] && ![Given $sb]} {return {valued {}}}
    set ys [ValueList [Values $w $cmd -y [dict get $opts -y]]]
    set n [llength $ys]
    set xs [expr {[Given [dict get $opts -x]] ? [ValueList [Values $w $cmd -x [dict get $opts -x]]]
                  : [lsearch -all [lrepeat $n x] x]}]
    set cs [expr {[Given $by] ? [ValueList [Values $w $cmd -colorby $by]] : [lrepeat $n 0]}]
    set ss [expr {[Given $sb] ? [ValueList [Values $w $cmd -sizeby $sb]] : [lrepeat $n 1]}]
    foreach option {-colorby -sizeby} list [list $cs $ss] {
        if {[llength $list] != $n} {
            return -code error "$cmd: $option and -y differ in length ([llength $list] and $n)"
        }
    }
    set out {}
    set clo ""
    set chi ""
    set slo ""
    set shi ""
    foreach x $xs y $ys c $cs s $ss {
        if {![Finite $x] || ![Finite $y] || ![Finite $c] || ![Finite $s]} continue
        if {($logx && $x <= 0) || ($logy && $y <= 0)} continue
        if {$logx} {set x [expr {log10($x)}]}
        if {$logy} {set y [expr {log10($y)}]}
        lappend out $x $y $c $s
        if {$clo eq "" || $c < $clo} {set clo $c}
        if {$chi eq "" || $c > $chi} {set chi $c}
        if {$slo eq "" || $s < $slo} {set slo $s}
        if {$shi eq "" || $s > $shi} {set shi $s}
    }
    set crange [dict get $opts -crange]
    if {$crange eq "" && $clo ne ""} {
        set crange [expr {$clo == $chi ? [list [expr {$clo - 0.5}] [expr {$chi + 0.5}]]
                          : [list [expr {double($clo)}] [expr {double($chi)}]]}]
    }
    dict create valued $out valuerange $crange sizerange [list $slo $shi]
}

# The numbers of a checked DATA value as a list.
proc vurdex::ValueList {values} {
    if {[llength $values] == 1 && ![string is double -strict [lindex $values 0]]} {
        set m [lindex $values 0]
        set n [lindex [$m info] 0]
        set out {}
        for {set i 0} {$i < $n} {incr i} {lappend out [$m $i]}
        return $out
    }
    return $values
}

# Draws the symbols of a series coloured by their values through colour
# map 1 (in 32 steps over the value range) and sized by theirs (in 6 steps,
# half to twice the symbol's size), each group of one look at once.
proc vurdex::DrawValuedSymbols {P name code} {
    variable plots
    variable lines
    set w [Win $P]
    set s $lines($P,$name)
    lassign [dict get $plots($P) origin] ox oy
    lassign [dict get $s valuerange] c0 c1
    lassign [dict get $s sizerange] s0 s1
    set sized [Given [dict get $s -sizeby]]
    set coloured [Given [dict get $s -colorby]]
    array set groups {}
    foreach {x y c v} [dict get $s valued] {
        # In doubles: values and ranges given as integers must not divide
        # as integers.
        set k [expr {$coloured ? int(min(31, max(0, floor(($c - $c0) / double($c1 - $c0) * 32)))) : -1}]
        set m [expr {$sized && $s1 > $s0 ? int(min(5, floor(($v - $s0) / double($s1 - $s0) * 6))) : 2}]
        lappend groups($k,$m) [expr {$x - $ox}] [expr {$y - $oy}]
    }
    lassign [$w cmd vxgchr] def h
    foreach key [lsort [array names groups]] {
        lassign [split $key ,] k m
        if {$k >= 0} {$w cmd vxcol1 [expr {($k + 0.5) / 32.0}]}
        $w cmd vxssym 0 [expr {0.8 * $h / $def * (0.5 + 1.5 * $m / 5.0)}]
        set xs {}
        set ys {}
        foreach {x y} $groups($key) {
            lappend xs $x
            lappend ys $y
        }
        WithPoints $w vxpoin $xs $ys $code
    }
    $w cmd vxssym 0 [expr {0.8 * $h / $def}]
}

# The value range of the last series of plot P coloured by a value, or "".
proc vurdex::ValuedRange {P} {
    variable plots
    variable lines
    set out ""
    foreach name [dict get $plots($P) series] {
        set s $lines($P,$name)
        if {[dict get $s kind] eq "line" && [dict exists $s valuerange]
                && [Given [dict get $s -colorby]]} {
            set out [dict get $s valuerange]
        }
    }
    return $out
}
