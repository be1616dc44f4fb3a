# UTF-8 in labels and text: characters with a glyph in the fonts draw as
# that glyph, as the #g and #(n) escapes would; any other character draws
# as a box with a question mark (and the library warns once).
source [file join [file dirname [info script]] example.tcl]
set p [example::window "UTF-8 text"]

$p cmd vxcol0 1
$p cmd vxenv 0 10 0 10 0 -1
$p cmd vxcol0 15
$p cmd vxlab "" "" "UTF-8 text and its escape forms"
$p cmd vxschr 0 0.9
set rows {
    "T (\u00b0C)"              "T (#(4664)C)"
    "d (\u00b5m)"              "d (#gmm)"
    "\u00b13\u03c3"            "#(4601)3#gs"
    "1.5 \u00c5, 2\u00d710#u8#d" "1.5 #(230), 2#(229)10#u8#d"
    "\u0394E \u2248? \u2264 \u222b\u221e \u2192 \u2202\u03c6" "unknown \u2248 is a box"
    "\u03b1\u03b2\u03b3 \u039b\u03a3\u03a9" "#ga#gb#gg #gL#gS#gW"
    "#fr\u03b1 \u00b0 #fi\u03b1 #fs\u03b1" "Greek follows the font"
}
set y 9.2
foreach {utf8 escapes} $rows {
    $p cmd vxcol0 2
    $p cmd vxptex 0.5 $y 1 0 0 $utf8
    $p cmd vxcol0 7
    $p cmd vxptex 5.0 $y 1 0 0 [string map {# ##} $escapes]
    set y [expr {$y - 1.25}]
}

example::finish $p unicode
