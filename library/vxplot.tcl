# vxplot.tcl -- a plotting layer over one vxframe, sourced by vurdex.tcl.
#
# The layer keeps what it was asked to draw, so it can draw the plot again
# for other data ranges: axes, tick labels and legend follow a zoom instead
# of being magnified with the page. It keeps the data in double precision
# and hands the library's single-precision commands values relative to an
# origin it chooses per axis, so that data far from zero (times in seconds
# since 1970) plot point by point; its own tick labels show the true values.
#
#   vurdex::plot pathName ?option value ...?
#       Starts a new plot on the vxframe pathName (series of an earlier
#       plot are forgotten). Options:
#         -title, -xlabel, -ylabel text   labels (the library's text markup
#                                         and UTF-8 text)
#         -log x|y|xy|""                  logarithmic axes; data stay as given
#         -xtime, -ytime bool             time axes: values are seconds since
#                                         the epoch, ticks fall on whole
#                                         seconds, minutes, hours, days,
#                                         months or years
#         -timezone zone                  a zone of clock format (UTC)
#         -timeformat format              a clock format for time labels
#         -xticks, -yticks list           ticks at these data values, each
#                                         with its label when the list has
#                                         words that are not numbers
#                                         ({1 one 2 two}); empty: chosen
#         -xticklabels, -yticklabels auto|none
#         -xformat, -yformat prefix       a command prefix that makes each
#                                         tick label from its data value
#         -grid bool                      grid lines at the major ticks
#         -style screen|paper             light on black, or black on white
#                                         in outline fonts
#         -font family                    the text's font family: stroke,
#                                         sans, serif or a fontconfig name;
#                                         empty: the style's (stroke on
#                                         screen, sans on paper)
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
#         -xerr E, -yerr E                error bars: DATA for symmetric
#                                         ones, {LOWER UPPER} (two DATA) for
#                                         errors below and above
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
#   vurdex::histogram pathName name ?option value ...?
#       Adds or changes a histogram of DATA: -data DATA, -bins count|edges
#       (10), -range {min max} (the data's), -density bool (bar areas add
#       up to 1), -fill colour (filled bars), -line, -width, -color, -label
#       as for series.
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
#       or none), series (names), style, log, origin (the world window's
#       zero in plotted coordinates, per axis), ticks (the values and texts
#       of the labels of x, of y and of the second line under x, xsecond)
#       and boxes (every text placed, as {kind x0 y0 x1 y1} in window
#       pixels).

namespace eval vurdex {
    namespace export plot series histogram colorbar colormap zoom plotinfo

    # Per widget: a dict of the plot's options and what its last drawing
    # found (ranges, origin, viewport, legend corner, text boxes).
    variable plots
    # Per widget and series name: a dict of the series' options and data.
    variable lines
    # Numbers the matrices the layer makes for itself. Kept when the file is
    # read again (the second of the two packages loaded into one
    # interpreter), so that no name is handed out twice.
    variable serial
    if {![info exists serial]} {set serial 0}
    namespace eval data {}

