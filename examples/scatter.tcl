# A million symbols: detector hits of two kinds, energy against position,
# a scatter plot through the layer. The points are made with matrix
# arithmetic (no Tcl loop over them), and the layer draws the matrices as
# they are. Each symbol is drawn as a stamp: its strokes worked out once,
# placed at every point, the repeats on one pixel drawn once; a zoom
# redraws them from the recorded page, and the files take them as glyphs.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "A million symbols" 720 480]

# n pseudo-random numbers in 0..1 from their positions: the fractional
# part of sin(k i) times a large number, the same every run.
proc uniform {name n k} {
    matrix -persist $name d $n
    $name ramp 0 $k
    $name apply sin
    $name *= 43758.5453
    matrix -persist ${name}_whole d $n
    ${name}_whole += $name
    ${name}_whole apply floor
    $name -= ${name}_whole
    ${name}_whole delete
}

# Normal numbers (Box and Muller) of the given mean and width, as floats.
proc normal {name n k mean sigma} {
    uniform ::u1 $n $k
    uniform ::u2 $n [expr {$k * 1.618}]
    ::u1 += 1e-12
    ::u1 apply log
    ::u1 *= -2
    ::u1 apply sqrt
    ::u2 *= [expr {2 * acos(-1)}]
    ::u2 apply cos
    ::u1 *= ::u2
    ::u1 *= $sigma
    ::u1 += $mean
    matrix -persist $name f $n
    $name += ::u1
    ::u1 delete
    ::u2 delete
}

# 600 000 electrons: a peak at 511 keV about the middle of the strip.
set ne 600000
normal ::xe $ne 12.9898 0.0 7.0
normal ::ee $ne 78.233 511.0 14.0
# 400 000 muons: spread along the strip, their energy rising to the ends.
set nm 400000
uniform ::xm $nm 39.3468
::xm *= 60.0
::xm -= 30.0
normal ::em $nm 93.989 0.0 12.0
matrix -persist ::ramp f $nm
::ramp += ::xm
::ramp apply abs
::ramp *= 5.0
::em += ::ramp
::em += 240.0
::ramp delete

vurdex::plot $p -style paper -title "10#u6#d hits: e#u-#d and #gm#u-#d" \
    -xlabel "position x (mm)" -ylabel "deposited energy E (keV)" \
    -xrange {-30 30} -yrange {200 650}
vurdex::series $p muons -x ::xm -y ::em -line none -symbol plus -label "#gm#u-#d, 4×10#u5#d"
vurdex::series $p electrons -x ::xe -y ::ee -line none -symbol filled-circle \
    -label "e#u-#d, 6×10#u5#d"

# The peak, as the widget replays it through a zoom, and back.
if {[info commands ::tk] ne ""} {
    vurdex::zoom $p -10 10 450 580
    update
    vurdex::zoom $p reset
    update
}
example::finish $p scatter -size 89x60mm
