# Helpers shared by the Tk test files: widgets of a known size, screenshots
# read back as photo images, and a child wish for loading tests.
package require tcltest 2
namespace import ::tcltest::*
package require Vurdexter

testConstraint import [expr {[auto_execok import] ne ""}]
testConstraint ghostscript [expr {[auto_execok gs] ne ""}]
# The display depth the colour checks assume.
testConstraint truecolor [expr {[winfo depth .] >= 24}]

# A plotting widget of the given size, packed and drawn. Extra words are
# options of vxframe.
proc plot_widget {path width height args} {
    vxframe $path -width $width -height $height {*}$args
    pack $path
    update
    return $path
}

# The window's size in pixels.
proc page_pixels {w} {
    list [winfo width $w] [winfo height $w]
}

# Destroys the windows a test made.
proc cleanup_widgets {} {
    foreach w [winfo children .] {destroy $w}
    update
}

# A world window that is the device range itself: world (x, y) is device
# (x, y), so lines land on known pixels.
proc device_window {w} {
    $w cmd vxvpor 0 1 0 1
    $w cmd vxwind 0 32767 0 24575
}

# The window's picture as a photo image. A copy is kept beside the tests
# (shots/NAME.png) to be looked at.
proc shot {w {name shot}} {
    update
    set dir [file join [temporaryDirectory] shots]
    file mkdir $dir
    set file [file join $dir $name.png]
    exec import -window [winfo id $w] png:$file
    return [image create photo -file $file]
}

# The colour of a pixel as {r g b}.
proc pixel {img x y} {
    return [$img get $x $y]
}

# Pixels of a row or column that are not the background colour.
proc painted_rows {img x bg} {
    set rows {}
    for {set y 0} {$y < [image height $img]} {incr y} {
        if {[$img get $x $y] ne $bg} {lappend rows $y}
    }
    return $rows
}
proc painted_columns {img y bg} {
    set cols {}
    for {set x 0} {$x < [image width $img]} {incr x} {
        if {[$img get $x $y] ne $bg} {lappend cols $x}
    }
    return $cols
}


# Runs a script in a fresh wish and returns what it wrote on standard output
# and standard error together. env holds extra environment settings; wish
# is the program to run, this one by default.
proc run_wish {script {env {}} {wish {}}} {
    if {$wish eq ""} {set wish [info nameofexecutable]}
    set file [makeFile $script child.tcl]
    set saved [array get ::env]
    array set ::env $env
    set code [catch {exec $wish $file 2>@1} out]
    # Key by key: unsetting the whole array would cut it off the
    # process environment.
    foreach name [array names ::env] {
        if {![dict exists $saved $name]} {unset ::env($name)}
    }
    array set ::env $saved
    removeFile child.tcl
    return $out
}

# A copy of this wish in a directory of its own. Tcl looks for a package's
# init script beside the program's directory too; from the copy, no package
# directory of a build next to the program can stand in.
proc isolated_wish {} {
    set bin [file join [temporaryDirectory] isolated bin]
    set copy [file join $bin [file tail [info nameofexecutable]]]
    if {![file exists $copy]} {
        file mkdir $bin
        file copy [info nameofexecutable] $copy
    }
    return $copy
}

# A file name that begins with ~, as a child whose home is home reaches it.
# Tcl 9 expands no ~ in file names: there the name is expanded first, as
# a script would with file tildeexpand.
proc home_name {home name} {
    if {[package vsatisfies [package provide Tcl] 9-]} {
        set saved $::env(HOME)
        set ::env(HOME) $home
        set name [file tildeexpand $name]
        set ::env(HOME) $saved
    }
    return $name
}

# Tcl 9's zip file system, which only Tcl's channels reach.
testConstraint zipfs [llength [info commands zipfs]]

# The head of a child script that loads the package with its symbols global
# and then the test hooks (vxtest_drvopt), which resolve against them.
proc hooks_preamble {} {
    return [string map [list @HOOKS@ [list $::env(VX_TEST_HOOKS)]] {
        set vxtest_lib [glob [file join [lindex $env(TCLLIBPATH) 0] vurdex* lib{,tcl9}vurdex\[0-9\]*[info sharedlibextension]]]
        load -global [lindex $vxtest_lib 0] Vurdexter
        load @HOOKS@ Vxtesthooks
    }]
}


# Width and height of a PNG file as Tk's photo image reads it.
proc png_size {file} {
    set img [image create photo -file $file]
    set size [list [image width $img] [image height $img]]
    image delete $img
    return $size
}

source [file join [file dirname [info script]] ../support/scratch.tcl]
source [file join [file dirname [info script]] ../support/readers.tcl]
