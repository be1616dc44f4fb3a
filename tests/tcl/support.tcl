# What the plotting tests share: Ghostscript checks of PostScript files,
# whole files read back, and a stream started on a file device.

package require tcltest 2
namespace import ::tcltest::*

testConstraint ghostscript [expr {[auto_execok gs] ne ""}]

# Runs Ghostscript over the file; any complaint fails the test.
proc gs_check {file} {
    exec gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage $file
}

# The bounding box of what the file draws, in points ("0 0 0 0" when it
# draws nothing).
proc gs_bbox {file} {
    set out [exec gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox $file 2>@1]
    if {![regexp {%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+)} $out -> x0 y0 x1 y1]} {
        return -code error "no bounding box in: $out"
    }
    list $x0 $y0 $x1 $y1
}

proc read_file {file} {
    set f [open $file rb]
    set data [read $f]
    close $f
    return $data
}

proc write_file {file data} {
    set f [open $file wb]
    puts -nonewline $f $data
    close $f
}

# Runs a script in a fresh shell; returns its exit status and everything it
# wrote on standard output and standard error.
proc run_child {script} {
    set file [makeFile $script child.tcl]
    set status 0
    if {[catch {exec -ignorestderr -- [info nameofexecutable] $file 2>@1} out opts]} {
        set status [lindex [dict get $opts -errorcode] end]
    }
    removeFile child.tcl
    return [list $status $out]
}

# Starts a stream on a file device.
proc open_plot {device file} {
    vxcmd vxend
    vxcmd vxsfnam $file
    vxcmd vxsdev $device
    vxcmd vxinit
}

source [file join [file dirname [info script]] ../support/scratch.tcl]
