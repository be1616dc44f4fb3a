# Text with Greek letters, superscripts and subscripts, placed in and around
# a graph. #g starts a Greek letter, #u and #d go up and down a level.
source [file join [file dirname [info script]] example.tcl]
set p [example::window "Text, Greek and superscripts"]

$p cmd vxcol0 1
$p cmd vxenv 0 10 0 10 0 0
$p cmd vxcol0 15
$p cmd vxlab "time #gt (s)" "amplitude #gy#u2#d" "Wave functions"

$p cmd vxcol0 2
$p cmd vxptex 1 8.5 1 0 0 "E = mc#u2#d"
$p cmd vxcol0 3
$p cmd vxptex 1 7 1 0 0 "#ga#d1#u + #gb#d2#u = #gg"
$p cmd vxcol0 11
$p cmd vxptex 1 5.5 1 0 0 "e#ui#gp#d + 1 = 0"
$p cmd vxcol0 13
$p cmd vxptex 1 4 1 0 0 "#gS#dn=1#u 1/n#u2#d = #gp#u2#d/6"
$p cmd vxcol0 14
# Rotated text: the direction (dx, dy) is up the page.
$p cmd vxptex 8 2 0 1 0 "rotated #gl = 500 nm"
$p cmd vxcol0 7
$p cmd vxmtex t 1.5 0.0 0.0 "left of the top"
$p cmd vxmtex t 1.5 1.0 1.0 "right of the top"

example::finish $p text
