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
#         -title, -xlabel, -ylabel, -zlabel text
#                                         labels (-zlabel: a surface's; the
#                                         library's text markup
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
#         -fontsize points                the size of the plot's texts in
#                                         points of the page (capitals 0.72
#                                         of it high); empty: from the
#                                         page's size
#         -legend auto|ne|nw|se|sw|outside|none
#                                         where the legend goes; auto picks
#                                         a corner that hides no data, else
#                                         outside the frame on the right
#         -xrange, -yrange {min max}      fixed ranges; empty: from the data
#         -range nice|tight               ranges from the data end at the
#                                         next minor tick, or at the data
#         -cells {rows columns}, -cell n  a figure of several plots, and the
#                                         cell of this one (the others stay
#                                         while the grid is the same)
#         -sharex, -sharey bool           one range for the plots that share
#                                         the axis, labelled at the edge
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
#   vurdex::contour pathName name -data Z ?option value ...?
#       Filled contours of a grid with their lines and labels
#       (vxfields.tcl).
#
#   vurdex::surface pathName name -z Z ?option value ...?
#       A lit surface in a 3-D box in place of the frame (vxfields.tcl).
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
#   vurdex::cell pathName ?n?
#       Makes cell n of the figure the current one, which the commands
#       above act on; returns the current cell.
#
#   vurdex::plotinfo pathName
#       A dict describing the current cell's plot as last drawn: xrange, yrange (data
#       units), viewport (normalised device coordinates), legend (the corner
#       or none), series (names), style, log, origin (the world window's
#       zero in plotted coordinates, per axis), ticks (the values and texts
#       of the labels of x, of y and of the second line under x, xsecond)
#       and boxes (every text placed, as {kind x0 y0 x1 y1} in window
#       pixels).

namespace eval vurdex {
    namespace export plot series histogram contour surface colorbar colormap zoom plotinfo cell

