# A line plot with logarithmic axes and error bars: the response of a
# low-pass filter, measured points with their spread, and the model.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Log axes and error bars"]

# The model, 100 points from 1 Hz to 100 kHz, as logarithms for the axes.
set n 100
matrix f f $n
matrix gain f $n
for {set i 0} {$i < $n} {incr i} {
    set hz [expr {10 ** (5.0 * $i / ($n - 1))}]
    f $i = [expr {log10($hz)}]
    gain $i = [expr {log10(1.0 / sqrt(1 + ($hz / 1000.0) ** 2))}]
}

# Eight measurements with a 20 % spread.
set m 8
matrix mf f $m
matrix mg f $m
matrix lo f $m
matrix hi f $m
for {set i 0} {$i < $m} {incr i} {
    set hz [expr {10 ** (0.3 + 0.6 * $i)}]
    set g [expr {1.0 / sqrt(1 + ($hz / 1000.0) ** 2) * (1 + 0.08 * sin($i * 2.3))}]
    mf $i = [expr {log10($hz)}]
    mg $i = [expr {log10($g)}]
    lo $i = [expr {log10($g * 0.8)}]
    hi $i = [expr {log10($g * 1.2)}]
}

$p cmd vxcol0 1
# Axis code 30: both axes logarithmic.
$p cmd vxenv 0 5 -2.5 0.5 0 30
$p cmd vxcol0 2
$p cmd vxlab "frequency (Hz)" "gain" "Low-pass filter, f#dc#u = 1 kHz"
$p cmd vxcol0 3
$p cmd vxline $n f gain
$p cmd vxcol0 9
$p cmd vxerry $m mf lo hi
$p cmd vxpoin $m mf mg 17

example::finish $p logplot
