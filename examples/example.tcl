# What the Tcl examples share: a plotting window, and at the end either the
# plot kept on the screen or its copies in files.
#
# Each example draws into the plot that example::window makes, then calls
# example::finish. In wish with a display the widget sits in a viewer
# (scroll bars, drag a box with button 1 to zoom, button 3 for a menu)
# until the window is closed. With VX_EXAMPLES_BATCH=1 the example writes
# its plot as name.png, name.pdf and name.ps into $env(VX_EXAMPLES_OUT)
# (default: the current directory), prints one line per file and exits.
#
# In tclsh, without Tk or a display, the example always writes its files:
# the plot is then a batch stream (package Vurdexter::batch) on the null
# device that stands in for a widget of the window's size, and its saved
# files are those the widget saves. The examples that show the widget
# itself (example::viewer, the window's own pixels) need wish.
if {[info commands ::tk] eq ""} {
    package require Vurdexter::batch
} else {
    package require Vurdexter
}

namespace eval example {}

# True when the example writes its files and exits.
proc example::batch {} {
    global env
    if {[info commands ::tk] eq ""} {return 1}
    return [expr {[info exists env(VX_EXAMPLES_BATCH)] && $env(VX_EXAMPLES_BATCH)}]
}

proc example::window {title {width 720} {height 540}} {
    if {[info commands ::tk] eq ""} {
        return [vxstream .p -device null -pixels ${width}x$height]
    }
    wm title . $title
    if {[batch]} {
        vxframe .p -width $width -height $height
        pack .p -fill both -expand 1
        set w .p
    } else {
        set w [vurdex::viewer .v -width $width -height $height]
        pack .v -fill both -expand 1
    }
    update
    return $w
}

# A viewer (a plotting widget with scroll bars, vurdex::viewer) whose
# pointer coordinates show in a line below it; returns the widget.
proc example::viewer {title {width 720} {height 540}} {
    if {[info commands ::tk] eq ""} {
        return -code error "example::viewer: the viewer is a window: run the example in wish"
    }
    wm title . $title
    set p [vurdex::viewer .v -width $width -height $height]
    pack .v -fill both -expand 1
    label .where -textvariable ::where -anchor w
    pack .where -fill x
    vurdex::interact $p -coordinates ::where
    update
    return $p
}

# Fills the box x0..x1 by y0..y1 (world coordinates) on the widget w in the
# pen's colour: swatches and strips of colour.
proc example::fillbox {w x0 x1 y0 y1} {
    if {[info commands example_bx] eq ""} {
        matrix -persist example_bx f 4
        matrix -persist example_by f 4
    }
    example_bx 0 = $x0; example_bx 1 = $x1; example_bx 2 = $x1; example_bx 3 = $x0
    example_by 0 = $y0; example_by 1 = $y0; example_by 2 = $y1; example_by 3 = $y1
    $w cmd vxfill 4 example_bx example_by
}

# Writes the files in batch, or leaves the plot on the screen. Words after
# the name go to each save (-size 89x60mm).
proc example::finish {w name args} {
    global env
    if {![batch]} {
        puts "$name: drag a box to zoom, r to reset, button 3 to save; close the window to go on"
        return
    }
    set dir [expr {[info exists env(VX_EXAMPLES_OUT)] ? $env(VX_EXAMPLES_OUT) : [pwd]}]
    file mkdir $dir
    foreach device {png pdf psc} extension {png pdf ps} {
        set file [file join $dir $name.$extension]
        $w save as $device $file {*}$args
        $w save close
        puts $file
    }
    exit
}
