# vxplot.tcl -- a plotting layer over one vxframe, sourced by vurdex.tcl.
#
# The layer keeps what it was asked to draw, so it can draw the plot again
# for other data ranges: axes, tick labels and legend follow a zoom instead
# of being magnified with the page.
#
#   vurdex::plot pathName ?option value ...?
#       Starts a new plot on the vxframe pathName (series of an earlier
#       plot are forgotten). Options:
#         -title, -xlabel, -ylabel text   labels (the library's text markup
#                                         and UTF-8 text)
#         -log x|y|xy|""                  logarithmic axes; data stay as given
#         -grid bool                      grid lines at the major ticks
#         -style screen|paper             light on black, or black on white
#         -legend auto|ne|nw|se|sw|none   where the legend goes; auto picks
#                                         the corner that hides the least data
#         -xrange, -yrange {min max}      fixed ranges; empty: from the data
#         -draw script                    run in the plot's world window
#                                         before the series, at every drawing
#         -colormap name                  colour map 1: viridis, cividis,
#                                         magma, inferno, plasma, bluered;
#                                         name_r reads it the other way
#
#   vurdex::series pathName name ?option value ...?
#       Adds the series name, or changes the options given of an existing
#       one, and draws the plot. DATA is a Tcl list of numbers or the name
#       of a one-dimensional matrix; NaN and Inf leave gaps.
#         -x DATA, -y DATA                the points (without -x: 0, 1, ...)
#         -xerr DATA, -yerr DATA          symmetric error bars
#         -line solid|dashed|dotted|dashdot|none
#         -width w                        pen width (w x 0.6 point)
#         -color c                        a Tk colour (a name or #rrggbb) or a
#                                         colour-map-0 index; without it the
#                                         style's colour-blind-safe cycle
#         -symbol name|code               none, dot, plus, asterisk, circle,
#                                         cross, square, triangle, diamond,
#                                         star, filled-circle, filled-square,
#                                         filled-triangle, filled-diamond,
#                                         filled-star, or a vxpoin code 0..127
#         -label text                     the legend's text (default: name;
#                                         empty: not in the legend)
#
#   vurdex::colorbar pathName -min a -max b ?-levels list? ?-label text?
#           ?-side right|bottom?
#       A bar of colour map 1 from a to b; with -levels, the bands between
#       the levels in the colours vxshades gives them (-min and -max then
#       default to the lowest and highest level). Beside a vurdex::plot the
#       plot makes room for it and keeps it; on a widget drawn with plotting
#       commands it is drawn at once beside the standard viewport.
#
#   vurdex::colormap pathName name
#       Sets colour map 1 of the widget to a named map (as -colormap) and,
#       when the widget holds a plot, keeps it with the plot and draws it.
#
#   vurdex::zoom pathName ?xmin xmax ymin ymax | reset?
#       Shows the given data ranges, or the ranges chosen from the data
#       again; without them returns the ranges shown.
#
#   vurdex::plotinfo pathName
#       A dict describing the plot as last drawn: xrange, yrange (data
#       units), viewport (normalised device coordinates), legend (the corner
#       or none), series (names), style, log.

namespace eval vurdex {
    namespace export plot series colorbar colormap zoom plotinfo

    # Per widget: a dict of the plot's options and what its last drawing
    # found (ranges, viewport, legend corner).
    variable plots
    # Per widget and series name: a dict of the series' options and data.
    variable lines
    # Numbers the matrices the layer makes for itself.
    variable serial 0
    namespace eval data {}

    # Option tables: option, default, kind. One parser walks them.
    variable PlotOptions {
        -title  {}     text
        -xlabel {}     text
        -ylabel {}     text
        -log    {}     {enum {} x y xy}
        -grid   0      boolean
        -style  screen {enum screen paper}
        -legend auto   {enum auto ne nw se sw none}
        -xrange {}     range
        -yrange {}     range
        -draw   {}     text
        -colormap {}   text
    }
    variable SeriesOptions {
        -x      {}     data
        -y      {}     data
        -xerr   {}     data
        -yerr   {}     data
        -line   solid  {enum solid dashed dotted dashdot none}
        -width  0      width
        -color  {}     colour
        -symbol none   symbol
        -label  {}     text
    }
    variable ColorbarOptions {
        -min    {}     number
        -max    {}     number
        -levels {}     levels
        -label  {}     text
        -side   right  {enum right bottom}
    }

    # Line styles of vxlsty by name.
    variable LineStyles {solid 1 dotted 2 dashed 3 dashdot 5}
    # Point markers of vxpoin by name.
    variable Symbols {
        dot 0 plus 1 asterisk 2 circle 3 cross 4 square 5 triangle 6
        diamond 7 star 8 filled-circle 9 filled-square 10 filled-triangle 11
        filled-diamond 19 filled-star 20
    }

