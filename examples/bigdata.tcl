# A million points: a noisy chirp drawn in the widget, then zoomed into.
#
# The points are made with lappend and expr, so the lists hold numbers and
# `matrix ... = $list` reads them as they are. The widget draws each one-pixel
# line as the few points per pixel column that show, and redraws the zoomed
# view from its recorded page; ten million points take the same script with
# a larger n.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "A million points"]

set n 1000000
set xs {}
set ys {}
set seed 12345
for {set i 0} {$i < $n} {incr i} {
    set t [expr {20.0 * $i / ($n - 1)}]
    # A small linear congruential generator: the same noise every run.
    set seed [expr {(1103515245 * $seed + 12345) % 2147483648}]
    lappend xs $t
    lappend ys [expr {sin(0.25 * $t * $t) + 0.3 * ($seed / 2147483648.0 - 0.5)}]
}
matrix x f $n = $xs
matrix y f $n = $ys
unset xs ys

$p cmd vxcol0 1
$p cmd vxenv 0 20 -1.5 1.5 0 0
$p cmd vxcol0 15
$p cmd vxlab t signal "A chirp in noise, 10#u6#d points"
$p cmd vxcol0 3
$p cmd vxline $n x y
update

# The last few seconds of the chirp, where it is fastest, and back: the
# widget replays its recorded page through the zoom each time.
$p view select 0.7 0.25 1.0 0.75
update
$p view reset
update

# What the window shows, as a picture beside the copies (with ImageMagick's
# import): the screen's own drawing of the million points.
if {[auto_execok import] ne ""} {
    set dir [expr {[info exists env(VX_EXAMPLES_OUT)] ? $env(VX_EXAMPLES_OUT) : [pwd]}]
    file mkdir $dir
    exec import -window [winfo id $p] png:[file join $dir bigdata-screen.png]
}
example::finish $p bigdata
