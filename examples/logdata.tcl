# Log axes chosen from the data: the layer takes the logarithms itself and
# rounds the ranges out to whole decades. Values at or below zero, and NaN,
# leave gaps. The screen style is the widget's own look.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "vurdex::plot: log axes from the data"]

# A power spectrum over seven decades: a low-pass response, a narrow
# resonance at 5 kHz and a floor, measured with some scatter.
set f {}
set psd {}
set fit {}
for {set i 0} {$i <= 400} {incr i} {
    set hz [expr {10 ** (-2 + 7.0 * $i / 400)}]
    lappend f $hz
    set model [expr {1e-2 + 1e2 / (1 + ($hz / 10.0) ** 2) + 5.0 / (1 + (($hz - 5e3) / 200) ** 2)}]
    lappend fit $model
    lappend psd [expr {$model * (1 + 0.4 * sin($i * 7.3) * cos($i * 1.9))}]
}
# The recorder dropped out for a while: NaN and zero leave a gap.
for {set i 250} {$i < 270} {incr i} {lset psd $i NaN}
lset psd 270 0

vurdex::plot $p -log xy -title "Power spectral density" -xlabel "f (Hz)" \
    -ylabel "S (V#u2#d/Hz)" -grid 1
vurdex::series $p measured -x $f -y $psd -label "measured"
vurdex::series $p model -x $f -y $fit -line dashed -width 3 -label "model"

example::finish $p logdata
