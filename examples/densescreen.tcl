# A dense screen: where tk scaling (pixels per point) is above its 96-dpi
# value 4/3, the window draws its text, symbols, ticks and pens the ratio
# to 4/3 times larger, rounded to a whole number, so that a plot in a
# window of so many pixels stays as legible as at 96 dpi. This example
# takes the scaling of a 192-dpi screen (2.67) where the screen is less
# dense, and draws at twice the pixels; saved files are copies of the
# window as it is.
source [file join [file dirname [info script]] example.tcl]
if {[tk scaling] < 192 / 72.0} {tk scaling [expr {192 / 72.0}]}
set p [example::window "A dense screen"]
$p configure -background white

# An emission spectrum: two lines over a flat background, 200 points.
set n 200
matrix wl f $n
matrix counts f $n
for {set i 0} {$i < $n} {incr i} {
    set l [expr {400 + 400.0 * $i / ($n - 1)}]
    wl $i = $l
    counts $i = [expr {0.1 + exp(-((($l - 560) / 35.0)**2)) + 0.45 * exp(-((($l - 680) / 20.0)**2))}]
}

# Nine measured points with their spread.
set m 9
foreach name {ml mc lo hi} { matrix $name f $m }
for {set i 0} {$i < $m} {incr i} {
    set l [expr {440 + 45.0 * $i}]
    set c [expr {0.1 + exp(-((($l - 560) / 35.0)**2)) + 0.45 * exp(-((($l - 680) / 20.0)**2))
                 + 0.04 * sin(1.7 * $i)}]
    ml $i = $l
    mc $i = $c
    lo $i = [expr {$c - 0.06}]
    hi $i = [expr {$c + 0.06}]
}

$p cmd vxrgb 0 0 0
$p cmd vxenv 400 800 0 1.2 0 0
$p cmd vxlab "#gl (nm)" "I (10#u3#d s#u-1#d)" "Emission at [format %.2f [tk scaling]] pixels a point"
$p cmd vxrgb 0.1 0.3 0.8
$p cmd vxwid 3
$p cmd vxline $n wl counts
$p cmd vxwid 1
$p cmd vxrgb 0.8 0.2 0.1
$p cmd vxerry $m ml lo hi
$p cmd vxpoin $m ml mc 4

example::finish $p densescreen
