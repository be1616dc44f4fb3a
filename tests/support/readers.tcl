# What the Tcl-level test files of the widget and of batch streams share:
# numbers rounded for comparison, Ghostscript's reading of a PostScript
# file.

# Numbers of a list (or of a list of lists) rounded to a few decimals, for
# results that pass through single-precision arithmetic.
proc approx {values {digits 3}} {
    set out {}
    foreach v $values {
        if {[llength $v] > 1} {
            lappend out [approx $v $digits]
        } else {
            # -0.000 is 0.000
            lappend out [format %.${digits}f [expr {abs($v) < 0.5 * 10.0**-$digits ? 0 : $v}]]
        }
    }
    return $out
}

# Ghostscript's reading of a PostScript file: the page count, the bounding
# box of its ink on the first page, or "error" and its complaint.
proc gs_reading {file} {
    if {[catch {exec gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox $file 2>@1} out]} {
        return [list error $out]
    }
    set boxes [regexp -all -inline -line {^%%BoundingBox:.*$} $out]
    return [list [llength $boxes] [lrange [lindex $boxes 0] 1 end]]
}
