# vurdex.tcl -- the init script of the Vurdexter package.
#
# Loading the package sources this file; its directory becomes $vxlibrary,
# where the library also finds its font files.
#
# The file adds an optional helper for looking at plots with the mouse. The
# widget itself is not changed by loading it: nothing below runs until a
# script asks for it.
#
#   vurdex::interact pathName ?-xscrollbar sb? ?-yscrollbar sb? ?-coordinates var?
#       Adds to the vxframe pathName:
#         Button-1 drag     draw a box, zoom into it on release
#         Button-2 drag     pan
#         Button-3          menu: Zoom out, Reset view, Save as PostScript...
#         r, Home           reset the view (whole plot)
#         minus             zoom out
#         arrow keys        pan a little; Prior and Next pan a page up or down
#         Control-s         save as PostScript (asks for a file name)
#         Escape            cancel a box being drawn
#       With -xscrollbar / -yscrollbar the given scroll bars follow the view
#       and pan it. With -coordinates the named global variable holds the
#       world coordinates under the pointer (or "" outside any graph).
#
#   vurdex::viewer pathName ?vxframe options?
#       Makes a frame pathName holding a vxframe and two scroll bars, all
#       set up with vurdex::interact; returns the path of the vxframe.
#
#   vurdex::zoombox pathName x0 y0 x1 y1
#       Zooms into the box with the given pixel corners.
#   vurdex::zoomout pathName ?factor?
#       Shows factor (default 2) times as much around the centre of the view.
#   vurdex::reset pathName
#       Shows the whole plot again.
#       On a widget that holds a vurdex::plot (vxplot.tcl) these, panning,
#       the keys and the scroll bars change the plot's data ranges and draw
#       it again with fresh axes; on others they zoom and pan the page.
#   vurdex::saveps pathName ?file? ?device?
#       Writes the plot as it is shown to a PostScript file (device psc,
#       colour, or ps, monochrome). Without a file name, asks for one.
#       Returns the file name, or "" when the user cancels.

namespace eval vurdex {
    namespace export interact viewer zoombox zoomout reset saveps

    # Per widget: the corner where a drag began, the kind of drag, the
    # coordinates variable.
    variable state

    # Boxes smaller than this many pixels are taken for clicks.
    variable minbox 4
}

# ---- Pixels and relative device coordinates ----

# Relative device coordinates (0..1, y up) of a pixel of the widget.
proc vurdex::RelativeX {w x} {
    set width [expr {max([winfo width $w] - 1, 1)}]
    return [expr {double($x) / $width}]
}
proc vurdex::RelativeY {w y} {
    set height [expr {max([winfo height $w] - 1, 1)}]
    return [expr {1.0 - double($y) / $height}]
}

# ---- Views ----

proc vurdex::zoombox {w x0 y0 x1 y1} {
    if {[IsPlot $w]} {return [PlotZoomBox $w $x0 $y0 $x1 $y1]}
    $w view zoom [RelativeX $w $x0] [RelativeY $w $y0] [RelativeX $w $x1] [RelativeY $w $y1]
}

proc vurdex::zoomout {w {factor 2}} {
    if {[IsPlot $w]} {return [PlotZoomOut $w $factor]}
    lassign [$w view] xmin ymin xmax ymax
    set cx [expr {($xmin + $xmax) / 2.0}]
    set cy [expr {($ymin + $ymax) / 2.0}]
    set hw [expr {min(($xmax - $xmin) * $factor, 1.0) / 2.0}]
    set hh [expr {min(($ymax - $ymin) * $factor, 1.0) / 2.0}]
    # Keep the box inside the plot, sliding it back from an edge.
    set cx [expr {min(max($cx, $hw), 1.0 - $hw)}]
    set cy [expr {min(max($cy, $hh), 1.0 - $hh)}]
    $w view select [expr {$cx - $hw}] [expr {$cy - $hh}] [expr {$cx + $hw}] [expr {$cy + $hh}]
}

