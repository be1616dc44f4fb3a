# What the Tcl and the Tk test suites share.

# A directory with a short path of its own, for tests whose expected messages
# name a file: the library's message buffer holds 160 characters, and the
# build tree may sit anywhere. Made with mktemp, once until it is deleted.
proc short_dir {} {
    global short_dir
    if {![info exists short_dir] || ![file isdirectory $short_dir]} {
        set short_dir [exec mktemp -d /tmp/vxtest-XXXXXX]
    }
    return $short_dir
}

# Pages of a PDF as pdfinfo counts them, or its complaint.
proc pdf_pages {file} {
    if {[catch {exec pdfinfo $file 2>@1} out]} {return [list error $out]}
    regexp -line {^Pages:\s+(\d+)} $out -> pages
    return $pages
}

# What the file's reader makes of a file of a device: "ok" when it reads it
# whole (Ghostscript; pdfinfo; an XML parser and rsvg-convert; ImageMagick;
# the metafile reader), else the reader's complaint.
proc reader_verdict {device file} {
    set code [catch {
        switch $device {
            ps - psc {
                set out [exec gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage $file 2>@1]
                if {$out ne ""} {error $out}
            }
            pdf {
                set pages [pdf_pages $file]
                if {![string is integer -strict $pages]} {error $pages}
            }
            svg {
                exec python3 -c {import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])} $file
                exec rsvg-convert -o $file.png $file
                file delete $file.png
            }
            png { exec convert -regard-warnings $file null: }
            vxmeta { exec [file join $::env(VX_TEST_BINARY_DIR) tools vxmread] check $file }
        }
    } out]
    expr {$code ? [list error $out] : "ok"}
}

# Whether the readers of every file device are there.
proc have_readers {} {
    foreach tool {gs pdfinfo rsvg-convert convert python3} {
        if {[auto_execok $tool] eq ""} {return 0}
    }
    return 1
}