    # Option tables: option, default, kind. One parser walks them.
    variable PlotOptions {
        -title       {}     text
        -xlabel      {}     text
        -ylabel      {}     text
        -log         {}     {enum {} x y xy}
        -xtime       0      boolean
        -ytime       0      boolean
        -timezone    UTC    zone
        -timeformat  {}     text
        -xticks      {}     ticks
        -yticks      {}     ticks
        -xticklabels auto   {enum auto none}
        -yticklabels auto   {enum auto none}
        -xformat     {}     text
        -yformat     {}     text
        -grid        0      boolean
        -style       screen {enum screen paper}
        -font        {}     text
        -legend      auto   {enum auto ne nw se sw none}
        -xrange      {}     range
        -yrange      {}     range
        -draw        {}     text
        -colormap    {}     text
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
    variable HistogramOptions {
        -data    {}     data
        -bins    10     data
        -range   {}     range
        -density 0      boolean
        -fill    {}     colour
        -line    solid  {enum solid dashed dotted dashdot none}
        -width   0      width
        -color   {}     colour
        -label   {}     text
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
            font stroke
        }
        paper {
            map {#ffffff #000000 #0b5394 #c0392b #1e7b34 #7b2d8e #d35400
                 #c8c8c8 #8b4513 #00838f #283593 #ad1457 #33691e #555555
                 #b8860b #404040}
            frame 1 text 1 grid 7
            series {#0072b2 #d55e00 #009e73 #cc79a7 #e69f00 #56b4e9 #000000 #f0e442}
            font sans
        }
    }
}

source [file join [file dirname [info script]] vxaxis.tcl]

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
        zone {
            if {[catch {clock format 0 -timezone $value}]} {
                return -code error "$cmd: $option wants a time zone of clock, not \"$value\""
            }
            return $value
        }
        ticks {
            if {[catch {TickList $value}]} {
                return -code error "$cmd: $option wants numbers, or numbers each with its\
                    label, not \"$value\""
            }
            return $value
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

# Chosen ticks as {value text ...} and whether the texts were given: a list
# of numbers, or of numbers each followed by its label.
proc vurdex::TickList {value} {
    set numbers 1
    foreach v $value {
        if {![Finite $v]} {set numbers 0}
    }
    if {$numbers} {
        return [list [concat {*}[lmap v $value {list [expr {double($v)}] ""}]] 0]
    }
    if {[llength $value] % 2} {error "odd"}
    set out {}
    foreach {v text} $value {
        if {![Finite $v]} {error "not a number"}
        lappend out [expr {double($v)}] $text
    }
    list $out 1
}

proc vurdex::Finite {v} {
    expr {[string is double -strict $v] && ![catch {expr {double($v)}} d]
          && abs($d) < 3.0e38}
}

# ---- Widgets ----

proc vurdex::CheckWidget {cmd w} {
    if {[IsBatch $w]} return
    if {![llength [info commands ::winfo]] || ![winfo exists $w]
            || [winfo class $w] ne "Vxframe"} {
        return -code error "$cmd: \"$w\" is not a vxframe"
    }
}

# ---- Batch streams ----
#
# A batch stream (vxstream, package Vurdexter::batch) takes the layer as a
# widget does, but a page written to a file cannot be drawn again: its plot
# is drawn once, when the stream runs its next plotting command, is saved,
# is closed, or gets a new plot. Until then the layer's changes are only
# kept (vurdex::Pending holds the drawing for the stream). A stream on the
# null device writes no file and stands in for a window: it draws at once,
# as a widget does, so that its copies are the widget's.

proc vurdex::IsBatch {w} {
    expr {[llength [info commands ::vurdex::IsStream]] && [IsStream $w]}
}

# Draws the plot of w again: at once on a widget, later on a batch stream
# that writes a file.
proc vurdex::Redraw {w} {
    if {[IsBatch $w] && [$w cget -device] ne "null"} {
        Pending $w [list vurdex::Draw $w]
        return
    }
    Draw $w
}

# Draws now what a batch stream holds back.
proc vurdex::DrawPending {w} {
    if {![IsBatch $w]} return
    set script [Pending $w]
    if {$script eq ""} return
    Pending $w {}
    uplevel #0 $script
}

# Runs the script, which sends the layer's own commands to w, without
# drawing what a batch stream holds back.
proc vurdex::Quietly {w script} {
    if {![IsBatch $w]} {return [uplevel 1 $script]}
    set held [Pending $w]
    Pending $w {}
    set code [catch {uplevel 1 $script} result options]
    catch {Pending $w $held}
    return -options $options $result
}

# A colour as {r g b} of 16 bits, as the widget's display or, on a batch
# stream, the colour names read it.
proc vurdex::Rgb {w colour} {
    if {[IsBatch $w]} {return [ReadColour $colour]}
    winfo rgb $w $colour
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

if {[llength [info commands ::bind]]} {
    bind VurdexPlot <Destroy> {vurdex::ForgetPlot %W}
}

# ---- Data ----

# A new matrix of the layer holding values (a list of a few numbers).
proc vurdex::NewMatrix {values} {
    set name [NewName]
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

# A new float matrix of n elements for the layer to fill.
proc vurdex::EmptyMatrix {n} {
    set name [NewName]
    matrix -persist $name f $n
    return $name
}

# A name for a matrix of the layer.
proc vurdex::NewName {} {
    variable serial
    return ::vurdex::data::m[incr serial]
}

# True when word names a matrix. The plotting commands look matrices up by
# name; a count of 0 draws nothing, so the look-up is all that happens.
proc vurdex::IsMatrix {w word} {
    if {![catch {Quietly $w {$w cmd vxline 0 $word $word}} msg]} {return 1}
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

# The number of values of a checked DATA value.
proc vurdex::Count {values} {
    if {[llength $values] == 1 && ![string is double -strict [lindex $values 0]]} {
        return [lindex [[lindex $values 0] info] 0]
    }
    llength $values
}

# The errors of one axis as the two words ScanPoints reads, below and
# above: the same DATA for symmetric bars, or the two of {LOWER UPPER}. A
# pair of plain numbers is symmetric for a series of two points.
proc vurdex::ErrorWords {w cmd option data n} {
    if {![Given $data]} {return {{} {}}}
    if {![catch {llength $data} k] && $k == 2 && ($n != 2
            || ![string is double -strict [lindex $data 0]]
            || ![string is double -strict [lindex $data 1]])} {
        return [list [Values $w $cmd $option [lindex $data 0]] \
            [Values $w $cmd $option [lindex $data 1]]]
    }
    set values [Values $w $cmd $option $data]
    list $values $values
}

# Turns the DATA of a series into what drawing needs, in plotted
# coordinates (decade exponents on a log axis) and double precision: the
# coordinates of the points kept (byte arrays of doubles), where the line
# is cut at missing points, the error bars, the bounds of the data and a
# sample for placing the legend. A series given as matrices (y, and x or
# none) is read where it is: the layer holds views of the matrices (the
# same elements, which the script may delete or rename) instead of copies.
# The matrices handed to the library are made when the plot is drawn,
# relative to its origin; a series of floats on linear axes without
# missing points is drawn from its views when the origin is zero.
proc vurdex::PrepareSeries {w name opts logx logy} {
    set cmd vurdex::series
    set xs [expr {[Given [dict get $opts -x]] ? [Values $w $cmd -x [dict get $opts -x]] : {}}]
    set ys [Values $w $cmd -y [dict get $opts -y]]
    set n [Count $ys]
    lassign [ErrorWords $w $cmd -xerr [dict get $opts -xerr] $n] xlo xhi
    lassign [ErrorWords $w $cmd -yerr [dict get $opts -yerr] $n] ylo yhi
    lassign [ScanPoints $cmd $xs $ys $xlo $xhi $ylo $yhi $logx $logy] \
        xd yd cuts bounds sample bars refused place
    if {[llength $place]} {
        set spans [lrange $place 1 end]
        set count 0
        foreach span $spans {incr count [lindex $span 1]}
        set views {}
        foreach data [list $xs $ys] {
            lappend views [expr {[llength $data] ? [ViewMatrix [NewName] [lindex $data 0]] : ""}]
        }
        set direct [lindex $place 0]
    } else {
        set count [expr {[string length $xd] / 8}]
        set spans {}
        set start 0
        foreach cut [concat $cuts [list $count]] {
            if {$cut > $start} {lappend spans [list $start [expr {$cut - $start}]]}
            set start $cut
        }
        set views {}
        set direct 0
    }
    if {$count == 0 && $refused > 0} {
        DeleteMatrices $views
        set axes [expr {$logx && $logy ? "log axes" : $logx ? "log x axis" : "log y axis"}]
        return -code error "$cmd: series \"$name\" has no point above 0 for the $axes"
    }
    set bars [dict create errx [lrange $bars 1 3] erry [lrange $bars 5 7]]
    dict create kind line xd $xd yd $yd spans $spans views $views direct $direct \
        log [list $logx $logy] bounds $bounds sample $sample bars $bars count $count \
        matrices [lsearch -all -inline -not -exact $views ""] runs {} runmatrices {} \
        errorbars {} origin {}
}

# Makes the matrices of a series, or fills them again, so that they hold
# its points relative to the origin (ox, oy) of the plot.
proc vurdex::PlaceSeries {w name ox oy} {
    variable lines
    set s $lines($w,$name)
    if {[dict get $s origin] eq [list $ox $oy]} return
    set views [dict get $s views]
    if {[dict get $s direct] && $ox == 0 && $oy == 0} {
        # The library draws the matrices the series came in.
        set owned [dict get $s runmatrices]
        DeleteMatrices $owned
        dict set s matrices [lmap m [dict get $s matrices] {
            if {$m in $owned} continue
            set m
        }]
        dict set s runmatrices {}
        dict set s runs [list [list [dict get $s count] {*}$views 0]]
    } else {
        if {![llength [dict get $s runmatrices]] && [dict get $s count]} {
            set runs {}
            set owned {}
            foreach span [dict get $s spans] {
                lassign $span start n
                set ms [list [EmptyMatrix $n] [EmptyMatrix $n]]
                lappend owned {*}$ms
                lappend runs [list $n {*}$ms $start]
            }
            dict set s runs $runs
            dict set s runmatrices $owned
            dict lappend s matrices {*}$owned
        }
        lassign [dict get $s log] logx logy
        foreach run [dict get $s runs] {
            lassign $run n mx my start
            if {[llength $views]} {
                lassign $views xv yv
                FillMatrixFrom $mx $xv $start $ox $logx
                FillMatrixFrom $my $yv $start $oy $logy
            } else {
                FillMatrix $mx [dict get $s xd] $start $ox
                FillMatrix $my [dict get $s yd] $start $oy
            }
        }
    }
    if {![llength [dict get $s errorbars]]} {
        set errorbars {}
        dict for {kind data} [dict get $s bars] {
            set n [expr {[string length [lindex $data 0]] / 8}]
            if {!$n} continue
            set ms [list [EmptyMatrix $n] [EmptyMatrix $n] [EmptyMatrix $n]]
            dict lappend s matrices {*}$ms
            lappend errorbars [list $kind $n {*}$ms]
        }
        dict set s errorbars $errorbars
    }
    # vxerrx takes xmin xmax y, vxerry x ymin ymax.
    foreach bar [dict get $s errorbars] {
        lassign $bar kind n ma mb mc
        set data [dict get [dict get $s bars] $kind]
        set origins [expr {$kind eq "errx" ? [list $ox $ox $oy] : [list $ox $oy $oy]}]
        foreach m [list $ma $mb $mc] d $data o $origins {
            FillMatrix $m $d 0 $o
        }
    }
    dict set s origin [list $ox $oy]
    set lines($w,$name) $s
}
# ---- Ranges ----

# Limits around lo..hi rounded out to the tick spacing; on a log axis (lo
# and hi are exponents) to whole decades; on a time axis to the ticks of a
# step that cuts the range in three or more.
proc vurdex::NiceRange {lo hi kind zone} {
    if {$lo eq ""} {
        if {$kind eq "time"} {return {0.0 86400.0}}
        return {0.0 1.0}
    }
    if {$kind eq "log"} {
        set a [expr {floor($lo + 1e-9)}]
        set b [expr {ceil($hi - 1e-9)}]
        if {$b <= $a} {set b [expr {$a + 1}]}
        return [list $a $b]
    }
    if {$kind eq "time"} {return [NiceTimeRange $lo $hi $zone]}
    if {$hi == $lo} {
        set d [expr {$lo == 0 ? 1.0 : abs($lo) * 0.1}]
        set lo [expr {$lo - $d}]
        set hi [expr {$hi + $d}]
    }
    set step [TickStep $lo $hi]
    set a [expr {floor($lo / $step + 1e-6)}]
    set b [expr {ceil($hi / $step - 1e-6)}]
    # Whole multiples of the spacing, written without rounding noise.
    list [expr {double([format %.15g [expr {$a * $step}]])}] \
         [expr {double([format %.15g [expr {$b * $step}]])}]
}

proc vurdex::NiceTimeRange {lo hi zone} {
    variable TimeSteps
    variable UnitSeconds
    if {$hi == $lo} {
        set lo [expr {$lo - 30.0}]
        set hi [expr {$hi + 30.0}]
    }
    set pick {}
    foreach {step unit nminor form} $TimeSteps {
        set seconds [expr {$step * [dict get $UnitSeconds $unit]}]
        if {($hi - $lo) / $seconds < 3} break
        set pick [list $step $unit $seconds]
    }
    if {$pick eq ""} {return [list $lo $hi]}
    lassign $pick step unit seconds
    set below [TimeMultiples [expr {$lo - 2 * $seconds}] $lo $step $unit $zone]
    set above [TimeMultiples $hi [expr {$hi + 2 * $seconds}] $step $unit $zone]
    list [expr {[llength $below] ? [lindex $below end] : $lo}] \
         [expr {[llength $above] ? [lindex $above 0] : $hi}]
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

# What kind of axis x or y is: linear, log or time.
proc vurdex::AxisKind {p axis} {
    if {[dict get $p -${axis}time]} {return time}
    expr {[string match *$axis* [dict get $p -log]] ? "log" : "linear"}
}

# The ranges shown when not zoomed, in plotted coordinates. They are kept
# while the bounds and the options they come from stay the same.
proc vurdex::FullRanges {w} {
    variable plots
    set p $plots($w)
    set bounds [DataBounds $w]
    set key [list $bounds {*}[dict filter $p key -xrange -yrange -log -xtime -ytime -timezone]]
    if {[dict exists $p full] && [lindex [dict get $p full] 0] eq $key} {
        return [lindex [dict get $p full] 1]
    }
    lassign $bounds xmin xmax ymin ymax
    set out {}
    foreach axis {x y} lo [list $xmin $ymin] hi [list $xmax $ymax] {
        set kind [AxisKind $p $axis]
        set fixed [dict get $p -${axis}range]
        if {$fixed ne ""} {
            if {$kind eq "log"} {
                if {[lindex $fixed 0] <= 0 || [lindex $fixed 1] <= 0} {
                    return -code error "vurdex::plot: -${axis}range must be above 0 on a log axis"
                }
                set fixed [lmap v $fixed {expr {log10($v)}}]
            }
            lappend out {*}$fixed
        } else {
            lappend out {*}[NiceRange $lo $hi $kind [dict get $p -timezone]]
        }
    }
    dict set plots($w) full [list $key $out]
    return $out
}

# The zero of the world window of an axis showing lo..hi: the one it had
# while the range stays within a hundred of its widths of it, else zero
# for a range near zero, else a round value at the range. Values relative
# to it keep single precision to a small part of a pixel.
proc vurdex::Origin {lo hi current} {
    set span [expr {abs($hi - $lo)}]
    set mid [expr {($lo + $hi) / 2.0}]
    if {$current ne "" && abs($mid - $current) <= 100 * $span} {return $current}
    if {max(abs($lo), abs($hi)) <= 100 * $span} {return 0.0}
    set unit [expr {10.0 ** floor(log10($span))}]
    expr {double([format %.15g [expr {round($mid / $unit) * $unit}]])}
}

# ---- Drawing ----

# How far (in character heights) a y-axis label goes from the frame to
# clear the tick labels the last box wrote across the axis: the axis code
# reports the characters of the longest, "10#uN" on a log axis.
proc vurdex::LabelDisplacement {w log} {
    lassign [$w cmd vxgyax] - chars
    set width [expr {$log ? 2 + 0.75 * max(0, $chars - 4) : $chars}]
    expr {max(3.0, $width + 1.6)}
}

proc vurdex::ApplyStyle {w style font} {
    variable Styles
    if {$font eq ""} {set font [dict get $Styles $style font]}
    $w cmd vxsfontfam $font
    set map [dict get $Styles $style map]
    if {![IsBatch $w] && [winfo rgb $w [$w cget -background]] ne [winfo rgb $w [lindex $map 0]]} {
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
        lassign [Rgb $w $colour] r g b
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

# What AxisTicks needs to know of an axis from the plot's options.
proc vurdex::AxisSpec {p axis across} {
    lassign [TickList [dict get $p -${axis}ticks]] ticks hastexts
    dict create kind [AxisKind $p $axis] zone [dict get $p -timezone] \
        timeformat [dict get $p -timeformat] ticks $ticks hastexts $hastexts \
        labels [dict get $p -${axis}ticklabels] format [dict get $p -${axis}format] \
        across $across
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

proc vurdex::Texts {labels} {
    set out {}
    foreach {v text} $labels {lappend out $text}
    return $out
}

# The box {x0 y0 x1 y1} (millimetres from the subpage's lower left corner)
# of a text vxmtex puts on side at disp, pos and just, around the viewport
# {left right bottom top} with characters h high.
proc vurdex::MtexBox {viewport h side disp pos just extent} {
    lassign $viewport vl vr vb vt
    lassign $extent len above below
    switch -- $side {
        b - t {
            set cx [expr {$vl + $pos * ($vr - $vl)}]
            set cy [expr {$side eq "b" ? $vb - $disp * $h : $vt + $disp * $h}]
            set x0 [expr {$cx - $just * $len}]
            return [list $x0 [expr {$cy - $below}] [expr {$x0 + $len}] [expr {$cy + $above}]]
        }
        lv - rv {
            set cy [expr {$vb + $pos * ($vt - $vb)}]
            set cx [expr {$side eq "lv" ? $vl - $disp * $h : $vr + $disp * $h}]
            set x0 [expr {$cx - $just * $len}]
            return [list $x0 [expr {$cy - $below}] [expr {$x0 + $len}] [expr {$cy + $above}]]
        }
        l - r {
            # Reading upward: the top of the text is to the left.
            set cy [expr {$vb + $pos * ($vt - $vb)}]
            set cx [expr {$side eq "l" ? $vl - $disp * $h : $vr + $disp * $h}]
            set y0 [expr {$cy - $just * $len}]
            return [list [expr {$cx - $above}] $y0 [expr {$cx + $below}] [expr {$y0 + $len}]]
        }
    }
}

# Writes text with vxmtex and keeps its box under kind. Text above or
# below the frame that would run off the page is moved along its line to
# stay on it.
proc vurdex::Place {w kind side disp pos just text} {
    variable plots
    if {$text eq ""} return
    lassign [dict get $plots($w) mm] vl vr vb vt h pw
    set viewport [list $vl $vr $vb $vt]
    set extent [Measure $w $text]
    set box [MtexBox $viewport $h $side $disp $pos $just $extent]
    set len [lindex $extent 0]
    if {$side in {b t} && $len > 0} {
        lassign $box x0 - x1
        set margin [expr {0.2 * $h}]
        if {$x1 > $pw - $margin} {
            set just [expr {$just + ($x1 - $pw + $margin) / $len}]
        } elseif {$x0 < $margin} {
            set just [expr {$just - ($margin - $x0) / $len}]
        }
        set box [MtexBox $viewport $h $side $disp $pos $just $extent]
    }
    $w cmd vxmtex $side $disp $pos $just $text
    dict lappend plots($w) boxes [list $kind {*}$box]
}

# Where value v lies along an axis whose window runs from a to b, as the
# fraction vxmtex takes: the window is widened a little when it is set.
proc vurdex::Fraction {v a b} {
    set d [expr {($b - $a) * 0.00001}]
    expr {($v - ($a - $d)) / ($b - $a + 2 * $d)}
}

# True when two boxes {x0 y0 x1 y1} overlap.
proc vurdex::Overlap {a b} {
    lassign $a ax0 ay0 ax1 ay1
    lassign $b bx0 by0 bx1 by1
    expr {$ax0 < $bx1 && $bx0 < $ax1 && $ay0 < $by1 && $by0 < $ay1}
}

# Draws the whole plot of widget w.
proc vurdex::Draw {w} {
    variable plots
    variable lines
    variable Styles
    set p $plots($w)
    set style [dict get $Styles [dict get $p -style]]
    ApplyStyle $w [dict get $p -style] [dict get $p -font]
    if {[dict get $p -colormap] ne ""} {
        SetColourMap $w vurdex::plot [dict get $p -colormap]
    }

    variable Calendar
    array unset Calendar
    # A fresh page at the default sizes.
    $w cmd vxeop
    $w cmd vxadv 0
    lassign [$w cmd vxgchr] def h
    lassign [$w cmd vxgspa] sx0 sx1 sy0 sy1
    set pw [expr {$sx1 - $sx0}]
    set ph [expr {$sy1 - $sy0}]

    set ranges [dict get $p zoom]
    if {$ranges eq ""} {
        set ranges [FullRanges $w]
        set p $plots($w)
    }
    lassign $ranges x0 x1 y0 y1

    # Margins in millimetres, made from the measured texts: tick labels,
    # notes and axis labels go there, and the colour bar.
    set bar [dict get $p colorbar]
    set barside [expr {$bar eq "" ? "" : [dict get $bar -side]}]
    set right [expr {($barside eq "right" ? 11.0 : 4.0) * $h}]
    set top [expr {([dict get $p -title] ne "" ? 4.5 : 3.0) * $h}]
    set gap [expr {0.4 * $h}]
    set yt [AxisTicks $w [AxisSpec $p y 1] $y0 $y1 [expr {$ph - $top - 6 * $h}]]
    lassign [Widest $w [Texts [dict get $yt labels]]] ywide
    set left [expr {0.5 * $h + $ywide}]
    set ylabel [dict get $p -ylabel]
    if {$ylabel ne ""} {
        lassign [Measure $w $ylabel] - yabove ybelow
        set ydisp [expr {($left + $gap + $ybelow) / $h}]
        set left [expr {$left + $gap + $ybelow + $yabove + $h}]
    } else {
        set left [expr {$left + $h}]
    }
    set left [expr {max($left, 4.0 * $h)}]
    set xt [AxisTicks $w [AxisSpec $p x 0] $x0 $x1 [expr {$pw - $left - $right}]]

    set xlabels [dict get $xt labels]
    set second [dict get $xt second]
    set xnote [dict get $xt note]
    set xlabel [dict get $p -xlabel]
    set below [BelowFrame $w $xt $xlabel [list $left [expr {$pw - $right}] 0 1] $h $x0 $x1]
    set depth [dict get $below depth]
    set bottom [expr {max(5.0 * $h, $depth + 1.0 * $h) + ($barside eq "bottom" ? 5.0 * $h : 0)}]

    set vl $left
    set vr [expr {$pw - $right}]
    set vb $bottom
    set vt [expr {$ph - $top}]
    $w cmd vxsvpa $vl $vr $vb $vt
    set origin [dict get $p origin]
    set ox [Origin $x0 $x1 [lindex $origin 0]]
    set oy [Origin $y0 $y1 [lindex $origin 1]]
    set window [list [expr {$x0 - $ox}] [expr {$x1 - $ox}] [expr {$y0 - $oy}] [expr {$y1 - $oy}]]
    $w cmd vxwind {*}$window
    dict set p shown [list $x0 $x1 $y0 $y1]
    dict set p origin [list $ox $oy]
    dict set p viewport [list [expr {($sx0 + $vl) / $pw}] [expr {($sx0 + $vr) / $pw}] \
        [expr {($sy0 + $vb) / $ph}] [expr {($sy0 + $vt) / $ph}]]
    dict set p mm [list $vl $vr $vb $vt $h $pw $ph]
    dict set p boxes {}
    dict set p ticks [dict create x [dict get $xt labels] y [dict get $yt labels] \
        xsecond [dict get $xt second]]
    set plots($w) $p

    if {[dict get $p -grid]} {
        $w cmd vxcol0 [dict get $style grid]
        $w cmd vxlsty 2
        DrawGrid $w $xt $yt
        $w cmd vxlsty 1
    }
    if {[dict get $p -draw] ne ""} {
        uplevel #0 [dict get $p -draw]
        $w cmd vxlsty 1
        $w cmd vxwid 0
    }
    $w cmd vxssym 0 0.8
    foreach name [dict get $p series] {
        PlaceSeries $w $name $ox $oy
        DrawSeries $w $name [SeriesColour $w $name]
    }
    $w cmd vxssym 0 1

    # The frame and its ticks over the data, then the texts.
    $w cmd vxcol0 [dict get $style frame]
    $w cmd vxbox bc 0 0 bc 0 0
    DrawTicks $w $xt $yt $def
    $w cmd vxcol0 [dict get $style text]
    foreach {v text} $xlabels {
        Place $w xtick b 1.5 [Fraction $v $x0 $x1] 0.5 $text
    }
    foreach {v text} $second {
        Place $w xdate b [dict get $below second] [Fraction $v $x0 $x1] 0.5 $text
    }
    foreach {v text} [dict get $yt labels] {
        Place $w ytick lv 0.5 [Fraction $v $y0 $y1] 1.0 $text
    }
    Place $w xnote b [dict get $below note] 1.0 1.0 $xnote
    Place $w ynote t 0.8 0.0 0.0 [dict get $yt note]
    Place $w title t 2.0 0.5 0.5 [dict get $p -title]
    Place $w xlabel b [dict get $below xlabel] 0.5 0.5 $xlabel
    if {$ylabel ne ""} {
        Place $w ylabel l $ydisp 0.5 0.5 $ylabel
    }
    DrawLegend $w $style
    if {$bar ne ""} {
        if {$barside eq "right"} {
            set box [list [expr {$vr + 1.5 * $h}] [expr {$vr + 2.5 * $h}] $vb $vt]
        } else {
            set box [list $vl $vr [expr {$vb - $depth - 1.5 * $h}] [expr {$vb - $depth - 0.5 * $h}]]
        }
        DrawColorbar $w $bar $box $style
        # The plot's window again, for scripts that draw more on it.
        $w cmd vxsvpa $vl $vr $vb $vt
        $w cmd vxwind {*}$window
    }
    $w cmd vxflush
    UpdateScrollbars $w
}

# The lines below the frame and how far each is from it (in character
# heights h): the tick labels; a second line of labels; the x note
# (an offset, a common factor) right-aligned at the right end, on the
# second line where it clears its texts, else below; the axis label, below
# the note where they would touch. viewport is {left right - -} of the
# frame. Returns second, note and xlabel (the displacements) and depth,
# the millimetres all take. The axis shows lo..hi.
proc vurdex::BelowFrame {w xt xlabel viewport h lo hi} {
    set gap [expr {0.4 * $h}]
    lassign [Widest $w [Texts [dict get $xt labels]]] - above below
    set depth [expr {[llength [dict get $xt labels]] ? 1.5 * $h + $below : 0.5 * $h}]
    set out [dict create second "" note "" xlabel "" depth $depth]
    set boxes {}
    set second [dict get $xt second]
    if {[llength $second]} {
        lassign [Widest $w [Texts $second]] - above below
        set disp [expr {($depth + $gap + $above) / $h}]
        dict set out second $disp
        set depth [expr {$disp * $h + $below}]
        foreach {v text} $second {
            lappend boxes [MtexBox $viewport $h b $disp [Fraction $v $lo $hi] 0.5 [Measure $w $text]]
        }
    }
    set labeldepth $depth
    set note [dict get $xt note]
    if {$note ne ""} {
        set extent [Measure $w $note]
        lassign $extent - above below
        set disp [expr {[llength $second] ? [dict get $out second]
                        : ([dict get $out depth] + $gap + $above) / $h}]
        set box [MtexBox $viewport $h b $disp 1.0 1.0 $extent]
        foreach other $boxes {
            if {[Overlap $box $other]} {
                set disp [expr {($depth + $gap + $above) / $h}]
                set box [MtexBox $viewport $h b $disp 1.0 1.0 $extent]
                break
            }
        }
        lappend boxes $box
        dict set out note $disp
        set depth [expr {max($depth, $disp * $h + $below)}]
    }
    if {$xlabel ne ""} {
        set extent [Measure $w $xlabel]
        lassign $extent - above below
        set disp [expr {max(3.2, ($labeldepth + $gap + $above) / $h)}]
        set box [MtexBox $viewport $h b $disp 0.5 0.5 $extent]
        foreach other $boxes {
            if {[Overlap $box $other]} {
                set disp [expr {max($disp, ($depth + $gap + $above) / $h)}]
                break
            }
        }
        dict set out xlabel $disp
        set depth [expr {max($depth, $disp * $h + $below)}]
    }
    dict set out depth $depth
    return $out
}

# Grid lines at the major ticks, not those on the frame.
proc vurdex::DrawGrid {w xt yt} {
    variable plots
    lassign [dict get $plots($w) shown] x0 x1 y0 y1
    lassign [dict get $plots($w) origin] ox oy
    foreach v [dict get $xt majors] {
        if {abs($v - $x0) < 1e-3 * abs($x1 - $x0) || abs($v - $x1) < 1e-3 * abs($x1 - $x0)} continue
        $w cmd vxjoin [expr {$v - $ox}] [expr {$y0 - $oy}] [expr {$v - $ox}] [expr {$y1 - $oy}]
    }
    foreach v [dict get $yt majors] {
        if {abs($v - $y0) < 1e-3 * abs($y1 - $y0) || abs($v - $y1) < 1e-3 * abs($y1 - $y0)} continue
        $w cmd vxjoin [expr {$x0 - $ox}] [expr {$v - $oy}] [expr {$x1 - $ox}] [expr {$v - $oy}]
    }
}

# The ticks of all four edges, pointing in: each edge one line that runs
# along it and up and back at every tick, majors 0.75 and minors 0.375 of
# the default character height long.
proc vurdex::DrawTicks {w xt yt def} {
    variable plots
    lassign [dict get $plots($w) shown] x0 x1 y0 y1
    lassign [dict get $plots($w) origin] ox oy
    lassign [dict get $plots($w) mm] vl vr vb vt
    # World units per millimetre across each axis.
    set wx [expr {($x1 - $x0) / ($vr - $vl)}]
    set wy [expr {($y1 - $y0) / ($vt - $vb)}]
    foreach {edge at sign} [list bottom $y0 1 top $y1 -1] {
        set xs {}
        set ys {}
        set e [expr {$at - $oy}]
        foreach {v len} [TickWalk $xt [expr {0.75 * $def}] [expr {0.375 * $def}]] {
            set x [expr {$v - $ox}]
            lappend xs $x $x $x
            lappend ys $e [expr {$e + $sign * $len * $wy}] $e
        }
        if {[llength $xs]} {WithPoints $w vxline $xs $ys}
    }
    foreach {edge at sign} [list left $x0 1 right $x1 -1] {
        set xs {}
        set ys {}
        set e [expr {$at - $ox}]
        foreach {v len} [TickWalk $yt [expr {0.75 * $def}] [expr {0.375 * $def}]] {
            set y [expr {$v - $oy}]
            lappend xs $e [expr {$e + $sign * $len * $wx}] $e
            lappend ys $y $y $y
        }
        if {[llength $xs]} {WithPoints $w vxline $xs $ys}
    }
}

# The ticks of an axis in order of value, each with its length.
proc vurdex::TickWalk {ticks major minor} {
    set all {}
    foreach v [dict get $ticks majors] {lappend all [list $v $major]}
    foreach v [dict get $ticks minors] {lappend all [list $v $minor]}
    concat {*}[lsort -real -index 0 $all]
}

proc vurdex::DrawSeries {w name colour} {
    variable lines
    variable LineStyles
    variable Symbols
    set s $lines($w,$name)
    if {[dict get $s kind] eq "histogram" && [dict get $s -fill] ne ""} {
        SetColour $w [dict get $s -fill]
        foreach run [dict get $s runs] {
            lassign $run n mx my
            if {$n >= 3} {$w cmd vxfill $n $mx $my}
        }
    }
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
    set symbol [expr {[dict exists $s -symbol] ? [dict get $s -symbol] : "none"}]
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

# The legend: a box in a corner of the frame with a sample and the label
# of each series, drawn in a window of millimetres over the frame.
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
    $w cmd vxschr 0 0.8
    $w cmd vxssym 0 0.8
    set hl [expr {0.8 * $h}]
    lassign [Widest $w [lmap name $labelled {dict get $lines($w,$name) -label}]] textw above below
    set row [expr {max(1.5 * $hl, $above + $below + 0.3 * $hl)}]
    set pad [expr {0.5 * $hl}]
    set sample [expr {2.5 * $hl}]
    set bw [expr {2 * $pad + $sample + $pad + $textw}]
    set bh [expr {2 * $pad + [llength $labelled] * $row}]
    set inset [expr {0.8 * $h}]
    set corner [LegendCorner $w $bw $bh $inset]
    dict set plots($w) legend $corner

    # Box corners in millimetres from the frame's lower left corner.
    set fw [expr {$vr - $vl}]
    set fh [expr {$vt - $vb}]
    $w cmd vxwind 0 $fw 0 $fh
    set bx0 [expr {[string match *w $corner] ? $inset : $fw - $inset - $bw}]
    set by1 [expr {[string match n* $corner] ? $fh - $inset : $inset + $bh}]
    set bx1 [expr {$bx0 + $bw}]
    set by0 [expr {$by1 - $bh}]
    $w cmd vxcol0 0
    WithPoints $w vxfill [list $bx0 $bx1 $bx1 $bx0] [list $by0 $by0 $by1 $by1]
    $w cmd vxcol0 [dict get $style frame]
    WithPoints $w vxline [list $bx0 $bx1 $bx1 $bx0 $bx0] [list $by0 $by0 $by1 $by1 $by0]

    set i 0
    foreach name $labelled {
        set s $lines($w,$name)
        set y [expr {$by1 - $pad - ($i + 0.5) * $row}]
        set sa [expr {$bx0 + $pad}]
        set sb [expr {$bx0 + $pad + $sample}]
        if {[dict get $s kind] eq "histogram" && [dict get $s -fill] ne ""} {
            SetColour $w [dict get $s -fill]
            set ya [expr {$y - 0.35 * $hl}]
            set yb [expr {$y + 0.35 * $hl}]
            WithPoints $w vxfill [list $sa $sb $sb $sa] [list $ya $ya $yb $yb]
        }
        SetColour $w [SeriesColour $w $name]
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
        $w cmd vxcol0 [dict get $style text]
        set label [dict get $s -label]
        set tx [expr {$bx0 + 2 * $pad + $sample}]
        $w cmd vxptex $tx $y 1 0 0 $label
        lassign [Measure $w $label] tl ta tb
        dict lappend plots($w) boxes [list legend [expr {$vl + $tx}] [expr {$vb + $y - $tb}] \
            [expr {$vl + $tx + $tl}] [expr {$vb + $y + $ta}]]
        incr i
    }
    $w cmd vxschr 0 1
    $w cmd vxssym 0 1
    # The plot's window again.
    lassign [dict get $p shown] x0 x1 y0 y1
    lassign [dict get $p origin] ox oy
    $w cmd vxwind [expr {$x0 - $ox}] [expr {$x1 - $ox}] [expr {$y0 - $oy}] [expr {$y1 - $oy}]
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
    Redraw $w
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
    Redraw $w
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
    Redraw $w
}

# The data coordinates under a pixel, or "" outside the frame: times as
# dates, values far from zero with the digits a pixel tells apart.
proc vurdex::PlotCoordinates {w x y} {
    variable plots
    lassign [PixelToPlot $w $x $y] px py inside
    if {!$inside} {return ""}
    set p $plots($w)
    lassign [dict get $p shown] x0 x1 y0 y1
    lassign [PageSize $w] width height
    set out {}
    foreach axis {x y} v [list $px $py] span [list [expr {$x1 - $x0}] [expr {$y1 - $y0}]] \
            pixels [list $width $height] {
        set value [ToData $w $axis $v]
        if {[AxisKind $p $axis] eq "time"} {
            set decimals [expr {abs($span) / $pixels < 1 ? 3 : 0}]
            lappend out [TimeLabel $value [list "%Y-%m-%d %H:%M:%S" $decimals] [dict get $p -timezone]]
        } elseif {$value != 0 && abs($value) > 1000 * abs($span)} {
            set digits [expr {min(15, int(ceil(log10(abs($value) * $pixels / abs($span)))) + 1)}]
            lappend out [format %.${digits}g $value]
        } else {
            lappend out [format %g $value]
        }
    }
    join $out " "
}

# The size of the widget in pixels.
proc vurdex::PageSize {w} {
    if {[IsBatch $w]} {return [$w size]}
    list [winfo width $w] [winfo height $w]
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
    Redraw $w
}

# ---- Commands ----

proc vurdex::plot {w args} {
    variable plots
    variable PlotOptions
    CheckWidget vurdex::plot $w
    set opts [dict merge [Defaults $PlotOptions] \
        [ParseOptions vurdex::plot $PlotOptions $args]]
    foreach axis {x y} {
        if {[dict get $opts -${axis}time] && [string match *$axis* [dict get $opts -log]]} {
            return -code error "vurdex::plot: a time axis can't be logarithmic"
        }
    }
    if {[dict get $opts -colormap] ne ""} {
        SetColourMap $w vurdex::plot [dict get $opts -colormap]
    }
    # A batch stream's plot before this one goes on its own page.
    DrawPending $w
    ForgetPlot $w
    set plots($w) [dict merge $opts {series {} colorbar {} zoom {} shown {}
        viewport {} mm {} legend none origin {} boxes {} ticks {}}]
    if {[IsBatch $w]} {
        Quietly $w {$w cmd vxssub 1 1}
        if {[catch {Redraw $w} msg]} {
            ForgetPlot $w
            return -code error $msg
        }
        return $w
    }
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

# A -color or -fill value: empty, a Tk colour or a map-0 index.
proc vurdex::CheckColour {w cmd option c} {
    if {$c ne "" && !([string is integer -strict $c] && $c >= 0 && $c < 16)
            && [catch {Rgb $w $c}]} {
        return -code error "$cmd: $option wants a colour or an index 0..15, not \"$c\""
    }
}

proc vurdex::series {w name args} {
    AddSeries vurdex::series $w $name line $args
}

proc vurdex::histogram {w name args} {
    AddSeries vurdex::histogram $w $name histogram $args
}

# What series and histogram share: the options checked, a new one made or
# the options given of an existing one changed, its data prepared again
# when they change, and the plot drawn.
proc vurdex::AddSeries {cmd w name kind words} {
    variable plots
    variable lines
    # By kind: the option table, the option a new one needs, the options
    # that change its data, what it is called.
    set rules {
        line      {SeriesOptions -y {-x -y -xerr -yerr} series}
        histogram {HistogramOptions -data {-data -bins -range -density} histogram}
    }
    lassign [dict get $rules $kind] table needed dataoptions noun
    variable $table
    set table [set $table]
    CheckWidget $cmd $w
    if {![IsPlot $w]} {plot $w}
    set given [ParseOptions $cmd $table $words]
    foreach option {-color -fill} {
        if {[dict exists $given $option]} {CheckColour $w $cmd $option [dict get $given $option]}
    }
    set old [expr {[info exists lines($w,$name)] ? $lines($w,$name) : ""}]
    if {$old ne "" && [dict get $old kind] ne $kind} {
        set other [lindex [dict get $rules [dict get $old kind]] 3]
        return -code error "$cmd: \"$name\" is a $other, not a $noun"
    }
    if {$old eq ""} {
        if {![dict exists $given $needed]} {
            return -code error "$cmd: a new $noun needs $needed"
        }
        set opts [dict merge [Defaults $table] [dict create -label $name] $given]
    } else {
        set opts [dict merge [dict filter $old key -*] $given]
    }
    set redo [expr {$old eq ""}]
    foreach option $dataoptions {
        if {[dict exists $given $option]} {set redo 1}
    }
    if {$redo} {
        set log [dict get $plots($w) -log]
        if {$kind eq "line"} {
            set data [PrepareSeries $w $name $opts [string match *x* $log] [string match *y* $log]]
        } else {
            set data [PrepareHistogram $w $name $opts [string match *x* $log] \
                [string match *y* $log]]
        }
        if {$old ne ""} {DeleteMatrices [dict get $old matrices]}
    } else {
        set data [dict remove $old {*}[dict keys $opts]]
    }
    if {$old eq ""} {dict lappend plots($w) series $name}
    set lines($w,$name) [dict merge $data $opts]
    Redraw $w
    return $name
}

# The bars of a histogram as one closed outline from the base line, in
# plotted coordinates, and its bounds.
proc vurdex::PrepareHistogram {w name opts logx logy} {
    set cmd vurdex::histogram
    set values [Values $w $cmd -data [dict get $opts -data]]
    lassign [Bin $cmd $values [dict get $opts -bins] [dict get $opts -range]] edges counts total
    if {$logx && [lindex $edges 0] <= 0} {
        return -code error "$cmd: histogram \"$name\" has bins at or below 0 on the log x axis"
    }
    set heights $counts
    if {[dict get $opts -density]} {
        set heights {}
        foreach a [lrange $edges 0 end-1] b [lrange $edges 1 end] c $counts {
            lappend heights [expr {$total > 0 ? $c / ($total * ($b - $a)) : 0.0}]
        }
    }
    set top [tcl::mathfunc::max {*}$heights]
    # The base: zero, or on a log axis far below the lowest bar (the frame
    # cuts it), which does not count for the range.
    set lowest {}
    foreach v $heights {if {$v > 0 && ($lowest eq "" || $v < $lowest)} {set lowest $v}}
    if {$logy} {
        if {$lowest eq ""} {
            return -code error "$cmd: histogram \"$name\" has no bar above 0 for the log y axis"
        }
        set base [expr {log10($lowest) - 30}]
        set heights [lmap v $heights {expr {$v > 0 ? log10($v) : $base}}]
        set bounds [list [lindex $edges 0] [lindex $edges end] [expr {log10($lowest)}] [expr {log10($top)}]]
    } else {
        set base 0.0
        set bounds [list [lindex $edges 0] [lindex $edges end] 0.0 $top]
    }
    set at [expr {$logx ? [lmap e $edges {expr {log10($e)}}] : $edges}]
    lset bounds 0 [lindex $at 0]
    lset bounds 1 [lindex $at end]
    set xs [list [lindex $at 0]]
    set ys [list $base]
    foreach a [lrange $at 0 end-1] b [lrange $at 1 end] v $heights {
        lappend xs $a $b
        lappend ys $v $v
    }
    lappend xs [lindex $at end]
    lappend ys $base
    set sample {}
    foreach x $xs y $ys {lappend sample $x $y}
    dict create kind histogram xd [binary format d* $xs] yd [binary format d* $ys] \
        spans [list [list 0 [llength $xs]]] views {} direct 0 log {0 0} \
        bounds $bounds sample $sample bars {} count [llength $xs] matrices {} runs {} \
        runmatrices {} errorbars {} origin {} edges $edges heights [expr {$logy ? [lmap v $heights {expr {10.0 ** $v}}] : $heights}]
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
        Redraw $w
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
            # What is shown is known once the plot is drawn.
            DrawPending $w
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
    Redraw $w
    return [zoom $w]
}

proc vurdex::colormap {w name} {
    variable plots
    CheckWidget vurdex::colormap $w
    SetColourMap $w vurdex::colormap $name
    if {[IsPlot $w]} {
        dict set plots($w) -colormap $name
        Redraw $w
    }
    return $name
}

proc vurdex::plotinfo {w} {
    variable plots
    CheckWidget vurdex::plotinfo $w
    if {![IsPlot $w]} {
        return -code error "vurdex::plotinfo: \"$w\" holds no vurdex::plot"
    }
    # What is shown is known once the plot is drawn.
    DrawPending $w
    set p $plots($w)
    lassign [zoom $w] x0 x1 y0 y1
    # Boxes from millimetres on the page to whole window pixels around them.
    lassign [dict get $p mm] - - - - - pw ph
    lassign [PageSize $w] width height
    set boxes {}
    foreach box [dict get $p boxes] {
        lassign $box kind bx0 by0 bx1 by1
        lappend boxes [list $kind \
            [expr {int(floor($bx0 / $pw * ($width - 1)))}] \
            [expr {int(floor((1 - $by1 / $ph) * ($height - 1)))}] \
            [expr {int(ceil($bx1 / $pw * ($width - 1)))}] \
            [expr {int(ceil((1 - $by0 / $ph) * ($height - 1)))}]]
    }
    dict create xrange [list $x0 $x1] yrange [list $y0 $y1] \
        viewport [dict get $p viewport] legend [dict get $p legend] \
        series [dict get $p series] style [dict get $p -style] log [dict get $p -log] \
        origin [dict get $p origin] ticks [dict get $p ticks] boxes $boxes
}
