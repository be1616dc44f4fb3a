# Outline fonts: the same spectrum labelled in the stroke fonts and in three
# font families (vxsfontfam), with Greek letters, sub- and superscripts.
# Saved as PDF, the families' faces are embedded and the text is searchable;
# "Latin Modern Roman" matches a LaTeX document (fonts-lmodern), and the
# serif family after it gives the Greek letters Latin Modern lacks.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Outline fonts: stroke, sans, serif, Latin Modern"]

# A Raman spectrum: two Lorentzian bands on a sloping ground, with noise.
set n 400
matrix -persist shift f $n
matrix -persist counts f $n
expr {srand(7)}
for {set i 0} {$i < $n} {incr i} {
    set x [expr {400.0 + 1400.0 * $i / ($n - 1)}]
    set y [expr {0.6 + 0.0004 * $x + 4.0 / (1 + (($x - 1001) / 9.0) ** 2)
                 + 2.2 / (1 + (($x - 1581) / 14.0) ** 2) + 0.08 * (rand() - 0.5)}]
    shift $i = $x
    counts $i = $y
}

$p cmd vxscmap0 4 #ffffff #000000 #0b5394 #c0392b
$p cmd vxssub 2 2
foreach family {stroke sans serif "Latin Modern Roman,serif"} {
    $p cmd vxsfontfam $family
    $p cmd vxcol0 1
    # Ticks every 400 cm^-1: five stroke labels fit a panel's width.
    $p cmd vxadv 0
    $p cmd vxvsta
    $p cmd vxwind 400 1800 0 5
    $p cmd vxbox bcnst 400 4 bcnstv 1 2
    $p cmd vxlab "Raman shift #gD#gn (cm#u-1#d)" "Intensity (10#u3#d counts)" $family
    $p cmd vxcol0 2
    $p cmd vxline $n shift counts
    $p cmd vxcol0 3
    # The bands' names beside their peaks, clear of the line.
    $p cmd vxptex 1025 4.0 1 0 0 "#gn#d1#u ring"
    $p cmd vxptex 1610 3.1 1 0 0 "#gn#d8a#u"
    $p cmd vxcol0 1
    $p cmd vxptex 1760 0.35 1 0 1 "#gl#dexc#u = 532 nm, 20 \u00b0C"
}

example::finish $p outline