    # Per widget: its figure, a dict of the grid {rows columns}, the keys
    # of its plots and the key of the current one.
    variable figures
    # Per plot key (see Key): a dict of the plot's options and what its
    # last drawing found (ranges, origin, viewport, legend corner, boxes).
    variable plots
    # Per plot key and series name: a dict of the series' options and data.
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
        -zlabel      {}     text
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
        -fontsize    {}     points
        -legend      auto   {enum auto ne nw se sw outside none}
        -xrange      {}     range
        -yrange      {}     range
        -range       nice   {enum nice tight}
        -cells       {1 1}  cells
        -cell        1      count
        -sharex      0      boolean
        -sharey      0      boolean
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
        -colorby {}    data
        -sizeby  {}    data
        -crange  {}    range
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

source -encoding utf-8 [file join [file dirname [info script]] vxaxis.tcl]
source -encoding utf-8 [file join [file dirname [info script]] vxlayout.tcl]
source -encoding utf-8 [file join [file dirname [info script]] vxfields.tcl]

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
        pair {
            if {[catch {llength $value} n] || $n != 2 || ![Finite [lindex $value 0]]
                    || ![Finite [lindex $value 1]]} {
                return -code error "$cmd: $option wants two numbers, not \"$value\""
            }
            return [lmap v $value {expr {double($v)}}]
        }
        number {
            if {![string is double -strict $value] || ![Finite $value]} {
                return -code error "$cmd: $option wants a number, not \"$value\""
            }
            return [expr {double($value)}]
        }
        levels-or-count {
            if {[string is integer -strict $value] && $value >= 1 && $value <= 1000} {
                return [expr {int($value)}]
            }
            set rising 1
            if {![catch {llength $value} n] && $n >= 2
                    && ![llength [lmap v $value {if {[Finite $v]} continue; set v}]]} {
                foreach a [lrange $value 0 end-1] b [lrange $value 1 end] {
                    if {!($b > $a)} {set rising 0}
                }
            }
            if {[catch {llength $value} n] || $n < 2 || !$rising
                    || [llength [lmap v $value {if {[Finite $v]} continue; set v}]]} {
                return -code error "$cmd: $option wants a count 1..1000, or two numbers or more\
                    in increasing order, not \"$value\""
            }
            return [lmap v $value {expr {double($v)}}]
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
        points {
            if {$value eq ""} {return {}}
            if {![string is double -strict $value] || !($value >= 1 && $value <= 100)} {
                return -code error "$cmd: $option wants a size in points 1..100 or nothing,\
                    not \"$value\""
            }
            return [expr {double($value)}]
        }
        count {
            if {![string is integer -strict $value] || $value < 1} {
                return -code error "$cmd: $option wants a whole number 1 or more, not \"$value\""
            }
            return [expr {int($value)}]
        }
        cells {
            if {[catch {llength $value} n] || $n != 2
                    || ![string is integer -strict [lindex $value 0]]
                    || ![string is integer -strict [lindex $value 1]]
                    || [lindex $value 0] < 1 || [lindex $value 1] < 1
                    || [lindex $value 0] * [lindex $value 1] > 100} {
                return -code error "$cmd: $option wants rows and columns, two whole numbers\
                    1 or more, not \"$value\""
            }
            return [lmap v $value {expr {int($v)}}]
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

# A batch stream is gone: its plot goes with it, as a destroyed widget's.
proc vurdex::StreamClosed {w} {
    if {[IsPlot $w]} {ForgetPlot $w}
}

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

# ---- Figures and plots ----
#
# A widget (or batch stream) holds a figure: a grid of cells, each holding
# one plot. A plot is known by its key: the widget's name for cell 1, the
# name and the cell's number for the others (".p#3"). The layer's commands
# act on the current cell, the one vurdex::plot or vurdex::cell named last.

proc vurdex::IsPlot {w} {
    variable figures
    info exists figures($w)
}

proc vurdex::Key {p} {dict get $p key}

# The key of cell n of widget w.
proc vurdex::CellKey {w n} {
    expr {$n == 1 ? $w : "$w#$n"}
}

# The widget of a plot's key.
proc vurdex::Win {P} {
    variable plots
    dict get $plots($P) widget
}

# The key of the current cell of a widget's figure.
proc vurdex::Current {w} {
    variable figures
    dict get $figures($w) current
}

# The keys of a figure's plots in the order of their cells.
proc vurdex::Cells {w} {
    variable figures
    variable plots
    set keys [dict get $figures($w) keys]
    lsort -command [list apply {{a b} {
        upvar 1 plots plots
        expr {[dict get $plots($a) cell] - [dict get $plots($b) cell]}
    }}] $keys
}

# Drops what the layer keeps for a plot: its series and their matrices.
proc vurdex::ForgetCell {P} {
    variable plots
    variable lines
    if {![info exists plots($P)]} return
    foreach name [dict get $plots($P) series] {
        if {[info exists lines($P,$name)]} {
            DeleteMatrices [dict get $lines($P,$name) matrices]
            unset lines($P,$name)
        }
    }
    unset plots($P)
}

# Drops the figure of a widget: every plot of it.
proc vurdex::ForgetPlot {w} {
    variable figures
    if {![info exists figures($w)]} return
    foreach P [dict get $figures($w) keys] {ForgetCell $P}
    unset figures($w)
}

if {[llength [info commands ::bind]]} {
    bind VurdexPlot <Destroy> {vurdex::ForgetPlot %W}
    bind VurdexPlot <Configure> {vurdex::Resized %W %w %h}
}

# A plot's widget took a new size: its figure is drawn again at that size
# (once the events settle), so that texts and frames keep their shape
# instead of the page being stretched.
proc vurdex::Resized {w width height} {
    variable figures
    if {![IsPlot $w]} return
    if {[dict exists $figures($w) size] && [dict get $figures($w) size] eq [list $width $height]} return
    dict set figures($w) size [list $width $height]
    if {[dict exists $figures($w) resize]} {after cancel [dict get $figures($w) resize]}
    dict set figures($w) resize [after idle [list vurdex::RedrawResized $w 20]]
}

# A figure that can't be drawn at the new size (its drawing script fails)
# keeps the page it had: the redraw runs from the event loop, where an
# error would only stop it.
proc vurdex::RedrawResized {w tries} {
    variable figures
    if {![IsPlot $w] || ![winfo exists $w]} return
    # The widget gives its page the new shape in a refresh of its own, an
    # idle pass or two after the resize: until then, wait for it.
    lassign [$w cmd vxgspa] x0 x1 y0 y1
    set width [winfo width $w]
    set height [winfo height $w]
    if {$tries > 0 && $width > 1 && $height > 1
            && abs(($x1 - $x0) / ($y1 - $y0) - double($width) / $height) > 0.02 * $width / $height} {
        dict set figures($w) resize [after 5 [list vurdex::RedrawResized $w [expr {$tries - 1}]]]
        return
    }
    dict unset figures($w) resize
    catch {Redraw $w}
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
proc vurdex::PlaceSeries {P name ox oy} {
    variable lines
    set s $lines($P,$name)
    if {[dict get $s kind] in {contour surface} || [dict get $s origin] eq [list $ox $oy]} return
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
    set lines($P,$name) $s
}
# ---- Ranges ----

# Limits around lo..hi: with mode nice rounded out to the next minor tick
# of the spacing the axis code chooses (on a log axis the next k x 10^e, on
# a time axis the next minor step of a step that cuts the range in three),
# so that no more than one minor step is left empty at either end; with
# mode tight the data's own limits.
proc vurdex::NiceRange {lo hi kind zone {mode nice}} {
    if {$lo eq ""} {
        if {$kind eq "time"} {return {0.0 86400.0}}
        return {0.0 1.0}
    }
    if {$hi == $lo} {
        # One value: a little room around it, a decade on a log axis.
        set d [expr {$kind eq "log" ? 0.5 : $kind eq "time" ? 30.0
                     : $lo == 0 ? 1.0 : abs($lo) * 0.1}]
        set lo [expr {$lo - $d}]
        set hi [expr {$hi + $d}]
        if {$mode eq "tight"} {return [list $lo $hi]}
    }
    if {$mode eq "tight"} {return [list $lo $hi]}
    switch -- $kind {
        log {return [NiceLogRange $lo $hi]}
        time {return [NiceTimeRange $lo $hi $zone]}
    }
    set step [TickStep $lo $hi]
    # The minor interval the axis code puts between majors: 4 in steps of
    # 2, else 5.
    set m [expr {round($step / 10.0 ** floor(log10($step) + 1e-9))}]
    set minor [expr {$step / ($m == 2 ? 4 : 5)}]
    # The data never lie on the frame: an end on a minor tick gets one
    # more step.
    set a [expr {floor($lo / $minor + 1e-6)}]
    if {abs($a * $minor - $lo) < 1e-6 * $minor} {set a [expr {$a - 1}]}
    set b [expr {ceil($hi / $minor - 1e-6)}]
    if {abs($b * $minor - $hi) < 1e-6 * $minor} {set b [expr {$b + 1}]}
    # Whole multiples of the spacing, written without rounding noise.
    list [expr {double([format %.15g [expr {$a * $minor}]])}] \
         [expr {double([format %.15g [expr {$b * $minor}]])}]
}

# Decade exponents lo..hi rounded out to the next minor tick k x 10^e (k
# 1..9), or to whole decades over many decades, where the minor ticks are
# not drawn.
proc vurdex::NiceLogRange {lo hi} {
    if {$hi - $lo > 15} {
        return [list [expr {floor($lo + 1e-9)}] [expr {ceil($hi - 1e-9)}]]
    }
    # The next k x 10^e strictly beyond each end (below 1 x 10^e comes
    # 9 x 10^(e-1)).
    set e [expr {floor($lo + 1e-9)}]
    set k [expr {ceil(10.0 ** ($lo - $e) * (1 - 1e-9)) - 1}]
    if {$k < 1} {
        set e [expr {$e - 1}]
        set k 9
    }
    set a [expr {$e + log10($k)}]
    set e [expr {floor($hi - 1e-9)}]
    set k [expr {floor(10.0 ** ($hi - $e) * (1 + 1e-9)) + 1}]
    if {$k >= 10} {
        # 10 x 10^e is 1 x 10^(e+1); beyond an end at it comes 2 x 10^(e+1).
        set k [expr {$k == 10 ? 1 : 2}]
        set e [expr {$e + 1}]
    }
    set b [expr {$e + log10($k)}]
    if {$b <= $a} {set b [expr {$a + 1}]}
    list [expr {double([format %.15g $a])}] [expr {double([format %.15g $b])}]
}

proc vurdex::NiceTimeRange {lo hi zone} {
    variable TimeSteps
    variable UnitSeconds
    # The step that cuts the range in three or more, then the finest step
    # no longer than its minor interval.
    set pick {}
    foreach {step unit nminor form} $TimeSteps {
        set seconds [expr {$step * [dict get $UnitSeconds $unit]}]
        if {($hi - $lo) / $seconds < 3} break
        set pick [list $step $unit $seconds $nminor]
    }
    if {$pick eq ""} {return [list $lo $hi]}
    lassign $pick - - seconds nminor
    if {$nminor > 0} {
        set minor [expr {$seconds / $nminor}]
        foreach {step unit nminor form} $TimeSteps {
            set s [expr {$step * [dict get $UnitSeconds $unit]}]
            if {$s > $minor * 1.01} break
            set pick [list $step $unit $s]
        }
    }
    lassign $pick step unit seconds
    set below [TimeMultiples [expr {$lo - 2 * $seconds}] $lo $step $unit $zone]
    set above [TimeMultiples $hi [expr {$hi + 2 * $seconds}] $step $unit $zone]
    list [expr {[llength $below] ? [lindex $below end] : $lo}] \
         [expr {[llength $above] ? [lindex $above 0] : $hi}]
}

# The data bounds of all series of a plot, per axis {lo hi sticklo
# stickhi}: the range ("" where none) and whether each end comes from an
# element whose edge the frame keeps (a histogram's base), not rounded out.
proc vurdex::DataBounds {P} {
    variable plots
    variable lines
    set out {}
    foreach k {0 2} {
        set lo ""
        set hi ""
        set slo 0
        set shi 0
        foreach name [dict get $plots($P) series] {
            set s $lines($P,$name)
            set a [lindex [dict get $s bounds] $k]
            set z [lindex [dict get $s bounds] $k+1]
            if {$a eq ""} continue
            set stick [expr {[dict exists $s sticky] ? [dict get $s sticky] : {0 0 0 0}}]
            if {$lo eq "" || $a < $lo} {
                set lo $a
                set slo [lindex $stick $k]
            } elseif {$a == $lo && [lindex $stick $k]} {
                set slo 1
            }
            if {$hi eq "" || $z > $hi} {
                set hi $z
                set shi [lindex $stick $k+1]
            } elseif {$z == $hi && [lindex $stick $k+1]} {
                set shi 1
            }
        }
        lappend out [list $lo $hi $slo $shi]
    }
    return $out
}

# The room the symbols of plot P need beyond their points, as a part of
# the range: a symbol's radius is about 1 % of the frame at any page size
# (both follow the page), twice that sized by a value.
proc vurdex::SymbolRoom {P} {
    variable plots
    variable lines
    set room 0.0
    foreach name [dict get $plots($P) series] {
        set s $lines($P,$name)
        if {![dict exists $s -symbol] || [dict get $s -symbol] eq "none"} continue
        set sized [expr {[dict exists $s -sizeby] && [Given [dict get $s -sizeby]]}]
        set room [expr {max($room, $sized ? 0.03 : 0.015)}]
    }
    return $room
}

# What kind of axis x or y is: linear, log or time.
proc vurdex::AxisKind {p axis} {
    if {[dict get $p -${axis}time]} {return time}
    expr {[string match *$axis* [dict get $p -log]] ? "log" : "linear"}
}

# The plots that share an axis with plot P (P among them): those of its
# figure with -sharex (-sharey) when P has it, else P alone.
proc vurdex::Sharers {P axis} {
    variable plots
    if {![dict get $plots($P) -share$axis]} {return [list $P]}
    set out {}
    foreach Q [Cells [Win $P]] {
        if {[dict get $plots($Q) -share$axis]} {lappend out $Q}
    }
    return $out
}

# The ranges shown when not zoomed, in plotted coordinates: the data's,
# over every plot that shares the axis. They are kept while the bounds and
# the options they come from stay the same.
proc vurdex::FullRanges {P} {
    variable plots
    set p $plots($P)
    set bounds {}
    foreach axis {x y} k {0 1} {
        set b {{} {} 0 0}
        foreach Q [Sharers $P $axis] {
            lassign [lindex [DataBounds $Q] $k] a z sa sz
            if {$a eq ""} continue
            if {[lindex $b 0] eq "" || $a < [lindex $b 0]} {lset b 0 $a; lset b 2 $sa}
            if {[lindex $b 1] eq "" || $z > [lindex $b 1]} {lset b 1 $z; lset b 3 $sz}
        }
        lappend bounds $b
    }
    set fixed [list [lmap Q [Sharers $P x] {dict get $plots($Q) -xrange}] \
        [lmap Q [Sharers $P y] {dict get $plots($Q) -yrange}]]
    set rooms {}
    foreach axis {x y} {
        set room 0.0
        foreach Q [Sharers $P $axis] {set room [expr {max($room, [SymbolRoom $Q])}]}
        lappend rooms $room
    }
    set key [list $bounds $fixed $rooms {*}[dict filter $p key -log -xtime -ytime -timezone -range]]
    if {[dict exists $p full] && [lindex [dict get $p full] 0] eq $key} {
        return [lindex [dict get $p full] 1]
    }
    set out {}
    foreach axis {x y} b $bounds room $rooms {
        lassign $b lo hi sticklo stickhi
        # Symbols at the data's ends stay whole inside the frame.
        if {$room > 0 && $lo ne "" && $lo < $hi && [dict get $p -range] eq "nice"} {
            set d [expr {$room * ($hi - $lo)}]
            if {!$sticklo} {set lo [expr {$lo - $d}]}
            if {!$stickhi} {set hi [expr {$hi + $d}]}
        }
        set kind [AxisKind $p $axis]
        # A shared axis takes the fixed range of the first plot with one.
        set fixed ""
        foreach Q [Sharers $P $axis] {
            set fixed [dict get $plots($Q) -${axis}range]
            if {$fixed ne ""} break
        }
        if {$fixed ne ""} {
            if {$kind eq "log"} {
                if {[lindex $fixed 0] <= 0 || [lindex $fixed 1] <= 0} {
                    return -code error "vurdex::plot: -${axis}range must be above 0 on a log axis"
                }
                set fixed [lmap v $fixed {expr {log10($v)}}]
            }
            lappend out {*}$fixed
        } else {
            set range [NiceRange $lo $hi $kind [dict get $p -timezone] [dict get $p -range]]
            if {$sticklo && $lo ne "" && $lo < $hi} {lset range 0 $lo}
            if {$stickhi && $hi ne "" && $lo < $hi} {lset range 1 $hi}
            lappend out {*}$range
        }
    }
    dict set plots($P) full [list $key $out]
    return $out
}

# The ranges a plot shows: its zoom, or the ranges from its data.
proc vurdex::ShownRanges {P} {
    variable plots
    set zoom [dict get $plots($P) zoom]
    if {$zoom ne ""} {return $zoom}
    FullRanges $P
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
proc vurdex::SeriesColour {P name} {
    variable plots
    variable lines
    variable Styles
    set colour [dict get $lines($P,$name) -color]
    if {$colour ne ""} {return $colour}
    set cycle [dict get $Styles [dict get $plots($P) -style] series]
    set k [lsearch -exact [dict get $plots($P) series] $name]
    lindex $cycle [expr {$k % [llength $cycle]}]
}

# What AxisTicks needs to know of an axis from the plot's options.
proc vurdex::AxisDef {p axis across} {
    lassign [TickList [dict get $p -${axis}ticks]] ticks hastexts
    dict create kind [AxisKind $p $axis] zone [dict get $p -timezone] \
        timeformat [dict get $p -timeformat] ticks $ticks hastexts $hastexts \
        labels [dict get $p -${axis}ticklabels] format [dict get $p -${axis}format] \
        across $across
}

# Draws the figure of widget w on a fresh page: the layout of every plot,
# then each plot.
proc vurdex::Draw {w} {
    variable plots
    variable figures
    variable Styles
    set keys [Cells $w]
    # The page takes the look of the first plot and the colour map of the
    # last one that names one.
    set first $plots([lindex $keys 0])
    ApplyStyle $w [dict get $first -style] [dict get $first -font]
    foreach P $keys {
        if {[dict get $plots($P) -colormap] ne ""} {
            SetColourMap $w vurdex::plot [dict get $plots($P) -colormap]
        }
    }
    variable Calendar
    array unset Calendar
    # A fresh page at the default sizes, its text at the size the first
    # plot that names one asks: capitals 0.72 of a size in points, as in
    # most faces.
    $w cmd vxeop
    $w cmd vxadv 0
    foreach P $keys {
        set points [dict get $plots($P) -fontsize]
        if {$points ne ""} {
            $w cmd vxschr [expr {$points * 0.72 * 25.4 / 72.0}] 1
            break
        }
    }
    lassign [$w cmd vxgspa] sx0 sx1 sy0 sy1
    set pw [expr {$sx1 - $sx0}]
    set ph [expr {$sy1 - $sy0}]
    set layouts [FigureLayout $w $keys $pw $ph]
    foreach P $keys {
        if {[SurfaceOf $P] ne ""} {
            DrawPlot3D $P [dict get $layouts $P] $pw $ph $sx0 $sy0
        } else {
            DrawPlot $P [dict get $layouts $P] $pw $ph $sx0 $sy0
        }
    }
    $w cmd vxflush
    UpdateScrollbars $w
}

# The cell {left right bottom top} (mm) of plot P on a page pw by ph.
proc vurdex::CellRegion {P pw ph} {
    variable plots
    variable figures
    set w [Win $P]
    lassign [dict get $figures($w) grid] rows cols
    set n [expr {[dict get $plots($P) cell] - 1}]
    set r [expr {$n / $cols}]
    set c [expr {$n % $cols}]
    set cw [expr {double($pw) / $cols}]
    set ch [expr {double($ph) / $rows}]
    list [expr {$c * $cw}] [expr {($c + 1) * $cw}] [expr {$ph - ($r + 1) * $ch}] \
        [expr {$ph - $r * $ch}]
}

# The plot P as laid out: its options with the tick labels of a shared
# axis left to the plot at the outer edge of the figure (the one below, or
# to the left, that shares the axis).
proc vurdex::LaidOut {P} {
    variable plots
    variable figures
    set p $plots($P)
    set w [Win $P]
    lassign [dict get $figures($w) grid] rows cols
    set n [dict get $p cell]
    foreach axis {x y} step [list $cols -1] {
        if {![dict get $p -share$axis]} continue
        set other [expr {$n + $step}]
        if {$axis eq "y" && ($n - 1) % $cols == 0} continue
        set Q [CellKey $w $other]
        if {[info exists plots($Q)] && $Q in [dict get $figures($w) keys]
                && [dict get $plots($Q) -share$axis]} {
            dict set p -${axis}ticklabels none
            dict set p -${axis}label ""
        }
    }
    return $p
}

# The layouts of the plots of a figure, a dict by key: each plot in its
# cell with its texts at the largest scale (of 1, 0.85, 0.7, 0.6, 0.5) at
# which every plot's texts fit, the frames of one column and of one row
# lined up by the largest margins among them.
proc vurdex::FigureLayout {w keys pw ph} {
    foreach s {1.0 0.85 0.7 0.6 0.5} {
        set out [AlignedLayouts $w $keys $pw $ph $s]
        set fits 1
        dict for {P L} $out {
            if {![LayoutFits $L]} {set fits 0}
        }
        if {$fits} break
    }
    return $out
}

# The layout of plot P in region at text scale s: a graph's, or the box
# of a surface's.
proc vurdex::PlotLayout {w P region s {minimum {0 0 0 0}}} {
    if {[SurfaceOf $P] ne ""} {
        variable plots
        return [Layout3D $w $plots($P) $region $s]
    }
    Layout2D $w [LaidOut $P] $region [ShownRanges $P] $s $minimum
}

# The layouts of the plots of a figure at text scale s, lined up.
proc vurdex::AlignedLayouts {w keys pw ph s} {
    variable plots
    variable figures
    set out {}
    foreach P $keys {
        dict set out $P [PlotLayout $w $P [CellRegion $P $pw $ph] $s]
    }
    if {[llength $keys] < 2} {return $out}
    lassign [dict get $figures($w) grid] rows cols
    for {set round 0} {$round < 3} {incr round} {
        # The largest margins of each column (left, right) and row (bottom,
        # top).
        set margins {}
        foreach P $keys {
            set n [expr {[dict get $plots($P) cell] - 1}]
            set L [dict get $out $P]
            lassign [dict get $L frame] vl vr vb vt
            lassign [dict get $L region] rx0 rx1 ry0 ry1
            foreach {name value} [list c[expr {$n % $cols}]l [expr {$vl - $rx0}] \
                    c[expr {$n % $cols}]r [expr {$rx1 - $vr}] r[expr {$n / $cols}]b \
                    [expr {$vb - $ry0}] r[expr {$n / $cols}]t [expr {$ry1 - $vt}]] {
                if {![dict exists $margins $name] || $value > [dict get $margins $name]} {
                    dict set margins $name $value
                }
            }
        }
        set changed 0
        foreach P $keys {
            set n [expr {[dict get $plots($P) cell] - 1}]
            set c [expr {$n % $cols}]
            set r [expr {$n / $cols}]
            set minimum [list [dict get $margins c${c}l] [dict get $margins c${c}r] \
                [dict get $margins r${r}b] [dict get $margins r${r}t]]
            set old [dict get [dict get $out $P] frame]
            set L [PlotLayout $w $P [CellRegion $P $pw $ph] $s $minimum]
            foreach a $old b [dict get $L frame] {
                if {abs($a - $b) > 1e-3} {set changed 1}
            }
            dict set out $P $L
        }
        if {!$changed} break
    }
    return $out
}

# Draws plot P by its layout L on a page pw by ph mm whose lower left
# corner is at (sx0, sy0) mm of the device, and keeps what the drawing
# found in the plot: the ranges shown, the origin, the frame, the boxes.
proc vurdex::DrawPlot {P L pw ph sx0 sy0} {
    variable plots
    variable lines
    variable Styles
    set w [Win $P]
    set p $plots($P)
    set style [dict get $Styles [dict get $p -style]]
    lassign [ShownRanges $P] x0 x1 y0 y1
    set p $plots($P)
    lassign [dict get $L frame] vl vr vb vt
    set h [dict get $L h]
    set s [dict get $L scale]
    set xt [dict get $L xt]
    set yt [dict get $L yt]

    $w cmd vxschr 0 $s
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
    dict set p boxes [dict get $L boxes]
    dict set p items [dict get $L items]
    dict set p ticks [dict create x [dict get $xt labels] y [dict get $yt labels] \
        xsecond [dict get $xt second]]
    set legend [dict get $L legend]
    dict set p legend [expr {$legend eq "" ? "none" : [lindex $legend 0]}]
    dict set p legendbox [lrange $legend 1 4]
    set plots($P) $p

    if {[dict get $p -grid]} {
        $w cmd vxcol0 [dict get $style grid]
        $w cmd vxlsty 2
        DrawGrid $P $xt $yt
        $w cmd vxlsty 1
    }
    if {[dict get $p -draw] ne ""} {
        uplevel #0 [dict get $p -draw]
        $w cmd vxlsty 1
        $w cmd vxwid 0
        $w cmd vxschr 0 $s
    }
    $w cmd vxssym 0 [expr {0.8 * $s}]
    foreach name [dict get $p series] {
        PlaceSeries $P $name $ox $oy
        if {[dict get $lines($P,$name) kind] eq "contour"} {
            DrawContour $P $name $ox $oy $style
        } else {
            DrawSeries $P $name [SeriesColour $P $name]
        }
    }
    $w cmd vxssym 0 1
    dict set plots($P) boxes [concat [dict get $plots($P) boxes] [ContourBoxes $P]]

    # The frame and its ticks over the data, the legend, the colour bar,
    # then the texts.
    $w cmd vxcol0 [dict get $style frame]
    $w cmd vxbox bc 0 0 bc 0 0
    DrawTicks $P $xt $yt [expr {[lindex [$w cmd vxgchr] 0] * $s}]
    $w cmd vxsvpa 0 $pw 0 $ph
    $w cmd vxwind 0 $pw 0 $ph
    DrawLegend $w $p $L $style
    if {[dict get $p colorbar] ne ""} {
        DrawBar $w [dict get $p colorbar] $L $style
    }
    $w cmd vxcol0 [dict get $style text]
    DrawItems $w $L $pw $ph
    # The plot's window again, for scripts that draw more on it.
    $w cmd vxsvpa $vl $vr $vb $vt
    $w cmd vxwind {*}$window
}

# Grid lines at the major ticks, not those on the frame.
proc vurdex::DrawGrid {P xt yt} {
    variable plots
    set w [Win $P]
    lassign [dict get $plots($P) shown] x0 x1 y0 y1
    lassign [dict get $plots($P) origin] ox oy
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
# the character height long.
proc vurdex::DrawTicks {P xt yt def} {
    variable plots
    set w [Win $P]
    lassign [dict get $plots($P) shown] x0 x1 y0 y1
    lassign [dict get $plots($P) origin] ox oy
    lassign [dict get $plots($P) mm] vl vr vb vt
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

proc vurdex::DrawSeries {P name colour} {
    variable lines
    variable LineStyles
    variable Symbols
    set w [Win $P]
    set s $lines($P,$name)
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
        if {[dict exists $s valued] && [llength [dict get $s valued]]} {
            DrawValuedSymbols $P $name $code
        } else {
            foreach run [dict get $s runs] {
                lassign $run n mx my
                $w cmd vxpoin $n $mx $my $code
            }
        }
    }
    $w cmd vxwid 0
}

# ---- Pixels and data ----

# The relative device coordinates (0..1, y up) of the page under pixel
# (x, y) of a widget, through its view.
proc vurdex::PixelToPage {w x y} {
    lassign [$w view] px0 py0 px1 py1
    list [expr {$px0 + [RelativeX $w $x] * ($px1 - $px0)}] \
        [expr {$py0 + [RelativeY $w $y] * ($py1 - $py0)}]
}

# The plot of a widget's figure under pixel (x, y): the one whose frame
# holds it, else the one whose cell holds it, else the current one. It
# becomes the current plot.
proc vurdex::PlotAt {w x y} {
    variable plots
    variable figures
    lassign [PixelToPage $w $x $y] rx ry
    set keys [Cells $w]
    set found ""
    foreach P $keys {
        if {[dict get $plots($P) viewport] eq ""} continue
        lassign [dict get $plots($P) viewport] vx0 vx1 vy0 vy1
        if {$rx >= $vx0 && $rx <= $vx1 && $ry >= $vy0 && $ry <= $vy1} {
            set found $P
            break
        }
    }
    if {$found eq ""} {
        lassign [dict get $figures($w) grid] rows cols
        set c [expr {min($cols - 1, max(0, int(floor($rx * $cols))))}]
        set r [expr {min($rows - 1, max(0, int(floor((1 - $ry) * $rows))))}]
        set Q [CellKey $w [expr {$r * $cols + $c + 1}]]
        set found [expr {$Q in $keys ? $Q : [Current $w]}]
    }
    dict set figures($w) current $found
    return $found
}

# The plotted coordinates under pixel (x, y) of plot P's widget, whether
# the pixel is inside the frame, and its place as fractions of the frame.
proc vurdex::PixelToPlot {P x y} {
    variable plots
    lassign [dict get $plots($P) viewport] vx0 vx1 vy0 vy1
    lassign [dict get $plots($P) shown] x0 x1 y0 y1
    lassign [PixelToPage [Win $P] $x $y] rx ry
    set fx [expr {($rx - $vx0) / ($vx1 - $vx0)}]
    set fy [expr {($ry - $vy0) / ($vy1 - $vy0)}]
    set inside [expr {$fx >= 0 && $fx <= 1 && $fy >= 0 && $fy <= 1}]
    list [expr {$x0 + $fx * ($x1 - $x0)}] [expr {$y0 + $fy * ($y1 - $y0)}] $inside $fx $fy
}

# Plotted coordinates to data values, for an axis.
proc vurdex::ToData {P axis v} {
    variable plots
    expr {[string match *$axis* [dict get $plots($P) -log]] ? 10.0 ** $v : $v}
}

# Shows zoom {x0 x1 y0 y1} (plotted coordinates) in plot P, and the same x
# (y) range in the plots that share the axis; an empty zoom shows the
# ranges from the data again in all of them.
proc vurdex::SetZoom {P zoom} {
    variable plots
    if {$zoom eq ""} {
        foreach axis {x y} {
            foreach Q [Sharers $P $axis] {dict set plots($Q) zoom {}}
        }
        return
    }
    foreach axis {x y} k {0 2} {
        foreach Q [Sharers $P $axis] {
            if {$Q eq $P} continue
            set z [ShownRanges $Q]
            lset z $k [lindex $zoom $k]
            lset z $k+1 [lindex $zoom $k+1]
            dict set plots($Q) zoom $z
        }
    }
    dict set plots($P) zoom $zoom
}

# Zooms the plot under the box of pixel corners into the box, cut to its
# frame.
proc vurdex::PlotZoomBox {w x0 y0 x1 y1} {
    variable plots
    set P [PlotAt $w $x0 $y0]
    lassign [PixelToPlot $P $x0 $y0] - - - fx0 fy0
    lassign [PixelToPlot $P $x1 $y1] - - - fx1 fy1
    set clamp {{f} {expr {min(1.0, max(0.0, $f))}}}
    set fx0 [apply $clamp $fx0]; set fx1 [apply $clamp $fx1]
    set fy0 [apply $clamp $fy0]; set fy1 [apply $clamp $fy1]
    if {$fx0 == $fx1 || $fy0 == $fy1} return
    if {$fx0 > $fx1} {lassign [list $fx1 $fx0] fx0 fx1}
    if {$fy0 > $fy1} {lassign [list $fy1 $fy0] fy0 fy1}
    lassign [dict get $plots($P) shown] sx0 sx1 sy0 sy1
    set zoom [list [expr {$sx0 + $fx0 * ($sx1 - $sx0)}] [expr {$sx0 + $fx1 * ($sx1 - $sx0)}] \
        [expr {$sy0 + $fy0 * ($sy1 - $sy0)}] [expr {$sy0 + $fy1 * ($sy1 - $sy0)}]]
    SetZoom $P $zoom
    Redraw $w
}

# Shows factor times as much of the current plot around the centre of what
# is shown; once that holds the whole plot, the plot is shown whole.
proc vurdex::PlotZoomOut {w factor} {
    variable plots
    set P [Current $w]
    lassign [dict get $plots($P) shown] x0 x1 y0 y1
    set zoom {}
    foreach {a b} [list $x0 $x1 $y0 $y1] {
        set c [expr {($a + $b) / 2.0}]
        set d [expr {($b - $a) / 2.0 * $factor}]
        lappend zoom [expr {$c - $d}] [expr {$c + $d}]
    }
    set full [FullRanges $P]
    set whole 1
    foreach {a b} $zoom {fa fb} $full {
        set lo [expr {min($a, $b)}]
        set hi [expr {max($a, $b)}]
        if {$lo > min($fa, $fb) || $hi < max($fa, $fb)} {set whole 0}
    }
    SetZoom $P [expr {$whole ? "" : $zoom}]
    Redraw $w
}

# Moves what the plot under the pointer shows with it, from pixel (x0, y0)
# to (x1, y1).
proc vurdex::PlotPanPixels {w x0 y0 x1 y1} {
    variable plots
    set P [PlotAt $w $x0 $y0]
    lassign [PixelToPlot $P $x0 $y0] ax ay
    lassign [PixelToPlot $P $x1 $y1] bx by
    lassign [dict get $plots($P) shown] sx0 sx1 sy0 sy1
    set dx [expr {$ax - $bx}]
    set dy [expr {$ay - $by}]
    SetZoom $P [list [expr {$sx0 + $dx}] [expr {$sx1 + $dx}] [expr {$sy0 + $dy}] [expr {$sy1 + $dy}]]
    Redraw $w
}

# The data coordinates under a pixel, or "" outside every frame: times as
# dates, values far from zero with the digits a pixel tells apart.
proc vurdex::PlotCoordinates {w x y} {
    variable plots
    variable figures
    set keep [Current $w]
    set P [PlotAt $w $x $y]
    dict set figures($w) current $keep
    lassign [PixelToPlot $P $x $y] px py inside
    if {!$inside} {return ""}
    set p $plots($P)
    lassign [dict get $p shown] x0 x1 y0 y1
    lassign [PageSize $w] width height
    set out {}
    foreach axis {x y} v [list $px $py] span [list [expr {$x1 - $x0}] [expr {$y1 - $y0}]] \
            pixels [list $width $height] {
        set value [ToData $P $axis $v]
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

# Scroll bars of a figure show what its current plot shows within the
# whole plot and what was shown so far.
proc vurdex::ScrollFractions {w axis} {
    variable plots
    set P [Current $w]
    set shown [dict get $plots($P) shown]
    set full [FullRanges $P]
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

# A scroll bar's command on a figure's current plot: moveto or scroll by
# units and pages.
proc vurdex::PlotScroll {w axis args} {
    variable plots
    set P [Current $w]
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
    lassign [dict get $plots($P) shown] x0 x1 y0 y1
    if {$axis eq "x"} {
        set s [expr {$x1 >= $x0 ? $shift : -$shift}]
        SetZoom $P [list [expr {$x0 + $s}] [expr {$x1 + $s}] $y0 $y1]
    } else {
        set s [expr {$y1 >= $y0 ? $shift : -$shift}]
        SetZoom $P [list $x0 $x1 [expr {$y0 + $s}] [expr {$y1 + $s}]]
    }
    Redraw $w
}

# ---- Commands ----

proc vurdex::plot {w args} {
    variable plots
    variable figures
    variable PlotOptions
    CheckWidget vurdex::plot $w
    set given [ParseOptions vurdex::plot $PlotOptions $args]
    set opts [dict merge [Defaults $PlotOptions] $given]
    foreach axis {x y} {
        if {[dict get $opts -${axis}time] && [string match *$axis* [dict get $opts -log]]} {
            return -code error "vurdex::plot: a time axis can't be logarithmic"
        }
    }
    # The figure: a new one, unless a cell is named of the grid it has.
    set grid [dict get $opts -cells]
    set keep [expr {[IsPlot $w] && [dict exists $given -cell]
        && (![dict exists $given -cells] || $grid eq [dict get $figures($w) grid])}]
    if {$keep} {set grid [dict get $figures($w) grid]}
    lassign $grid rows cols
    set n [dict get $opts -cell]
    if {$n > $rows * $cols} {
        return -code error "vurdex::plot: -cell $n is not a cell of $rows x $cols"
    }
    if {[dict get $opts -colormap] ne ""} {
        SetColourMap $w vurdex::plot [dict get $opts -colormap]
    }
    set P [CellKey $w $n]
    if {$keep} {
        ForgetCell $P
        dict set figures($w) keys [lsearch -all -inline -not -exact [dict get $figures($w) keys] $P]
    } else {
        # A batch stream's figure before this one goes on its own page.
        DrawPending $w
        ForgetPlot $w
        set figures($w) [dict create grid $grid keys {} current $P]
    }
    dict lappend figures($w) keys $P
    dict set figures($w) current $P
    set plots($P) [dict merge [dict remove $opts -cells] [dict create key $P widget $w cell $n \
        series {} colorbar {} zoom {} shown {} viewport {} mm {} legend none legendbox {} \
        origin {} boxes {} items {} ticks {}]]
    if {[IsBatch $w]} {
        # Drawn at once on a null stream, later on one that writes a file.
        Quietly $w {$w cmd vxssub 1 1}
        set draw [list Redraw $w]
    } else {
        if {"VurdexPlot" ni [bindtags $w]} {
            bindtags $w [linsert [bindtags $w] 1 VurdexPlot]
        }
        # One figure on the whole page, seen whole.
        $w view reset wait
        $w cmd vxssub 1 1
        set draw [list Draw $w]
    }
    if {[catch $draw msg]} {
        ForgetCell $P
        dict set figures($w) keys [lsearch -all -inline -not -exact [dict get $figures($w) keys] $P]
        if {![llength [dict get $figures($w) keys]]} {
            unset figures($w)
        } else {
            dict set figures($w) current [lindex [dict get $figures($w) keys] 0]
        }
        return -code error $msg
    }
    return $w
}

# Makes cell n of the widget's figure the one the layer's commands act on;
# returns the current cell without n.
proc vurdex::cell {w args} {
    variable figures
    variable plots
    CheckWidget vurdex::cell $w
    if {![IsPlot $w]} {
        return -code error "vurdex::cell: \"$w\" holds no vurdex::plot"
    }
    if {[llength $args] > 1} {
        return -code error "wrong # args: should be \"vurdex::cell pathName ?n?\""
    }
    if {[llength $args]} {
        set n [lindex $args 0]
        set P [CellKey $w $n]
        if {![string is integer -strict $n] || $P ni [dict get $figures($w) keys]} {
            set have [lsort -integer [lmap Q [dict get $figures($w) keys] {dict get $plots($Q) cell}]]
            return -code error "vurdex::cell: \"$n\" is not a cell with a plot: [join $have {, }]"
        }
        dict set figures($w) current $P
    }
    dict get $plots([Current $w]) cell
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
        line      {SeriesOptions -y {-x -y -xerr -yerr -colorby -sizeby -crange} series}
        histogram {HistogramOptions -data {-data -bins -range -density} histogram}
        contour   {ContourOptions -data {-data -x -y -levels} contour}
        surface   {SurfaceOptions -z {-z -x -y} surface}
    }
    lassign [dict get $rules $kind] table needed dataoptions noun
    variable $table
    set table [set $table]
    CheckWidget $cmd $w
    if {![IsPlot $w]} {plot $w}
    set P [Current $w]
    set given [ParseOptions $cmd $table $words]
    foreach option {-color -fill} {
        if {[dict exists $given $option]} {CheckColour $w $cmd $option [dict get $given $option]}
    }
    set old [expr {[info exists lines($P,$name)] ? $lines($P,$name) : ""}]
    if {$old ne "" && [dict get $old kind] ne $kind} {
        set other [lindex [dict get $rules [dict get $old kind]] 3]
        return -code error "$cmd: \"$name\" is a $other, not a $noun"
    }
    if {$old eq ""} {
        if {![dict exists $given $needed]} {
            return -code error "$cmd: a new $noun needs $needed"
        }
        # Series and histograms are in the legend by their name.
        set label [expr {$kind in {contour surface} ? "" : $name}]
        set opts [dict merge [Defaults $table] [dict create -label $label] $given]
    } else {
        set opts [dict merge [dict filter $old key -*] $given]
    }
    set redo [expr {$old eq ""}]
    foreach option $dataoptions {
        if {[dict exists $given $option]} {set redo 1}
    }
    if {$redo} {
        set log [dict get $plots($P) -log]
        if {$kind eq "line"} {
            # Points coloured by a value are symbols without a line, unless
            # asked.
            if {$old eq "" && [Given [dict get $opts -colorby]] && ![dict exists $given -line]} {
                dict set opts -line none
            }
            if {[Given [dict get $opts -colorby]] || [Given [dict get $opts -sizeby]]} {
                if {[dict get $opts -symbol] eq "none"} {dict set opts -symbol filled-circle}
            }
            set data [PrepareSeries $w $name $opts [string match *x* $log] [string match *y* $log]]
            set data [dict merge $data [PrepareValues $w $name $opts [string match *x* $log] \
                [string match *y* $log]]]
        } elseif {$kind eq "contour"} {
            set data [PrepareContour $w $name $opts [string match *x* $log] [string match *y* $log]]
        } elseif {$kind eq "surface"} {
            set data [PrepareSurface $w $name $opts]
        } else {
            set data [PrepareHistogram $w $name $opts [string match *x* $log] \
                [string match *y* $log]]
        }
        if {$old ne ""} {DeleteMatrices [dict get $old matrices]}
    } else {
        set data [dict remove $old {*}[dict keys $opts]]
    }
    if {$old eq ""} {dict lappend plots($P) series $name}
    set lines($P,$name) [dict merge $data $opts]
    if {[dict exists $given -colormap] && [dict get $given -colormap] ne ""} {
        # The map is the plot's; a batch stream's drawing waits for Redraw.
        Quietly $w {SetColourMap $w $cmd [dict get $given -colormap]}
        dict set plots($P) -colormap [dict get $given -colormap]
    }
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
        bounds $bounds sticky [list 0 0 [expr {!$logy}] 0] sample $sample bars {} \
        count [llength $xs] matrices {} runs {} \
        runmatrices {} errorbars {} origin {} edges $edges heights [expr {$logy ? [lmap v $heights {expr {10.0 ** $v}}] : $heights}]
}

proc vurdex::colorbar {w args} {
    variable plots
    variable lines
    variable Styles
    variable ColorbarOptions
    CheckWidget vurdex::colorbar $w
    set given [ParseOptions vurdex::colorbar $ColorbarOptions $args]
    set bar [dict merge [Defaults $ColorbarOptions] $given]
    if {[IsPlot $w] && ![dict exists $given -min] && ![dict exists $given -max]
            && ![dict exists $given -levels]} {
        # The bar of what the plot colours by: a filled contour's bands, a
        # surface's heights.
        dict set bar -levels [BarLevels [Current $w]]
        set name [SurfaceOf [Current $w]]
        set valued [ValuedRange [Current $w]]
        if {$valued ne ""} {
            dict set bar -min [lindex $valued 0]
            dict set bar -max [lindex $valued 1]
        }
        if {$name ne ""} {
            lassign [dict get $lines([Current $w],$name) zrange] z0 z1
            lassign [NiceRange $z0 $z1 linear UTC] z0 z1
            dict set bar -min $z0
            dict set bar -max $z1
        }
    }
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
        dict set plots([Current $w]) colorbar $bar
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
        set box [list [expr {8 * $h}] [expr {$pw - 5 * $h}] [expr {2.9 * $h}] [expr {3.5 * $h}]]
    }
    set style [dict get $Styles screen]
    set L [dict create items {} boxes {}]
    lassign [$w cmd vxgchr] def
    BarTexts $w L $bar $box [expr {$h / $def}] [expr {0.4 * $h}]
    DrawBar $w $bar $L $style
    $w cmd vxcol0 [dict get $style text]
    DrawItems $w $L $pw $ph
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
    set P [Current $w]
    switch -- [llength $args] {
        0 {
            # What is shown is known once the plot is drawn.
            DrawPending $w
            lassign [dict get $plots($P) shown] x0 x1 y0 y1
            return [list [ToData $P x $x0] [ToData $P x $x1] [ToData $P y $y0] [ToData $P y $y1]]
        }
        1 {
            if {[lindex $args 0] ne "reset"} {
                return -code error "wrong # args: should be \"$usage\""
            }
            SetZoom $P {}
        }
        4 {
            set zoom {}
            foreach v $args axis {x x y y} {
                if {![Finite $v]} {
                    return -code error "vurdex::zoom: \"$v\" is not a number"
                }
                if {[string match *$axis* [dict get $plots($P) -log]]} {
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
            SetZoom $P $zoom
        }
        default {
            return -code error "wrong # args: should be \"$usage\""
        }
    }
    Redraw $w
    return [zoom $w]
}

# Shows every plot of a figure with the ranges from its data again.
proc vurdex::ResetZoom {w} {
    foreach P [Cells $w] {SetZoom $P {}}
    Redraw $w
}

proc vurdex::colormap {w name} {
    variable plots
    CheckWidget vurdex::colormap $w
    SetColourMap $w vurdex::colormap $name
    if {[IsPlot $w]} {
        dict set plots([Current $w]) -colormap $name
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
    set P [Current $w]
    set p $plots($P)
    lassign [zoom $w] x0 x1 y0 y1
    # Boxes from millimetres on the page to whole window pixels around them.
    lassign [dict get $p mm] - - - - - pw ph
    lassign [PageSize $w] width height
    set pixels {{pw ph width height bx0 by0 bx1 by1} {
        list [expr {int(floor($bx0 / $pw * ($width - 1)))}] \
            [expr {int(floor((1 - $by1 / $ph) * ($height - 1)))}] \
            [expr {int(ceil($bx1 / $pw * ($width - 1)))}] \
            [expr {int(ceil((1 - $by0 / $ph) * ($height - 1)))}]
    }}
    set boxes {}
    foreach box [dict get $p boxes] {
        lappend boxes [list [lindex $box 0] {*}[apply $pixels $pw $ph $width $height {*}[lrange $box 1 4]]]
    }
    set legendbox {}
    if {[llength [dict get $p legendbox]] == 4} {
        set legendbox [apply $pixels $pw $ph $width $height {*}[dict get $p legendbox]]
    }
    dict create xrange [list $x0 $x1] yrange [list $y0 $y1] \
        viewport [dict get $p viewport] legend [dict get $p legend] legendbox $legendbox \
        series [dict get $p series] style [dict get $p -style] log [dict get $p -log] \
        origin [dict get $p origin] ticks [dict get $p ticks] boxes $boxes \
        labels [ContourLabels $P] cell [dict get $p cell]
}
