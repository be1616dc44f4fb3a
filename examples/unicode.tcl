# UTF-8 in labels and text: Greek, the letters of Latin-1 and Latin
# Extended-A in every font, superscript digits, fractions and the common
# signs draw as the fonts' glyphs, as the #g, #u and #(n) escapes would;
# any other character draws as a box with a question mark (and the library
# warns once).
source [file join [file dirname [info script]] example.tcl]
set p [example::window "UTF-8 text"]

$p cmd vxcol0 1
$p cmd vxenv 0 10 0 10 0 -1
$p cmd vxcol0 15
$p cmd vxlab "" "" "UTF-8 text and its escape forms"
$p cmd vxschr 0 0.75
set rows {
    "T (\u00b0C), d (\u00b5m)"      "T (#(4664)C), d (#gmm)"
    "\u00b13\u03c3, 2\u00d710\u2078"  "#(4601)3#gs, 2#(229)10#u8#d"
    "v (m s\u207b\u00b9), H\u2082O"     "v (m s#u-#d#u1#d), H#d2#uO"
    "\u2248 5 \u2030, \u00bd"             "#(234) 5 #(233), #u1#d/#d2#u"
    "\u0394E, 12 \u20ac \u2026"           "#gDE, 12 #(232) ..."
    "Bras\u00edlia, Reykjav\u00edk, \u0141\u00f3d\u017a" "letters of the font and accents"
    "#frSchr\u00f6dinger, Erd\u0151s, Dvo\u0159\u00e1k" "every font: #fr, roman"
    "#fiGau\u00df, \u00c5ngstr\u00f6m, \u00c6r\u00f8" "#fi, italic"
    "#fr\u03b1 \u00b0 #fi\u03b1 #fs\u03b1" "Greek follows the font"
    "\u2603 \u4e2d"                     "no glyph: a box"
}
set y 9.3
foreach {utf8 escapes} $rows {
    $p cmd vxcol0 2
    $p cmd vxptex 0.5 $y 1 0 0 $utf8
    $p cmd vxcol0 7
    $p cmd vxptex 5.3 $y 1 0 0 [string map {# ##} $escapes]
    set y [expr {$y - 0.95}]
}

example::finish $p unicode
