# A million cells: the vorticity of a two-dimensional flow on a 1000 x 1000
# grid, shaded in ten bands by vxshades with a colour bar. The field is made
# with matrix arithmetic (no Tcl loop over its points). The cells of each
# band reach the files merged into the outlines of the areas they cover,
# exactly where the cells lie: a PDF of this plot holds a few hundred paths,
# not a million, and is written in a tenth of a second.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "A million cells: vxshades on a 1000 x 1000 grid"]

# The grid: x and y in 0..1 (cm), point k of the matrix at row k / n and
# column k % n, computed in place.
set n 1000
proc coordinate {name n along_rows} {
    matrix -persist $name d $n $n
    $name ramp 0 1
    matrix -persist row d $n $n
    row += $name
    row /= $n
    row apply floor
    if {$along_rows} {
        $name *= 0
        $name += row
    } else {
        row *= -$n
        $name += row
    }
    $name /= [expr {$n - 1}]
    row delete
}
coordinate x $n 1
coordinate y $n 0

# Two counter-rotating vortices over a sheared wave:
# omega = 5 exp(-r1^2 / 0.01) - 5 exp(-r2^2 / 0.02) + 1.5 sin(6 pi x) cos(4 pi y).
proc vortex {name x0 y0 width strength} {
    matrix -persist $name d $::n $::n
    matrix -persist dy d $::n $::n
    $name += ::x
    $name -= $x0
    $name *= $name
    dy += ::y
    dy -= $y0
    dy *= dy
    $name += dy
    $name /= -$width
    $name apply exp
    $name *= $strength
    dy delete
}
vortex v1 0.35 0.55 0.01 5
vortex v2 0.68 0.40 0.02 -5
matrix -persist wave d $n $n
wave += x
wave *= [expr {6 * acos(-1)}]
wave apply sin
matrix -persist cy d $n $n
cy += y
cy *= [expr {4 * acos(-1)}]
cy apply cos
wave *= cy
wave *= 1.5
matrix -persist omega f $n $n
omega += v1
omega += v2
omega += wave
foreach m {v1 v2 wave cy x y} {$m delete}

# Ten bands of 1.2 s^-1 from -6 to 6 on the diverging map: zero between
# the two palest bands.
set levels {}
for {set k 0} {$k <= 10} {incr k} {lappend levels [expr {-6 + 1.2 * $k}]}
matrix -persist clevel f [llength $levels] = $levels

vurdex::plot $p -style paper -colormap bluered \
    -title "Vorticity of a 2-D flow, 10#u6#d cells" \
    -xlabel "x (cm)" -ylabel "y (cm)" -xrange {0 1} -yrange {0 1} \
    -draw [list $p cmd vxshades omega 0 1 0 1 clevel 1 0 0 1]
vurdex::colorbar $p -levels $levels -label "#gw (s#u-1#d)"

example::finish $p cells
