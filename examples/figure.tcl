# A figure for a paper, one journal column wide: the absorption spectrum of
# a dye, measured points with their model, saved as a figure of 89 x 60 mm.
# The window has the figure's shape (890 x 600 pixels), so the files have
# the layout the window shows; `save as pdf fig.pdf -size 89x60mm` writes a
# PDF page of exactly 89 x 60 mm, an SVG and an EPS of the same size, and a
# PNG of 1051 x 709 pixels at 300 dpi. `-tight 1` would crop each to its ink.
# The picture is the PNG at 200 dpi.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "A figure of 89 x 60 mm" 890 600]
$p configure -background white

# Two absorption bands of a dye in water, at 530 and 500 nm, as the model;
# the measurements every 10 nm scatter about it by a fixed noise.
proc absorbance {nm} {
    expr {0.92 * exp(-((($nm - 530.0) / 16) ** 2)) + 0.31 * exp(-((($nm - 500.0) / 20) ** 2))}
}
set n 301
matrix wl f $n
matrix model f $n
for {set i 0} {$i < $n} {incr i} {
    wl $i = [expr {420 + 0.6 * $i}]
    model $i = [absorbance [wl $i]]
}
set m 17
matrix mwl f $m
matrix meas f $m
for {set i 0} {$i < $m} {incr i} {
    mwl $i = [expr {430 + 10 * $i}]
    meas $i = [expr {[absorbance [mwl $i]] + 0.018 * sin(2.7 * $i)}]
}

$p cmd vxrgb 0 0 0
$p cmd vxenv 420 600 0 1.05 0 0
$p cmd vxlab "wavelength #gl (nm)" "absorbance A" \
    "rhodamine 6G, c = 2.5 \u00d7 10#u-6#d mol L#u-1#d"
$p cmd vxwid 2
$p cmd vxrgb 0 0.45 0.7
$p cmd vxline $n wl model
$p cmd vxwid 0
$p cmd vxrgb 0.84 0.37 0
$p cmd vxpoin $m mwl meas 9
$p cmd vxrgb 0 0 0
$p cmd vxptex 545 0.92 1 0 0 "#gl#dmax#u = 530 nm"

# The files of the figure, beside the example's own.
$p cmd vxsetopt dpi 300
if {[example::batch]} {
    set dir [expr {[info exists env(VX_EXAMPLES_OUT)] ? $env(VX_EXAMPLES_OUT) : [pwd]}]
    file mkdir $dir
    foreach device {pdf svg png psc} extension {pdf svg png eps} {
        $p save as $device [file join $dir figure-89x60mm.$extension] -size 89x60mm
        $p save close
    }
}
$p cmd vxsetopt dpi 200
example::finish $p figure -size 89x60mm
