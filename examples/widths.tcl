# Pen widths: width n is n x 0.6 point on every device, width 0 the
# thinnest line (as width 1); the window draws the points at its scale, a
# pixel a point in this window of 720 pixels, never less than a pixel.
# Besides the files of every example this one writes widths-window.png, the
# window as it is on the screen (when ImageMagick's import is there).
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Pen widths"]

matrix x f 2
matrix y f 2
x 0 = 0.5
x 1 = 9.5
$p cmd vxcol0 1
$p cmd vxenv 0 10 0 9 0 -1
$p cmd vxcol0 15
$p cmd vxlab "" "" "vxwid 0 .. 24"
foreach width {0 1 2 3 4 6 8 12 24} row {8 7 6 5 4 3 2 1 0} colour {15 15 2 2 3 3 11 13 9} {
    y 0 = [expr {$row + 0.35}]
    y 1 = [expr {$row + 0.35}]
    $p cmd vxcol0 $colour
    $p cmd vxwid $width
    $p cmd vxline 2 x y
    $p cmd vxwid 0
    $p cmd vxcol0 15
    $p cmd vxptex 0.5 [expr {$row + 0.75}] 1 0 0 "width $width"
}

update
if {[auto_execok import] ne ""} {
    set dir [expr {[info exists env(VX_EXAMPLES_OUT)] ? $env(VX_EXAMPLES_OUT) : [pwd]}]
    file mkdir $dir
    exec import -window [winfo id $p] png:[file join $dir widths-window.png]
}
example::finish $p widths