    # The two looks: colour map 0 (entry 0 is the background), the entries
    # used for the frame, the text and the grid, and the colours series take
    # in turn: the eight colours of Okabe and Ito, which readers with any
    # common colour-vision deficiency tell apart, ordered for the
    # background (on paper the yellow comes last, on black the black is
    # white).
    variable Styles {
        screen {
            map {#000000 #ff0000 #ffff00 #00ff00 #7fffd4 #ffc0cb #f5deb3
                 #bebebe #a52a2a #0000ff #8a2be2 #00ffff #40e0d0 #ff00ff
                 #fa8072 #ffffff}
            frame 1 text 2 grid 7
            series {#e69f00 #56b4e9 #009e73 #f0e442 #0072b2 #d55e00 #cc79a7 #ffffff}
        }
        paper {
            map {#ffffff #000000 #0b5394 #c0392b #1e7b34 #7b2d8e #d35400
                 #c8c8c8 #8b4513 #00838f #283593 #ad1457 #33691e #555555
                 #b8860b #404040}
            frame 1 text 1 grid 7
            series {#0072b2 #d55e00 #009e73 #cc79a7 #e69f00 #56b4e9 #000000 #f0e442}
        }
    }
}

# ---- Options ----

# Parses option/value pairs against a table of {option default kind}
# triples and returns a dict of the values given (checked and converted).
# Errors name the command.
proc vurdex::ParseOptions {cmd table words} {
    if {[llength $words] % 2} {
        return -code error "$cmd: value for \"[lindex $words end]\" missing"
    }
    set kinds {}
    foreach {option default kind} $table {dict set kinds $option $kind}
    set out {}
    foreach {option value} $words {
        if {![dict exists $kinds $option]} {
            set names [lsort [dict keys $kinds]]
            set list [join [lrange $names 0 end-1] ", "]
            return -code error "$cmd: unknown option \"$option\": must be $list or [lindex $names end]"
        }
        dict set out $option [CheckValue $cmd $option [dict get $kinds $option] $value]
    }
    return $out
}

# The defaults of a table as a dict.
proc vurdex::Defaults {table} {
    set out {}
    foreach {option default kind} $table {dict set out $option $default}
    return $out
}

proc vurdex::CheckValue {cmd option kind value} {
    switch -- [lindex $kind 0] {
        text - data - colour {return $value}
        boolean {
            if {![string is boolean -strict $value]} {
                return -code error "$cmd: $option wants a boolean, not \"$value\""
            }
            return [expr {$value ? 1 : 0}]
        }
        enum {
            set allowed [lrange $kind 1 end]
            if {$value ni $allowed} {
                set shown [lmap a $allowed {expr {$a eq "" ? "\"\"" : $a}}]
                return -code error "$cmd: $option must be [join [lrange $shown 0 end-1] ", "]\
                    or [lindex $shown end], not \"$value\""
            }
            return $value
        }
        number {
            if {![string is double -strict $value] || ![Finite $value]} {
                return -code error "$cmd: $option wants a number, not \"$value\""
            }
            return [expr {double($value)}]
        }
        levels {
            if {[catch {llength $value} n] || $n < 2
                    || [llength [lmap v $value {if {[Finite $v]} continue; set v}]]} {
                return -code error "$cmd: $option wants two numbers or more, not \"$value\""
            }
            return [lmap v $value {expr {double($v)}}]
        }
        range {
            if {$value eq ""} {return {}}
            if {[catch {llength $value} n] || $n != 2
                    || ![string is double -strict [lindex $value 0]]
                    || ![string is double -strict [lindex $value 1]]
                    || ![Finite [lindex $value 0]] || ![Finite [lindex $value 1]]
                    || [lindex $value 0] == [lindex $value 1]} {
                return -code error "$cmd: $option wants two different numbers or\
                    nothing, not \"$value\""
            }
            return [lmap v $value {expr {double($v)}}]
        }
        width {
            if {![string is integer -strict $value] || $value < 0} {
                return -code error "$cmd: $option wants a whole number 0 or more, not \"$value\""
            }
            return [expr {int($value)}]
        }
        symbol {
            variable Symbols
            if {$value eq "none" || [dict exists $Symbols $value]} {return $value}
            if {[string is integer -strict $value] && $value >= 0 && $value <= 127} {
                return [expr {int($value)}]
            }
            return -code error "$cmd: $option must be none,\
                [join [dict keys $Symbols] ", "] or a code 0..127, not \"$value\""
        }
    }
}

proc vurdex::Finite {v} {
    expr {[string is double -strict $v] && ![catch {expr {double($v)}} d]
          && abs($d) < 3.0e38}
}

# ---- Widgets ----

proc vurdex::CheckWidget {cmd w} {
    if {![winfo exists $w] || [winfo class $w] ne "Vxframe"} {
        return -code error "$cmd: \"$w\" is not a vxframe"
    }
}

proc vurdex::IsPlot {w} {
    variable plots
    info exists plots($w)
}

# Drops what the layer keeps for a widget: the plot, its series and their
# matrices.
proc vurdex::ForgetPlot {w} {
    variable plots
    variable lines
    foreach key [array names lines $w,*] {
        DeleteMatrices [dict get $lines($key) matrices]
        unset lines($key)
    }
    unset -nocomplain plots($w)
}

bind VurdexPlot <Destroy> {vurdex::ForgetPlot %W}

# ---- Data ----

# A new matrix of the layer holding values (a list of numbers).
proc vurdex::NewMatrix {values} {
    variable serial
    set name ::vurdex::data::m[incr serial]
    matrix -persist $name f [llength $values] = $values
    return $name
}

proc vurdex::DeleteMatrices {names} {
    foreach m $names {
        if {[info commands $m] ne ""} {$m delete}
    }
}

# Runs a plotting command on lists of coordinates: command n xm ym ?args?
proc vurdex::WithPoints {w command xs ys args} {
    set mx [NewMatrix $xs]
    set my [NewMatrix $ys]
    set code [catch {$w cmd $command [llength $xs] $mx $my {*}$args} msg]
    DeleteMatrices [list $mx $my]
    return -code $code $msg
}

# True when word names a matrix. The plotting commands look matrices up by
# name; a count of 0 draws nothing, so the look-up is all that happens.
proc vurdex::IsMatrix {w word} {
    if {![catch {$w cmd vxline 0 $word $word} msg]} {return 1}
    expr {$msg ne "" && ![string match "No matrix operator named*" $msg]}
}

# True when a DATA value is not empty (checked as a string, a long list
# would be turned into one).
proc vurdex::Given {data} {
    expr {[catch {llength $data} n] || $n > 0}
}

# A DATA value checked: a list of numbers, or a matrix of one dimension,
# which comes back as its name in a list of one for ScanPoints to read.
proc vurdex::Values {w cmd option data} {
    if {[catch {llength $data} n]} {
        return -code error "$cmd: $option is not a list: $n"
    }
    if {$n == 1 && ![string is double -strict [lindex $data 0]]} {
        set name [lindex $data 0]
        if {![IsMatrix $w $name]} {
            return -code error "$cmd: $option: \"$name\" is neither a number nor a matrix"
        }
        set dims [$name info]
        if {[llength $dims] != 1} {
            return -code error "$cmd: $option: matrix \"$name\" has [llength $dims]\
                dimensions, one is needed"
        }
        return [list $name]
    }
    return $data
}

# Turns the DATA of a series into what drawing needs: runs of points
# without gaps (matrices), error-bar matrices, the bounds of the data and a
# sample for placing the legend, all in plotted coordinates (decade
# exponents on a log axis).
proc vurdex::PrepareSeries {w name opts logx logy} {
    # Point by point in C, which reads matrices itself; no -x stands for the
    # point numbers.
    set words {}
    foreach option {-x -y -xerr -yerr} {
        set data [dict get $opts $option]
        if {[Given $data]} {
            lappend words [Values $w vurdex::series $option $data]
        } else {
            lappend words {}
        }
    }
    lassign [ScanPoints vurdex::series {*}$words $logx $logy] px py cuts bounds bars
    set runs {}
    set matrices {}
    set errorbars {}
    set start 0
    foreach cut [concat $cuts [list [llength $px]]] {
        if {$cut > $start} {
            set mx [NewMatrix [lrange $px $start $cut-1]]
            set my [NewMatrix [lrange $py $start $cut-1]]
            lappend matrices $mx $my
            lappend runs [list [expr {$cut - $start}] $mx $my]
        }
        set start $cut
    }
    foreach {kind a b c} $bars {
        if {![llength $a]} continue
        set ms [list [NewMatrix $a] [NewMatrix $b] [NewMatrix $c]]
        lappend matrices {*}$ms
        lappend errorbars [list $kind [llength $a] {*}$ms]
    }
    dict create runs $runs matrices $matrices bounds $bounds sample [Sample $px $py] \
        errorbars $errorbars
}

# At most about 400 points of a series, for placing the legend.
proc vurdex::Sample {px py} {
    set n [llength $px]
    set step [expr {max(1, $n / 400)}]
    set out {}
    for {set i 0} {$i < $n} {incr i $step} {
        lappend out [lindex $px $i] [lindex $py $i]
    }
    return $out
}

# ---- Ranges ----

# The major tick spacing the axis code chooses for a range.
proc vurdex::TickStep {lo hi} {
    set t1 [expr {log10(abs($hi - $lo))}]
    set np [expr {int(floor($t1))}]
    set t2 [expr {$t1 - $np}]
    if {$t2 > 0.7781512503} {
        return [expr {2 * 10.0 ** $np}]
    } elseif {$t2 > 0.4771212549} {
        return [expr {10.0 ** $np}]
    } elseif {$t2 > 0.1760912591} {
        return [expr {5 * 10.0 ** ($np - 1)}]
    }
    return [expr {2 * 10.0 ** ($np - 1)}]
}

# Limits around lo..hi rounded out to the tick spacing; on a log axis (lo
# and hi are exponents) to whole decades.
proc vurdex::NiceRange {lo hi log} {
    if {$lo eq ""} {return {0.0 1.0}}
    if {$log} {
        set a [expr {floor($lo + 1e-9)}]
        set b [expr {ceil($hi - 1e-9)}]
        if {$b <= $a} {set b [expr {$a + 1}]}
        return [list $a $b]
    }
    if {$hi == $lo} {
        set d [expr {$lo == 0 ? 1.0 : abs($lo) * 0.1}]
        set lo [expr {$lo - $d}]
        set hi [expr {$hi + $d}]
    }
    set step [TickStep $lo $hi]
    set a [expr {floor($lo / $step + 1e-6)}]
    set b [expr {ceil($hi / $step - 1e-6)}]
    # Whole multiples of the spacing, written without rounding noise.
    list [expr {double([format %.12g [expr {$a * $step}]])}] \
         [expr {double([format %.12g [expr {$b * $step}]])}]
}

# The data bounds of all series: {xmin xmax ymin ymax}, "" where none.
proc vurdex::DataBounds {w} {
    variable plots
    variable lines
    set b {{} {} {} {}}
    foreach name [dict get $plots($w) series] {
        set sb [dict get $lines($w,$name) bounds]
        foreach k {0 2} {
            set lo [lindex $sb $k]
            set hi [lindex $sb $k+1]
            if {$lo eq ""} continue
            if {[lindex $b $k] eq "" || $lo < [lindex $b $k]} {lset b $k $lo}
            if {[lindex $b $k+1] eq "" || $hi > [lindex $b $k+1]} {lset b $k+1 $hi}
        }
    }
    return $b
}

# The ranges shown when not zoomed, in plotted coordinates.
proc vurdex::FullRanges {w} {
    variable plots
    set p $plots($w)
    set log [dict get $p -log]
    lassign [DataBounds $w] xmin xmax ymin ymax
    set out {}
    foreach axis {x y} lo [list $xmin $ymin] hi [list $xmax $ymax] {
        set islog [string match *$axis* $log]
        set fixed [dict get $p -${axis}range]
        if {$fixed ne ""} {
            if {$islog} {
                if {[lindex $fixed 0] <= 0 || [lindex $fixed 1] <= 0} {
                    return -code error "vurdex::plot: -${axis}range must be above 0 on a log axis"
                }
                set fixed [lmap v $fixed {expr {log10($v)}}]
            }
            lappend out {*}$fixed
        } else {
            lappend out {*}[NiceRange $lo $hi $islog]
        }
    }
    return $out
}

# ---- Drawing ----

# Text width in character heights, as the simplex font about draws it;
# escapes that draw nothing take no room.
proc vurdex::TextWidth {text} {
    regsub -all {#[udb+\-]|#f.} $text {} text
    regsub -all {#\([0-9]*\)?|#g.|##} $text {x} text
    set w 0.0
    foreach c [split $text ""] {
        if {[string first $c "il.,;:'!|"] >= 0} {
            set w [expr {$w + 0.45}]
        } elseif {[string first $c "fjtrI1()\[\]-"] >= 0} {
            set w [expr {$w + 0.7}]
        } elseif {$c eq " "} {
            set w [expr {$w + 0.8}]
        } elseif {[string first $c "mwMW"] >= 0} {
            set w [expr {$w + 1.4}]
        } else {
            set w [expr {$w + 1.0}]
        }
    }
    return $w
}

# How far (in character heights) a y-axis label goes from the frame to
# clear the tick labels the last box wrote across the axis: the axis code
# reports the characters of the longest, "10#uN" on a log axis.
proc vurdex::LabelDisplacement {w log} {
    lassign [$w cmd vxgyax] - chars
    set width [expr {$log ? 2 + 0.75 * max(0, $chars - 4) : $chars}]
    expr {max(3.0, $width + 1.6)}
}

# The longest tick label of a linear range, in characters (about).
proc vurdex::LabelChars {lo hi} {
    set step [TickStep $lo $hi]
    set digits [expr {max(0, -int(floor(log10($step))))}]
    set n 0
    foreach v [list $lo $hi] {
        set n [expr {max($n, [string length [format %.${digits}f $v]])}]
    }
    # Longer labels are written with a common factor.
    expr {min($n, 6)}
}

proc vurdex::ApplyStyle {w style} {
    variable Styles
    set map [dict get $Styles $style map]
    if {[winfo rgb $w [$w cget -background]] ne [winfo rgb $w [lindex $map 0]]} {
        $w configure -background [lindex $map 0]
    }
    $w cmd vxscmap0 [llength $map] {*}$map
}

# Sets colour map 1 to a named map; name_r is the map read from its end.
# Errors name the command.
proc vurdex::SetColourMap {w cmd name} {
    set reverse [string match *_r $name]
    set base [expr {$reverse ? [string range $name 0 end-2] : $name}]
    if {[catch {$w cmd vxscmap1name $base $reverse} msg]} {
        regsub {^vxscmap1name: (.*?)(, aborting operation)?\s*$} $msg {\1} msg
        return -code error "$cmd: $msg"
    }
}

proc vurdex::SetColour {w colour} {
    if {[string is integer -strict $colour]} {
        $w cmd vxcol0 $colour
    } else {
        lassign [winfo rgb $w $colour] r g b
        $w cmd vxrgb1 [expr {$r >> 8}] [expr {$g >> 8}] [expr {$b >> 8}]
    }
}

# The colour of a series: its own, or the style's next one in turn.
proc vurdex::SeriesColour {w name} {
    variable plots
    variable lines
    variable Styles
    set colour [dict get $lines($w,$name) -color]
    if {$colour ne ""} {return $colour}
    set cycle [dict get $Styles [dict get $plots($w) -style] series]
    set k [lsearch -exact [dict get $plots($w) series] $name]
    lindex $cycle [expr {$k % [llength $cycle]}]
}

# Draws the whole plot of widget w.
proc vurdex::Draw {w} {
    variable plots
    variable lines
    variable Styles
    set p $plots($w)
    set style [dict get $Styles [dict get $p -style]]
    set log [dict get $p -log]
    set logx [string match *x* $log]
    set logy [string match *y* $log]
    ApplyStyle $w [dict get $p -style]
    if {[dict get $p -colormap] ne ""} {
        SetColourMap $w vurdex::plot [dict get $p -colormap]
    }

    # A fresh page at the default sizes.
    $w cmd vxeop
    $w cmd vxadv 0
    lassign [$w cmd vxgchr] - h
    lassign [$w cmd vxgspa] sx0 sx1 sy0 sy1
    set pw [expr {$sx1 - $sx0}]
    set ph [expr {$sy1 - $sy0}]

    set ranges [dict get $p zoom]
    if {$ranges eq ""} {set ranges [FullRanges $w]}
    lassign $ranges x0 x1 y0 y1

    # Margins in character heights: tick labels and the axis labels go
    # there, and the colour bar.
    set left 8.0
    if {!$logy && [dict get $p -ylabel] ne ""} {
        set left [expr {max($left, [LabelChars $y0 $y1] + 3.5)}]
    }
    set right 4.0
    set bottom 5.0
    set top [expr {[dict get $p -title] ne "" ? 4.5 : 3.0}]
    set bar [dict get $p colorbar]
    if {$bar ne ""} {
        if {[dict get $bar -side] eq "right"} {
            set right 11.0
        } else {
            set bottom 10.0
        }
    }
    set vl [expr {$left * $h}]
    set vr [expr {$pw - $right * $h}]
    set vb [expr {$bottom * $h}]
    set vt [expr {$ph - $top * $h}]
    $w cmd vxsvpa $vl $vr $vb $vt
    $w cmd vxwind $x0 $x1 $y0 $y1
    dict set p shown [list $x0 $x1 $y0 $y1]
    dict set p viewport [list [expr {($sx0 + $vl) / $pw}] [expr {($sx0 + $vr) / $pw}] \
        [expr {($sy0 + $vb) / $ph}] [expr {($sy0 + $vt) / $ph}]]
    dict set p mm [list $vl $vr $vb $vt $h]
    set plots($w) $p

    set xl [expr {$logx ? "l" : ""}]
    set yl [expr {$logy ? "l" : ""}]
    if {[dict get $p -grid]} {
        $w cmd vxcol0 [dict get $style grid]
        $w cmd vxlsty 2
        $w cmd vxbox g$xl 0 0 g$yl 0 0
        $w cmd vxlsty 1
    }
    if {[dict get $p -draw] ne ""} {
        uplevel #0 [dict get $p -draw]
        $w cmd vxlsty 1
        $w cmd vxwid 0
    }
    $w cmd vxssym 0 0.8
    foreach name [dict get $p series] {
        DrawSeries $w $name [SeriesColour $w $name]
    }
    $w cmd vxssym 0 1

    # The frame over the data, then the labels.
    $w cmd vxcol0 [dict get $style frame]
    $w cmd vxbox bcnst$xl 0 0 bcnstv$yl 0 0
    $w cmd vxcol0 [dict get $style text]
    $w cmd vxlab [dict get $p -xlabel] "" [dict get $p -title]
    if {[dict get $p -ylabel] ne ""} {
        $w cmd vxmtex l [LabelDisplacement $w $logy] 0.5 0.5 [dict get $p -ylabel]
    }
    DrawLegend $w $style
    if {$bar ne ""} {
        set side [dict get $bar -side]
        if {$side eq "right"} {
            set box [list [expr {$vr + 1.5 * $h}] [expr {$vr + 2.5 * $h}] $vb $vt]
        } else {
            set box [list $vl $vr [expr {$vb - 5.5 * $h}] [expr {$vb - 4.5 * $h}]]
        }
        DrawColorbar $w $bar $box $style
        # The plot's window again, for scripts that draw more on it.
        $w cmd vxsvpa $vl $vr $vb $vt
        $w cmd vxwind $x0 $x1 $y0 $y1
    }
    $w cmd vxflush
    UpdateScrollbars $w
}

proc vurdex::DrawSeries {w name colour} {
    variable lines
    variable LineStyles
    variable Symbols
    set s $lines($w,$name)
    SetColour $w $colour
    $w cmd vxwid [dict get $s -width]
    foreach bar [dict get $s errorbars] {
        lassign $bar kind n a b c
        $w cmd vx$kind $n $a $b $c
    }
    set line [dict get $s -line]
    if {$line ne "none"} {
        $w cmd vxlsty [dict get $LineStyles $line]
        foreach run [dict get $s runs] {
            lassign $run n mx my
            $w cmd vxline $n $mx $my
        }
        $w cmd vxlsty 1
    }
    set symbol [dict get $s -symbol]
    if {$symbol ne "none"} {
        set code [expr {[dict exists $Symbols $symbol] ? [dict get $Symbols $symbol] : $symbol}]
        foreach run [dict get $s runs] {
            lassign $run n mx my
            $w cmd vxpoin $n $mx $my $code
        }
    }
    $w cmd vxwid 0
}

# ---- Legend ----

# Picks the corner for the legend box (width bw, height bh, millimetres,
# inset from the frame): the given one, or the one that covers the fewest
# sample points, in the order ne, nw, se, sw.
proc vurdex::LegendCorner {w bw bh inset} {
    variable plots
    variable lines
    set p $plots($w)
    set choice [dict get $p -legend]
    if {$choice ne "auto"} {return $choice}
    lassign [dict get $p mm] vl vr vb vt
    lassign [dict get $p shown] x0 x1 y0 y1
    set vw [expr {$vr - $vl}]
    set vh [expr {$vt - $vb}]
    # The box as fractions of the viewport, with a little room around it.
    set fw [expr {($bw + 2 * $inset) / $vw}]
    set fh [expr {($bh + 2 * $inset) / $vh}]
    set counts {ne 0 nw 0 se 0 sw 0}
    foreach name [dict get $p series] {
        set sample [dict get $lines($w,$name) sample]
        set line [expr {[dict get $lines($w,$name) -line] ne "none"}]
        set last {}
        foreach {x y} $sample {
            set fx [expr {($x - $x0) / ($x1 - $x0)}]
            set fy [expr {($y - $y0) / ($y1 - $y0)}]
            set points [list $fx $fy]
            # Lines cover the space between their points too.
            if {$line && $last ne ""} {
                lassign $last lx ly
                lappend points [expr {($fx + $lx) / 2}] [expr {($fy + $ly) / 2}]
            }
            set last [list $fx $fy]
            foreach {px py} $points {
                if {$px < 0 || $px > 1 || $py < 0 || $py > 1} continue
                set east [expr {$px >= 1 - $fw}]
                set west [expr {$px <= $fw}]
                set north [expr {$py >= 1 - $fh}]
                set south [expr {$py <= $fh}]
                if {$north && $east} {dict incr counts ne}
                if {$north && $west} {dict incr counts nw}
                if {$south && $east} {dict incr counts se}
                if {$south && $west} {dict incr counts sw}
            }
        }
    }
    set best ne
    foreach corner {nw se sw} {
        if {[dict get $counts $corner] < [dict get $counts $best]} {set best $corner}
    }
    return $best
}

proc vurdex::DrawLegend {w style} {
    variable plots
    variable lines
    variable LineStyles
    variable Symbols
    set p $plots($w)
    set labelled {}
    foreach name [dict get $p series] {
        if {[dict get $lines($w,$name) -label] ne ""} {lappend labelled $name}
    }
    dict set plots($w) legend none
    if {![llength $labelled] || [dict get $p -legend] eq "none"} return

    lassign [dict get $p mm] vl vr vb vt h
    lassign [dict get $p shown] x0 x1 y0 y1
    set hl [expr {0.8 * $h}]
    set row [expr {1.5 * $hl}]
    set pad [expr {0.5 * $hl}]
    set sample [expr {2.5 * $hl}]
    set textw 0.0
    foreach name $labelled {
        set textw [expr {max($textw, [TextWidth [dict get $lines($w,$name) -label]])}]
    }
    set bw [expr {2 * $pad + $sample + $pad + $textw * $hl}]
    set bh [expr {2 * $pad + [llength $labelled] * $row}]
    set inset [expr {0.8 * $h}]
    set corner [LegendCorner $w $bw $bh $inset]
    dict set plots($w) legend $corner

    # Box corners in millimetres inside the viewport, then world.
    set bx0 [expr {[string match *w $corner] ? $vl + $inset : $vr - $inset - $bw}]
    set by1 [expr {[string match n* $corner] ? $vt - $inset : $vb + $inset + $bh}]
    set sx [expr {($x1 - $x0) / ($vr - $vl)}]
    set sy [expr {($y1 - $y0) / ($vt - $vb)}]
    set X [list apply {{x0 vl sx mm} {expr {$x0 + ($mm - $vl) * $sx}}} $x0 $vl $sx]
    set Y [list apply {{y0 vb sy mm} {expr {$y0 + ($mm - $vb) * $sy}}} $y0 $vb $sy]
    set bx1 [expr {$bx0 + $bw}]
    set by0 [expr {$by1 - $bh}]
    set xs [list [{*}$X $bx0] [{*}$X $bx1] [{*}$X $bx1] [{*}$X $bx0] [{*}$X $bx0]]
    set ys [list [{*}$Y $by0] [{*}$Y $by0] [{*}$Y $by1] [{*}$Y $by1] [{*}$Y $by0]]
    $w cmd vxcol0 0
    WithPoints $w vxfill [lrange $xs 0 3] [lrange $ys 0 3]
    $w cmd vxcol0 [dict get $style frame]
    WithPoints $w vxline $xs $ys

    $w cmd vxschr 0 0.8
    $w cmd vxssym 0 0.8
    set i 0
    foreach name $labelled {
        set s $lines($w,$name)
        set ymm [expr {$by1 - $pad - ($i + 0.5) * $row}]
        set y [{*}$Y $ymm]
        set sa [{*}$X [expr {$bx0 + $pad}]]
        set sb [{*}$X [expr {$bx0 + $pad + $sample}]]
        SetColour $w [SeriesColour $w $name]
        $w cmd vxwid [dict get $s -width]
        if {[dict get $s -line] ne "none"} {
            $w cmd vxlsty [dict get $LineStyles [dict get $s -line]]
            $w cmd vxjoin $sa $y $sb $y
            $w cmd vxlsty 1
        }
        set symbol [dict get $s -symbol]
        if {$symbol ne "none"} {
            set code [expr {[dict exists $Symbols $symbol] ? [dict get $Symbols $symbol] : $symbol}]
            WithPoints $w vxpoin [list [expr {($sa + $sb) / 2}]] [list $y] $code
        }
        $w cmd vxwid 0
        $w cmd vxcol0 [dict get $style text]
        $w cmd vxptex [{*}$X [expr {$bx0 + 2 * $pad + $sample}]] $y 1 0 0 [dict get $s -label]
        incr i
    }
    $w cmd vxschr 0 1
    $w cmd vxssym 0 1
}

# ---- Colour bar ----

# Draws a colour bar into the box {left right bottom top} (millimetres from
# the subpage's lower left corner). A bar at the bottom has its label below
# it, or with beside 1 left of it.
proc vurdex::DrawColorbar {w bar box style {beside 0}} {
    lassign $box l r b t
    set lo [dict get $bar -min]
    set hi [dict get $bar -max]
    set side [dict get $bar -side]
    $w cmd vxsvpa $l $r $b $t
    if {$side eq "right"} {
        $w cmd vxwind 0 1 $lo $hi
    } else {
        $w cmd vxwind $lo $hi 0 1
    }
    # Cells {from to colour}: the bands between levels in the colours that
    # vxshades gives them (band i of n at i / (n - 1)), or 64 steps of the
    # map from 0 at the bottom cell to 1 at the top one.
    set cells {}
    set levels [dict get $bar -levels]
    if {[llength $levels]} {
        set nb [expr {[llength $levels] - 1}]
        for {set i 0} {$i < $nb} {incr i} {
            lappend cells [lindex $levels $i] [lindex $levels $i+1] \
                [expr {$nb > 1 ? double($i) / ($nb - 1) : 0.0}]
        }
    } else {
        set n 64
        for {set i 0} {$i < $n} {incr i} {
            lappend cells [expr {$lo + ($hi - $lo) * $i / double($n)}] \
                [expr {$lo + ($hi - $lo) * ($i + 1) / double($n)}] [expr {double($i) / ($n - 1)}]
        }
    }
    foreach {v0 v1 colour} $cells {
        $w cmd vxcol1 $colour
        if {$side eq "right"} {
            WithPoints $w vxfill {0 1 1 0} [list $v0 $v0 $v1 $v1]
        } else {
            WithPoints $w vxfill [list $v0 $v1 $v1 $v0] {0 0 1 1}
        }
    }
    # Short ticks pointing out, so that none crosses the colours.
    $w cmd vxschr 0 0.8
    $w cmd vxsmaj 0 0.5
    $w cmd vxsmin 0 0.5
    $w cmd vxcol0 [dict get $style frame]
    if {$side eq "right"} {
        $w cmd vxbox bc 0 0 bcmtvi 0 0
    } else {
        $w cmd vxbox bcnsti 0 0 bc 0 0
    }
    $w cmd vxsmaj 0 1
    $w cmd vxsmin 0 1
    set label [dict get $bar -label]
    if {$label ne ""} {
        $w cmd vxcol0 [dict get $style text]
        if {$side eq "right"} {
            $w cmd vxmtex r [expr {[LabelDisplacement $w 0] + 0.5}] 0.5 0.5 $label
        } elseif {$beside} {
            $w cmd vxmtex lv 1.0 0.5 1.0 $label
        } else {
            $w cmd vxmtex b 3.5 0.5 0.5 $label
        }
    }
    $w cmd vxschr 0 1
}

# ---- Pixels and data ----

# The plotted coordinates under pixel (x, y) of a plot's widget, and
# whether the pixel is inside the frame.
proc vurdex::PixelToPlot {w x y} {
    variable plots
    lassign [dict get $plots($w) viewport] vx0 vx1 vy0 vy1
    lassign [dict get $plots($w) shown] x0 x1 y0 y1
    lassign [$w view] px0 py0 px1 py1
    set rx [expr {$px0 + [RelativeX $w $x] * ($px1 - $px0)}]
    set ry [expr {$py0 + [RelativeY $w $y] * ($py1 - $py0)}]
    set fx [expr {($rx - $vx0) / ($vx1 - $vx0)}]
    set fy [expr {($ry - $vy0) / ($vy1 - $vy0)}]
    set inside [expr {$fx >= 0 && $fx <= 1 && $fy >= 0 && $fy <= 1}]
    list [expr {$x0 + $fx * ($x1 - $x0)}] [expr {$y0 + $fy * ($y1 - $y0)}] $inside $fx $fy
}

# Plotted coordinates to data values, for an axis.
proc vurdex::ToData {w axis v} {
    variable plots
    expr {[string match *$axis* [dict get $plots($w) -log]] ? 10.0 ** $v : $v}
}

# Zooms a plot into the box of pixel corners, cut to the frame.
proc vurdex::PlotZoomBox {w x0 y0 x1 y1} {
    variable plots
    lassign [PixelToPlot $w $x0 $y0] - - - fx0 fy0
    lassign [PixelToPlot $w $x1 $y1] - - - fx1 fy1
    set clamp {{f} {expr {min(1.0, max(0.0, $f))}}}
    set fx0 [apply $clamp $fx0]; set fx1 [apply $clamp $fx1]
    set fy0 [apply $clamp $fy0]; set fy1 [apply $clamp $fy1]
    if {$fx0 == $fx1 || $fy0 == $fy1} return
    if {$fx0 > $fx1} {lassign [list $fx1 $fx0] fx0 fx1}
    if {$fy0 > $fy1} {lassign [list $fy1 $fy0] fy0 fy1}
    lassign [dict get $plots($w) shown] sx0 sx1 sy0 sy1
    set zoom [list [expr {$sx0 + $fx0 * ($sx1 - $sx0)}] [expr {$sx0 + $fx1 * ($sx1 - $sx0)}] \
        [expr {$sy0 + $fy0 * ($sy1 - $sy0)}] [expr {$sy0 + $fy1 * ($sy1 - $sy0)}]]
    dict set plots($w) zoom $zoom
    Draw $w
}

# Shows factor times as much of a plot around the centre of what is shown;
# once that holds the whole plot, the plot is shown whole.
proc vurdex::PlotZoomOut {w factor} {
    variable plots
    lassign [dict get $plots($w) shown] x0 x1 y0 y1
    set zoom {}
    foreach {a b} [list $x0 $x1 $y0 $y1] {
        set c [expr {($a + $b) / 2.0}]
        set d [expr {($b - $a) / 2.0 * $factor}]
        lappend zoom [expr {$c - $d}] [expr {$c + $d}]
    }
    set full [FullRanges $w]
    set whole 1
    foreach {a b} $zoom {fa fb} $full {
        set lo [expr {min($a, $b)}]
        set hi [expr {max($a, $b)}]
        if {$lo > min($fa, $fb) || $hi < max($fa, $fb)} {set whole 0}
    }
    dict set plots($w) zoom [expr {$whole ? "" : $zoom}]
    Draw $w
}

# Moves what a plot shows with the pointer, from pixel (x0, y0) to (x1, y1).
proc vurdex::PlotPanPixels {w x0 y0 x1 y1} {
    variable plots
    lassign [PixelToPlot $w $x0 $y0] ax ay
    lassign [PixelToPlot $w $x1 $y1] bx by
    lassign [dict get $plots($w) shown] sx0 sx1 sy0 sy1
    set dx [expr {$ax - $bx}]
    set dy [expr {$ay - $by}]
    dict set plots($w) zoom [list [expr {$sx0 + $dx}] [expr {$sx1 + $dx}] \
        [expr {$sy0 + $dy}] [expr {$sy1 + $dy}]]
    Draw $w
}

# The data coordinates under a pixel, or "" outside the frame.
proc vurdex::PlotCoordinates {w x y} {
    lassign [PixelToPlot $w $x $y] px py inside
    if {!$inside} {return ""}
    format "%g %g" [ToData $w x $px] [ToData $w y $py]
}

# Scroll bars of a plot show what is shown within the whole plot and what
# was shown so far.
proc vurdex::ScrollFractions {w axis} {
    variable plots
    set shown [dict get $plots($w) shown]
    set full [FullRanges $w]
    set k [expr {$axis eq "x" ? 0 : 2}]
    set a [lindex $shown $k]; set b [lindex $shown $k+1]
    set lo [expr {min($a, $b, [lindex $full $k], [lindex $full $k+1])}]
    set hi [expr {max($a, $b, [lindex $full $k], [lindex $full $k+1])}]
    set f0 [expr {(min($a, $b) - $lo) / ($hi - $lo)}]
    set f1 [expr {(max($a, $b) - $lo) / ($hi - $lo)}]
    if {$axis eq "y"} {
        # Scroll bars run downward.
        lassign [list [expr {1 - $f1}] [expr {1 - $f0}]] f0 f1
    }
    list $f0 $f1 $lo $hi
}

proc vurdex::UpdateScrollbars {w} {
    variable state
    foreach axis {x y} {
        if {[info exists state($w,${axis}scrollbar)]} {
            set sb $state($w,${axis}scrollbar)
            if {[winfo exists $sb]} {$sb set {*}[lrange [ScrollFractions $w $axis] 0 1]}
        }
    }
}

# A scroll bar's command on a plot: moveto or scroll by units and pages.
proc vurdex::PlotScroll {w axis args} {
    variable plots
    lassign [ScrollFractions $w $axis] f0 f1 lo hi
    set width [expr {$f1 - $f0}]
    switch -- [lindex $args 0] {
        moveto {set f [lindex $args 1]}
        scroll {
            lassign [lrange $args 1 2] n what
            set step [expr {[string match p* $what] ? 0.9 * $width : $width / 50.0}]
            set f [expr {$f0 + $n * $step}]
        }
        default return
    }
    set f [expr {min(max($f, 0.0), 1.0 - $width)}]
    set shift [expr {($f - $f0) * ($hi - $lo)}]
    if {$axis eq "y"} {set shift [expr {-$shift}]}
    lassign [dict get $plots($w) shown] x0 x1 y0 y1
    if {$axis eq "x"} {
        set s [expr {$x1 >= $x0 ? $shift : -$shift}]
        dict set plots($w) zoom [list [expr {$x0 + $s}] [expr {$x1 + $s}] $y0 $y1]
    } else {
        set s [expr {$y1 >= $y0 ? $shift : -$shift}]
        dict set plots($w) zoom [list $x0 $x1 [expr {$y0 + $s}] [expr {$y1 + $s}]]
    }
    Draw $w
}

# ---- Commands ----

proc vurdex::plot {w args} {
    variable plots
    variable PlotOptions
    CheckWidget vurdex::plot $w
    set opts [dict merge [Defaults $PlotOptions] \
        [ParseOptions vurdex::plot $PlotOptions $args]]
    if {[dict get $opts -colormap] ne ""} {
        SetColourMap $w vurdex::plot [dict get $opts -colormap]
    }
    ForgetPlot $w
    set plots($w) [dict merge $opts {series {} colorbar {} zoom {} shown {}
        viewport {} mm {} legend none}]
    if {"VurdexPlot" ni [bindtags $w]} {
        bindtags $w [linsert [bindtags $w] 1 VurdexPlot]
    }
    # One graph on the whole page, seen whole.
    $w view reset wait
    $w cmd vxssub 1 1
    if {[catch {Draw $w} msg]} {
        ForgetPlot $w
        return -code error $msg
    }
    return $w
}

proc vurdex::series {w name args} {
    variable plots
    variable lines
    variable SeriesOptions
    CheckWidget vurdex::series $w
    if {![IsPlot $w]} {plot $w}
    set given [ParseOptions vurdex::series $SeriesOptions $args]
    if {[dict exists $given -color] && [dict get $given -color] ne ""} {
        set c [dict get $given -color]
        if {!([string is integer -strict $c] && $c >= 0 && $c < 16)
                && [catch {winfo rgb $w $c}]} {
            return -code error "vurdex::series: -color wants a colour or an index 0..15,\
                not \"$c\""
        }
    }
    set old [expr {[info exists lines($w,$name)] ? $lines($w,$name) : ""}]
    if {$old eq ""} {
        set opts [dict merge [Defaults $SeriesOptions] [dict create -label $name] $given]
        if {![dict exists $given -y]} {
            return -code error "vurdex::series: a new series needs -y"
        }
    } else {
        set opts [dict merge [dict filter $old key -*] $given]
    }
    set log [dict get $plots($w) -log]
    set redo [expr {$old eq ""}]
    foreach option {-x -y -xerr -yerr} {
        if {[dict exists $given $option]} {set redo 1}
    }
    if {$redo} {
        set data [PrepareSeries $w $name $opts [string match *x* $log] [string match *y* $log]]
    } else {
        set data [dict remove $old {*}[dict keys $opts]]
    }
    if {$old ne ""} {
        if {$redo} {DeleteMatrices [dict get $old matrices]}
    } else {
        dict lappend plots($w) series $name
    }
    set lines($w,$name) [dict merge $data $opts]
    Draw $w
    return $name
}

proc vurdex::colorbar {w args} {
    variable plots
    variable Styles
    variable ColorbarOptions
    CheckWidget vurdex::colorbar $w
    set bar [dict merge [Defaults $ColorbarOptions] \
        [ParseOptions vurdex::colorbar $ColorbarOptions $args]]
    set levels [dict get $bar -levels]
    if {[llength $levels]} {
        # The range of the levels, unless given.
        foreach option {-min -max} f {min max} {
            if {[dict get $bar $option] eq ""} {
                dict set bar $option [tcl::mathfunc::$f {*}$levels]
            }
        }
    }
    if {[dict get $bar -min] eq "" || [dict get $bar -max] eq ""} {
        return -code error "vurdex::colorbar: -min and -max are needed"
    }
    if {[dict get $bar -min] == [dict get $bar -max]} {
        return -code error "vurdex::colorbar: -min and -max must differ"
    }
    if {[IsPlot $w]} {
        dict set plots($w) colorbar $bar
        Draw $w
        return $w
    }
    # Beside the standard viewport of the current subpage (vxenv with just
    # 0, vxvsta), in its margin.
    lassign [$w cmd vxgchr] - h
    lassign [$w cmd vxgspa] sx0 sx1 sy0 sy1
    set pw [expr {$sx1 - $sx0}]
    set ph [expr {$sy1 - $sy0}]
    if {[dict get $bar -side] eq "right"} {
        set box [list [expr {$pw - 4.5 * $h}] [expr {$pw - 3.7 * $h}] [expr {5 * $h}] \
            [expr {$ph - 5 * $h}]]
    } else {
        set box [list [expr {8 * $h}] [expr {$pw - 5 * $h}] [expr {1.9 * $h}] [expr {2.5 * $h}]]
    }
    set style [dict get $Styles screen]
    DrawColorbar $w $bar $box $style 1
    $w cmd vxflush
    return $w
}

proc vurdex::zoom {w args} {
    variable plots
    set usage "vurdex::zoom pathName ?xmin xmax ymin ymax | reset?"
    CheckWidget vurdex::zoom $w
    if {![IsPlot $w]} {
        return -code error "vurdex::zoom: \"$w\" holds no vurdex::plot"
    }
    switch -- [llength $args] {
        0 {
            lassign [dict get $plots($w) shown] x0 x1 y0 y1
            return [list [ToData $w x $x0] [ToData $w x $x1] [ToData $w y $y0] [ToData $w y $y1]]
        }
        1 {
            if {[lindex $args 0] ne "reset"} {
                return -code error "wrong # args: should be \"$usage\""
            }
            dict set plots($w) zoom {}
        }
        4 {
            set zoom {}
            foreach v $args axis {x x y y} {
                if {![Finite $v]} {
                    return -code error "vurdex::zoom: \"$v\" is not a number"
                }
                if {[string match *$axis* [dict get $plots($w) -log]]} {
                    if {$v <= 0} {
                        return -code error "vurdex::zoom: $axis values must be above 0 on a log axis"
                    }
                    set v [expr {log10($v)}]
                }
                lappend zoom [expr {double($v)}]
            }
            lassign $zoom x0 x1 y0 y1
            if {$x0 == $x1 || $y0 == $y1} {
                return -code error "vurdex::zoom: the ranges must not be empty"
            }
            dict set plots($w) zoom $zoom
        }
        default {
            return -code error "wrong # args: should be \"$usage\""
        }
    }
    Draw $w
    return [zoom $w]
}

proc vurdex::colormap {w name} {
    variable plots
    CheckWidget vurdex::colormap $w
    SetColourMap $w vurdex::colormap $name
    if {[IsPlot $w]} {
        dict set plots($w) -colormap $name
        Draw $w
    }
    return $name
}

proc vurdex::plotinfo {w} {
    variable plots
    CheckWidget vurdex::plotinfo $w
    if {![IsPlot $w]} {
        return -code error "vurdex::plotinfo: \"$w\" holds no vurdex::plot"
    }
    set p $plots($w)
    lassign [zoom $w] x0 x1 y0 y1
    dict create xrange [list $x0 $x1] yrange [list $y0 $y1] \
        viewport [dict get $p viewport] legend [dict get $p legend] \
        series [dict get $p series] style [dict get $p -style] log [dict get $p -log]
}