proc vurdex::reset {w} {
    if {[IsPlot $w]} {
        ResetZoom $w
        return
    }
    $w view reset
}

# Scroll-bar commands and the keys that pan: xview and yview of the page,
# or of a plot's data ranges.
proc vurdex::Scroll {w axis args} {
    if {[IsPlot $w]} {return [PlotScroll $w $axis {*}$args]}
    $w ${axis}view {*}$args
}

# The widget's scroll command: a plot's scroll bars show its data ranges,
# not the page.
proc vurdex::ScrollSet {w axis sb first last} {
    if {![winfo exists $sb]} return
    if {[IsPlot $w]} {
        $sb set {*}[lrange [ScrollFractions $w $axis] 0 1]
    } else {
        $sb set $first $last
    }
}

proc vurdex::saveps {w {file {}} {device psc}} {
    if {$file eq ""} {
        set file [tk_getSaveFile -parent $w -title "Save as PostScript" \
            -defaultextension .ps -filetypes {{PostScript {.ps .eps}} {{All files} *}}]
        if {$file eq ""} {return ""}
    }
    $w save as $device $file
    $w save close
    return $file
}

# ---- Mouse and keys ----

proc vurdex::Press {w x y} {
    variable state
    focus $w
    set state($w,drag) box
    set state($w,x0) $x
    set state($w,y0) $y
    $w draw init
}

proc vurdex::Drag {w x y} {
    variable state
    if {[info exists state($w,drag)] && $state($w,drag) eq "box"} {
        $w draw rect $state($w,x0) $state($w,y0) $x $y
    }
}

proc vurdex::Release {w x y} {
    variable state
    variable minbox
    if {![info exists state($w,drag)] || $state($w,drag) ne "box"} return
    unset state($w,drag)
    $w draw end
    if {abs($x - $state($w,x0)) >= $minbox && abs($y - $state($w,y0)) >= $minbox} {
        zoombox $w $state($w,x0) $state($w,y0) $x $y
    }
}

proc vurdex::Cancel {w} {
    variable state
    if {[info exists state($w,drag)]} {
        unset state($w,drag)
        $w draw end
    }
}

proc vurdex::PanStart {w x y} {
    variable state
    set state($w,drag) pan
    set state($w,x0) $x
    set state($w,y0) $y
}

# Moves the view with the pointer: the plot follows the drag.
proc vurdex::PanDrag {w x y} {
    variable state
    if {![info exists state($w,drag)] || $state($w,drag) ne "pan"} return
    if {[IsPlot $w]} {
        PlotPanPixels $w $state($w,x0) $state($w,y0) $x $y
        set state($w,x0) $x
        set state($w,y0) $y
        return
    }
    lassign [$w view] xmin ymin xmax ymax
    set dx [expr {($x - $state($w,x0)) / double(max([winfo width $w], 1))}]
    set dy [expr {($y - $state($w,y0)) / double(max([winfo height $w], 1))}]
    $w xview moveto [expr {$xmin - $dx * ($xmax - $xmin)}]
    $w yview moveto [expr {1.0 - $ymax - $dy * ($ymax - $ymin)}]
    set state($w,x0) $x
    set state($w,y0) $y
}

proc vurdex::PanEnd {w} {
    variable state
    if {[info exists state($w,drag)] && $state($w,drag) eq "pan"} {unset state($w,drag)}
}

proc vurdex::Menu {w X Y} {
    set m $w.vurdexmenu
    if {![winfo exists $m]} {
        menu $m -tearoff 0
        $m add command -label "Zoom out" -command [list vurdex::zoomout $w]
        $m add command -label "Reset view" -command [list vurdex::reset $w]
        $m add separator
        $m add command -label "Save as PostScript..." -command [list vurdex::saveps $w]
    }
    tk_popup $m $X $Y
}

