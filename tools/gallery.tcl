# The gallery: every example's picture next to its script (Tcl, or Python
# for the Python package), in docs/gallery.md, the pictures in
# docs/gallery/.
#
#   tclsh tools/gallery.tcl          run the examples, write the pictures and the page
#   tclsh tools/gallery.tcl -check   check the page against the scripts and
#                                    that every picture is there (nothing is run)
#   tclsh tools/gallery.tcl -list    the examples in the gallery's order
#   tclsh tools/gallery.tcl -widget  the examples that need the widget itself
#
# The examples run with the build's package (build/lib): in the tclsh on
# PATH, which writes their files without a display, and the examples that
# show the widget itself in batch (VX_EXAMPLES_BATCH=1) in the wish on PATH,
# under a private Xvfb when there is no display; the Python ones in
# Debian's python3 with the build's Python package (build/python), which
# writes them without a display. An example's title is the title it gives
# its window; its caption is the comment it starts with.

set root [file normalize [file join [file dirname [info script]] ..]]

# The sections of the page and the examples in each, in order. Every
# example of examples/ is in one of them.
set sections {
    "Graphs" {errorbars logplot subpages symbols text unicode outline widths}
    "Fills and colours" {fills colourmaps namedmaps}
    "Contours and shades" {contour shades colorbar anomaly cells}
    "3-D" {mesh plot3d surf3d elevation}
    "Histograms and maps" {histogram worldmap polarmap}
    "The plotting layer" {plot logdata plotzoom logger stocks categories density topography stations csvdata batch electrodes}
    "The widget and its files" {zoom bigdata scatter options fileformats figure errors densescreen threads}
    "From Python" {spectrum field}
}

# The script of an example: name.tcl, or name.py for Python.
proc example_file {name} {
    global root
    set tcl [file join $root examples $name.tcl]
    set py [file join $root examples $name.py]
    if {![file exists $tcl] && [file exists $py]} {return $py}
    return $tcl
}

# The examples that show the widget itself: its viewer and zoom, the
# pixels of its window, the screen's density, its anti-aliased drawing.
# They run in wish; every other example runs in tclsh as well, where its
# plot is a batch stream that stands in for the widget.
set widget_examples {zoom plotzoom bigdata widths densescreen fileformats}

# The examples and the page are UTF-8, whatever the locale.
proc read_file {path} {
    set f [open $path]
    fconfigure $f -encoding utf-8
    set text [read $f]
    close $f
    return $text
}

proc write_file {path text} {
    set f [open $path w]
    fconfigure $f -encoding utf-8
    puts -nonewline $f $text
    close $f
}

