# One figure as PDF, SVG and PNG files for papers, web pages and slides,
# drawn on screen with -antialias 1 as smooth as the PNG file is.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "PDF, SVG and PNG"]
$p configure -antialias 1 -background white

# A damped wave, 400 points.
set n 400
matrix t f $n
matrix a f $n
for {set i 0} {$i < $n} {incr i} {
    set x [expr {10.0 * $i / ($n - 1)}]
    t $i = $x
    a $i = [expr {exp(-$x / 5.0) * sin(2.5 * $x)}]
}

$p cmd vxcol0 1
$p cmd vxenv 0 10 -1.2 1.2 0 1
$p cmd vxcol0 9
$p cmd vxlab "time #gt (s)" "amplitude A#d0#u" "Damped wave e#u-#gt/5#d sin #gw#gt, #gw = 2.5 s#u-1"
# The envelope as a light band, a hatched region, then the wave on top.
matrix bx f 4
matrix by f 4
bx 0 = 0; bx 1 = 10; bx 2 = 10; bx 3 = 0
by 0 = -0.1; by 1 = -0.1; by 2 = 0.1; by 3 = 0.1
$p cmd vxcol0 7
$p cmd vxfill 4 bx by
matrix hx f 3
matrix hy f 3
hx 0 = 6; hx 1 = 9.5; hx 2 = 9.5
hy 0 = 0.6; hy 1 = 0.6; hy 2 = 1.1
$p cmd vxcol0 13
$p cmd vxpsty 3
$p cmd vxfill 3 hx hy
$p cmd vxpsty 0
$p cmd vxcol0 3
$p cmd vxwid 8
$p cmd vxline $n t a
$p cmd vxwid 3
$p cmd vxcol0 8
$p cmd vxptex 3.5 -0.8 1 0.3 0.5 "#gl = 2#gp/#gw"

# The three files, next to the copies every example writes in batch.
set dir [expr {[info exists env(VX_EXAMPLES_OUT)] ? $env(VX_EXAMPLES_OUT) : [pwd]}]
file mkdir $dir
foreach dev {pdf svg png} {
    set file [file join $dir fileformats-cairo.$dev]
    $p save as $dev $file
    $p save close
    puts $file
}

example::finish $p fileformats
