# What the Tcl examples share: a plotting window, and at the end a copy of
# the plot as PostScript and PNG files.
#
# Each example draws into the widget that example::window makes, then calls
# example::finish. The files go to $env(VX_EXAMPLES_OUT) (default: the
# current directory). With VX_EXAMPLES_BATCH=1 the example exits after
# writing them; otherwise the window stays until it is closed.
package require Vurdexter

namespace eval example {}

proc example::window {title {width 720} {height 540}} {
    wm title . $title
    vxframe .p -width $width -height $height
    pack .p -fill both -expand 1
    update
    return .p
}

# A viewer (a plotting widget with scroll bars, vurdex::viewer) whose
# pointer coordinates show in a line below it; returns the widget.
proc example::viewer {title {width 720} {height 540}} {
    wm title . $title
    set p [vurdex::viewer .v -width $width -height $height]
    pack .v -fill both -expand 1
    label .where -textvariable ::where -anchor w
    pack .where -fill x
    vurdex::interact $p -coordinates ::where
    update
    return $p
}

# Writes name.ps (colour PostScript) and name.png, then waits for the window
# to be closed unless running in batch.
proc example::finish {w name} {
    global env
    set dir [expr {[info exists env(VX_EXAMPLES_OUT)] ? $env(VX_EXAMPLES_OUT) : [pwd]}]
    file mkdir $dir
    set ps [file join $dir $name.ps]
    $w save as psc $ps
    $w save close
    set written [list $ps]
    if {[auto_execok gs] ne ""} {
        set png [file join $dir $name.png]
        # The PostScript page is landscape; the picture is turned upright.
        # (The blank before "<<" keeps exec from reading it as a redirection.)
        exec gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 \
            -sOutputFile=$png -c " <</Orientation 3>> setpagedevice" -f $ps
        lappend written $png
    }
    puts "$name: [join $written {, }]"
    if {[info exists env(VX_EXAMPLES_BATCH)] && $env(VX_EXAMPLES_BATCH)} {
        exit
    }
    puts "$name: close the window to go on"
}
