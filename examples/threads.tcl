# Figures drawn in threads: two threads of the Thread package, each with its
# own interpreter and a batch stream, write a PDF of a parameter sweep (a
# page per damping ratio of an oscillator at two frequencies) while this
# thread draws the overview of both sweeps. Each thread has streams and
# matrices of its own, so the pages are those one thread alone would draw.
source [file join [file dirname [info script]] example.tcl]
package require Thread
set p [example::window "Sweeps drawn in two threads" 720 540]

set out [expr {[info exists env(VX_EXAMPLES_OUT)] ? $env(VX_EXAMPLES_OUT) : [pwd]}]
file mkdir $out
set ratios {0.05 0.1 0.2 0.3 0.5 0.7 1.0}

# The response of a damped oscillator to a step, over six periods of omega.
proc response {omega zeta} {
    set xs {}
    set ys {}
    for {set i 0} {$i <= 400} {incr i} {
        set t [expr {6.0 * $i / 400}]
        if {$zeta < 1.0} {
            set wd [expr {sqrt(1 - $zeta * $zeta)}]
            set y [expr {1 - exp(-$zeta * $omega * $t) *
                         (cos($wd * $omega * $t) + $zeta / $wd * sin($wd * $omega * $t))}]
        } else {
            set y [expr {1 - exp(-$omega * $t) * (1 + $omega * $t)}]
        }
        lappend xs $t
        lappend ys $y
    }
    list $xs $ys
}

# What a thread runs: a batch stream of its own writing a PDF, a page per
# ratio; the file name when it is done.
set sweep [list proc response {omega zeta} [info body response]]
append sweep {
    proc sweep {omega ratios file} {
        vxstream s -device pdf -file $file -size 89x60mm -background white
        s cmd vxscol0 1 black
        set first 1
        foreach zeta $ratios {
            lassign [response $omega $zeta] xs ys
            matrix t f [llength $xs] = $xs
            matrix y f [llength $ys] = $ys
            if {!$first} {s cmd vxadv 0}
            s cmd vxcol0 1
            s cmd vxenv 0 6 0 1.9 0 0
            s cmd vxlab "t (s)" "x / x#d0#u" "Step response, #gw = $omega s#u-1#d, #gz = $zeta"
            s cmd vxcol0 [expr {$omega < 2 ? 9 : 3}]
            s cmd vxwid 2
            s cmd vxline [llength $xs] t y
            s cmd vxwid 0
            t delete
            y delete
            set first 0
        }
        s close
        return $file
    }
}

set main [thread::id]
set written {}
set threads {}
foreach omega {1.0 2.5} {
    set file [file join $out threads-omega$omega.pdf]
    lappend threads [thread::create -joinable [string map [list @SWEEP@ [list $sweep] \
        @MAIN@ $main @OMEGA@ $omega @RATIOS@ [list $ratios] @FILE@ [list $file]] {
        package require Vurdexter::batch
        eval @SWEEP@
        set outcome [list [catch {sweep @OMEGA@ @RATIOS@ @FILE@} msg] $msg]
        thread::send -async @MAIN@ [list lappend ::written {*}$outcome]
        thread::wait
    }]]
}

# Meanwhile the overview: every curve of both sweeps, the low frequency in
# blue, the high one in green.
$p cmd vxcol0 1
$p cmd vxenv 0 6 0 1.9 0 0
$p cmd vxlab "t (s)" "x / x#d0#u" "Two sweeps of #gz, drawn into PDF files by two threads"
foreach omega {1.0 2.5} colour {9 3} {
    foreach zeta $ratios {
        lassign [response $omega $zeta] xs ys
        matrix t f [llength $xs] = $xs
        matrix y f [llength $ys] = $ys
        $p cmd vxcol0 $colour
        $p cmd vxline [llength $xs] t y
        t delete
        y delete
    }
}
$p cmd vxcol0 9
$p cmd vxptex 4.3 1.75 1 0 0 "#gw = 1.0 s#u-1#d"
$p cmd vxcol0 3
$p cmd vxptex 4.3 1.62 1 0 0 "#gw = 2.5 s#u-1#d"

# Both threads' files, then the threads end.
while {[llength $written] < 4} { vwait written }
foreach t $threads {
    thread::release $t
    thread::join $t
}
foreach {code file} $written {
    if {$code} { error "a sweep failed: $file" }
    puts "$file: [llength $ratios] pages"
}
example::finish $p threads -size 89x60mm
