# Our side of bench/data/run.sh: each reader's median of five runs, or (with
# the mode memory) the peak memory of a 10-million-row read beyond the
# matrices it makes.
#   wish ours.tcl dir speed|memory
wm withdraw .
package require Vurdexter
lassign $argv dir mode

proc median {script {runs 5}} {
    set times {}
    for {set i 0} {$i < $runs} {incr i} {
        set t0 [clock microseconds]
        uplevel 1 $script
        lappend times [expr {([clock microseconds] - $t0) / 1000.0}]
    }
    lindex [lsort -real $times] [expr {$runs / 2}]
}

proc status {key} {
    set f [open /proc/self/status]
    set text [read $f]
    close $f
    regexp "$key:\\s+(\\d+) kB" $text -> kb
    return [expr {$kb / 1024.0}]
}

if {$mode eq "memory"} {
    # In a process of its own, so that the high-water mark is this read's.
    set base [status VmRSS]
    set t0 [clock microseconds]
    vurdex::load $dir/10m.csv -names {t y} -persist
    set ms [expr {([clock microseconds] - $t0) / 1000.0}]
    set used [expr {[status VmHWM] - $base}]
    set matrices [expr {2 * 10000000 * 8 / 1048576.0}]
    puts [format "csv 10M rows x 2 columns %8.1f ms; peak %.1f MB above the start for %.1f MB of matrices (%+.1f %%)" \
              $ms $used $matrices [expr {100.0 * ($used - $matrices) / $matrices}]]
    exit
}

set csv [median {
    vurdex::load $dir/1m.csv -names {t y} -persist
    t delete
    y delete
}]
puts [format "csv 1M rows x 2 columns into two matrices  %8.1f ms" $csv]

set raw [median {
    vurdex::load $dir/100m.f32 -type float32 -names x -persist
    x delete
} 3]
puts [format "raw 100M float32                           %8.1f ms" $raw]

matrix -persist r d 10000000
matrix -persist rf f 10000000
puts [format "ramp of 10M doubles                        %8.1f ms" [median {r ramp 0 1e-3}]]
puts [format "ramp of 10M floats                         %8.1f ms" [median {rf ramp 0 1e-3}]]
r delete
rf delete

exit
