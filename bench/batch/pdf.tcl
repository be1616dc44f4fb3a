# Times, best of five, a million-point line written as a PDF of 89 x 60 mm:
# by a batch stream (vxstream) drawing into the file, by a null stream of
# the widget's pixels that then saves its page (save as pdf), and by a
# widget that draws it and then saves it. Prints one line a case, in
# milliseconds.
package require Vurdexter
package require Vurdexter::batch

set n 1000000
matrix -persist x f $n
matrix -persist y f $n
x ramp 0 [expr {1.0 / $n}]
for {set i 0} {$i < $n} {incr i} {y $i = [expr {sin($i * 0.0003) + 0.1 * sin($i * 0.05)}]}
set dir [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] vxbatchbench[pid]]
file mkdir $dir

proc draw {s} {
    $s cmd vxenv 0 1 -1.2 1.2 0 0
    $s cmd vxlab "t (s)" "U (mV)" "a million points"
    $s cmd vxline $::n x y
}

proc best {script} {
    set times {}
    for {set k 0} {$k < 5} {incr k} {
        lappend times [lindex [time {uplevel #0 $script}] 0]
    }
    expr {[tcl::mathfunc::min {*}$times] / 1000.0}
}

vxframe .p -width 445 -height 300
pack .p
update
set batch [best {
    vxstream s -device pdf -file $dir/batch.pdf -size 89x60mm
    draw s
    s close
}]
set copy [best {
    vxstream s -device null -pixels 445x300
    draw s
    s save as pdf $dir/copy.pdf -size 89x60mm
    s close
}]
set widget [best {
    .p cmd vxeop
    .p cmd vxadv 0
    draw .p
    update
    .p save as pdf $dir/widget.pdf -size 89x60mm
    .p save close
}]
set save [best {
    .p save as pdf $dir/widget.pdf -size 89x60mm
    .p save close
}]
puts [format "batch stream, drawn and written:   %8.1f ms" $batch]
puts [format "null stream, drawn and saved:      %8.1f ms" $copy]
puts [format "widget, drawn, shown and saved:    %8.1f ms" $widget]
puts [format "widget, save as pdf alone:         %8.1f ms" $save]
file delete -force $dir
exit