# The title, the caption and the script without its opening comment.
proc example_parts {path} {
    set lines [split [string trimright [read_file $path] \n] \n]
    set caption {}
    set i 0
    while {$i < [llength $lines] && [string match "#*" [lindex $lines $i]]} {
        set line [string trim [string range [lindex $lines $i] 1 end]]
        if {$line ne ""} {lappend caption $line}
        incr i
    }
    set script [join [lrange $lines $i end] \n]
    if {![regexp {(?:example::window|example::viewer|wm title \.) "([^"]*)"} $script -> title] &&
        ![regexp {example\.show\("[^"]*", "([^"]*)"} $script -> title]} {
        set title [file rootname [file tail $path]]
    }
    return [list $title [join $caption " "] $script]
}

proc page {} {
    global root sections widget_examples
    set out "# Gallery\n\n"
    append out "One picture for each example in `examples/`, next to its script. Run one\n"
    append out "with the package from the build to see it in a window, where a box\n"
    append out "dragged with button 1 zooms and button 3 opens a menu:\n\n"
    append out "    TCLLIBPATH=\$PWD/build/lib wish examples/errorbars.tcl\n\n"
    append out "`sh tools/run-examples.sh` runs them all; each script begins by sourcing\n"
    append out "`examples/example.tcl`, which makes the window and, in batch, writes the\n"
    append out "PNG, PDF and PostScript files. In `tclsh`, without a display, every\n"
    append out "example but those that show the widget itself writes its files too: its\n"
    append out "plot is then a batch stream that stands in for the widget\n"
    append out "(\[batch.md\](batch.md)), and the files are those the widget saves. The\n"
    append out "examples marked *needs wish* show the widget itself and run in wish\n"
    append out "only. The pictures here are the PNG files, made by `tclsh\n"
    append out "tools/gallery.tcl` from the scripts as they stand; the commands are\n"
    append out "described in \[commands.md\](commands.md).\n"
    foreach {section names} $sections {
        append out "\n## $section\n"
        foreach name $names {
            set file [example_file $name]
            set language [expr {[file extension $file] eq ".py" ? "python" : "tcl"}]
            lassign [example_parts $file] title caption script
            append out "\n### $title\n\n"
            append out "<table><tr>\n"
            append out "<td width=\"50%\" valign=\"top\"><img src=\"gallery/$name.png\" alt=\"$title\"></td>\n"
            append out "<td valign=\"top\">\n\n"
            set needs [expr {$name in $widget_examples ? " *Needs wish.*" : ""}]
            append out "$caption (`examples/[file tail $file]`)$needs\n\n"
            append out "```$language\n$script\n```\n\n"
            append out "</td></tr></table>\n"
        }
    }
    return $out
}

# The faults of the gallery: examples left out or missing, pictures
# missing, a page that differs from the scripts.
proc check {} {
    global root sections widget_examples
    set faults {}
    set listed {}
    foreach {section names} $sections {
        foreach name $names {
            lappend listed $name
            if {![file exists [example_file $name]]} {
                lappend faults "examples/$name.tcl is in the gallery but does not exist"
            } elseif {![file exists [file join $root docs gallery $name.png]]} {
                lappend faults "docs/gallery/$name.png is missing"
            }
        }
    }
    foreach name $widget_examples {
        if {$name ni $listed} {
            lappend faults "examples/$name.tcl needs the widget but is not in the gallery"
        }
    }
    foreach path [lsort [glob -directory [file join $root examples] *.tcl *.py]] {
        set name [file rootname [file tail $path]]
        if {$name ne "example" && $name ni $listed} {
            lappend faults "examples/[file tail $path] is not in the gallery"
        }
    }
    if {$faults eq ""} {
        set md [file join $root docs gallery.md]
        if {![file exists $md] || [read_file $md] ne [page]} {
            lappend faults "docs/gallery.md differs from the examples: run tclsh tools/gallery.tcl"
        }
    }
    return $faults
}

proc run_examples {} {
    global root sections env widget_examples
    set out [file join $root build gallery]
    file mkdir $out [file join $root docs gallery]
    set env(VX_EXAMPLES_BATCH) 1
    set env(VX_EXAMPLES_OUT) $out
    set lib [file join $root build lib]
    set env(TCLLIBPATH) [expr {[info exists env(TCLLIBPATH)] ? "$lib $env(TCLLIBPATH)" : $lib}]
    set python [file join $root build python]
    set env(PYTHONPATH) [expr {[info exists env(PYTHONPATH)] ? "$python:$env(PYTHONPATH)" : $python}]
    set wish [list wish]
    if {![info exists env(DISPLAY)] || $env(DISPLAY) eq ""} {
        set wish [list sh [file join $root tools with-xvfb.sh] wish]
    }
    foreach {section names} $sections {
        foreach name $names {
            set command [expr {$name in $widget_examples ? $wish : "tclsh"}]
            file delete [file join $out $name.png]
            set file [example_file $name]
            if {[file extension $file] eq ".py"} {
                exec /usr/bin/python3 $file >@ stdout 2>@ stderr
            } else {
                exec {*}$command $file >@ stdout 2>@ stderr
            }
            set png [file join $out $name.png]
            if {![file exists $png]} {
                puts stderr "gallery: $name.tcl wrote no picture"
                exit 1
            }
            file copy -force $png [file join $root docs gallery $name.png]
            puts "docs/gallery/$name.png"
        }
    }
}

if {$argv eq "-list"} {
    foreach {section names} $sections {puts [join $names \n]}
    exit 0
}
if {$argv eq "-widget"} {
    puts [join $widget_examples \n]
    exit 0
}
if {$argv eq "-check"} {
    set faults [check]
    foreach fault $faults {puts stderr "gallery: $fault"}
    exit [expr {[llength $faults] > 0}]
}
if {$argv ne ""} {
    puts stderr "usage: tclsh tools/gallery.tcl ?-check|-list|-widget?"
    exit 2
}
run_examples
write_file [file join $root docs gallery.md] [page]
puts "docs/gallery.md"
