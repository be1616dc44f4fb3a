# What the batch test files share: the package without Tk, the readers of
# the files the devices write, and a small figure to draw.
source [file join [file dirname [info script]] ../tcl/support.tcl]
source [file join [file dirname [info script]] ../support/readers.tcl]
package require Vurdexter::batch

testConstraint pdfinfo [expr {[auto_execok pdfinfo] ne ""}]
testConstraint xmllint [expr {[auto_execok xmllint] ne ""}]
testConstraint rsvg [expr {[auto_execok rsvg-convert] ne ""}]
set vxmread [file join $::env(VX_TEST_BINARY_DIR) tools vxmread]
testConstraint vxmread [file executable $vxmread]

# Pages of a PDF and its page size in points, as pdfinfo gives them.
proc pdf_info {file} {
    set out [exec pdfinfo $file 2>@1]
    regexp -line {^Pages:\s+(\d+)} $out -> pages
    regexp -line {^Page size:\s+([\d.]+) x ([\d.]+)} $out -> w h
    list $pages [expr {round($w)}] [expr {round($h)}]
}

# Width and height of a PNG file from its header; an error unless the file
# begins as a PNG file does.
proc png_size {file} {
    set data [read_file $file]
    if {[string range $data 0 7] ne "\x89PNG\r\n\x1a\n" || [string range $data 12 15] ne "IHDR"} {
        return -code error "$file: not a PNG file"
    }
    binary scan [string range $data 16 23] II w h
    list $w $h
}

# A graph with a titled frame, a line in a named colour, symbols and a fill.
proc draw_figure {s} {
    matrix x f 40
    matrix y f 40
    for {set i 0} {$i < 40} {incr i} {
        x $i = [expr {$i / 39.0}]
        y $i = [expr {sin(6.0 * $i / 39)}]
    }
    matrix fx f 4 = {0.1 0.3 0.3 0.1}
    matrix fy f 4 = {-0.5 -0.5 0.5 0.5}
    $s cmd vxscol0 2 firebrick
    $s cmd vxenv 0 1 -1.2 1.2 0 0
    $s cmd vxlab "t (s)" "U (mV)" "#ga#u2#d fit"
    $s cmd vxcol0 9
    $s cmd vxfill 4 fx fy
    $s cmd vxcol0 2
    $s cmd vxline 40 x y
    $s cmd vxpoin 40 x y 9
    foreach m {x y fx fy} {$m delete}
}

# Cooling curves of two samples through the plotting layer: a legend, a
# named colour, labels with a degree sign and Greek.
proc layer_figure {s} {
    set t {}
    set a {}
    set b {}
    for {set i 0} {$i <= 40} {incr i} {
        set x [expr {15.0 * $i}]
        lappend t $x
        lappend a [expr {20 + 60 * exp(-$x / 180.0)}]
        lappend b [expr {20 + 60 * exp(-$x / 400.0)}]
    }
    vurdex::plot $s -title "Cooling" -xlabel "t (s)" -ylabel "T (\u00b0C)" -style paper
    vurdex::series $s a -x $t -y $a -symbol circle -line none -label "sample A, \u03c4 = 180 s"
    vurdex::series $s b -x $t -y $b -color firebrick -label "sample B, \u03c4 = 400 s"
}

# ---- Streams in the place of widgets ----
#
# Tests of the library through `.p cmd` and `.p save` run here on a null
# stream of the widget's pixels, which draws and saves as a widget of that
# size does (docs/batch.md), with no window.

set plot_streams {}

# A stream that stands in for a widget of the given size; extra words are
# options of vxstream (-background).
proc plot_widget {path width height args} {
    vxstream $path -device null -pixels ${width}x$height {*}$args
    lappend ::plot_streams $path
    return $path
}

# Closes the streams a test made.
proc cleanup_widgets {} {
    foreach s $::plot_streams {
        if {[llength [info commands $s]]} {catch {$s close}}
    }
    set ::plot_streams {}
}

# The page of a stream in pixels, as a widget's window is.
proc page_pixels {w} {
    $w size
}

# Runs a script in a fresh tclsh and returns what it wrote on standard
# output and standard error together.
proc run_tclsh {script} {
    set file [makeFile $script child.tcl]
    catch {exec [info nameofexecutable] $file 2>@1} out
    removeFile child.tcl
    return $out
}