proc vurdex::Track {w x y} {
    variable state
    if {![info exists state($w,coordinates)]} return
    if {[IsPlot $w]} {
        set value [PlotCoordinates $w $x $y]
    } else {
        set value [$w report wc $x $y]
        if {$value eq "Cannot locate"} {set value ""}
    }
    set ::$state($w,coordinates) $value
}

proc vurdex::Forget {w} {
    variable state
    array unset state $w,*
}

# The bindings of the helper, shared by every widget that uses it.
# Without Tk (the batch package in tclsh) there is nothing to bind.
if {[llength [info commands ::bind]]} {
    bind VurdexView <ButtonPress-1> {vurdex::Press %W %x %y}
    bind VurdexView <B1-Motion> {vurdex::Drag %W %x %y}
    bind VurdexView <ButtonRelease-1> {vurdex::Release %W %x %y}
    bind VurdexView <ButtonPress-2> {vurdex::PanStart %W %x %y}
    bind VurdexView <B2-Motion> {vurdex::PanDrag %W %x %y}
    bind VurdexView <ButtonRelease-2> {vurdex::PanEnd %W}
    bind VurdexView <ButtonPress-3> {vurdex::Menu %W %X %Y}
    bind VurdexView <Motion> {vurdex::Track %W %x %y}
    bind VurdexView <Escape> {vurdex::Cancel %W}
    bind VurdexView <Key-r> {vurdex::reset %W}
    bind VurdexView <Home> {vurdex::reset %W}
    bind VurdexView <minus> {vurdex::zoomout %W}
    bind VurdexView <Left> {vurdex::Scroll %W x scroll -1 units}
    bind VurdexView <Right> {vurdex::Scroll %W x scroll 1 units}
    bind VurdexView <Up> {vurdex::Scroll %W y scroll -1 units}
    bind VurdexView <Down> {vurdex::Scroll %W y scroll 1 units}
    bind VurdexView <Prior> {vurdex::Scroll %W y scroll -1 pages}
    bind VurdexView <Next> {vurdex::Scroll %W y scroll 1 pages}
    bind VurdexView <Control-s> {vurdex::saveps %W}
    bind VurdexView <Destroy> {vurdex::Forget %W}
}

proc vurdex::interact {w args} {
    variable state
    if {[winfo class $w] ne "Vxframe"} {
        return -code error "vurdex::interact: \"$w\" is not a vxframe"
    }
    foreach {option value} $args {
        switch -- $option {
            -xscrollbar - -yscrollbar {
                set axis [string index $option 1]
                set orient [expr {$axis eq "x" ? "horizontal" : "vertical"}]
                $value configure -orient $orient -command [list vurdex::Scroll $w $axis]
                $w configure -${axis}scrollcommand [list vurdex::ScrollSet $w $axis $value]
                set state($w,${axis}scrollbar) $value
                ScrollSet $w $axis $value {*}[$w ${axis}view]
            }
            -coordinates {
                set state($w,coordinates) $value
            }
            default {
                return -code error "vurdex::interact: unknown option \"$option\":\
                    must be -coordinates, -xscrollbar or -yscrollbar"
            }
        }
    }
    if {"VurdexView" ni [bindtags $w]} {
        bindtags $w [linsert [bindtags $w] 1 VurdexView]
    }
    return $w
}

proc vurdex::viewer {path args} {
    frame $path
    vxframe $path.plot {*}$args
    scrollbar $path.sx
    scrollbar $path.sy
    grid $path.plot $path.sy -sticky nsew
    grid $path.sx -sticky ew
    grid rowconfigure $path 0 -weight 1
    grid columnconfigure $path 0 -weight 1
    interact $path.plot -xscrollbar $path.sx -yscrollbar $path.sy
    return $path.plot
}

# The plotting layer over one widget: vurdex::plot, series, colorbar, zoom.
source -encoding utf-8 [file join [file dirname [info script]] vxplot.tcl]
