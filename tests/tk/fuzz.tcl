# Random command sequences through a plotting widget: every command of the
# cmd listing (of the options command only the informational options, which
# must not end the program), the widget's sub-commands and the plotting
# layer,
# with words drawn from numbers at the edges (NaN, infinities, huge and
# negative values), empty and non-numeric words, option strings and matrices
# of every shape. A command may fail; none may crash, hang or end the
# process.
#
#   wish fuzz.tcl seed count ?log? ?threads?
#
# Prints "fuzz: seed S, N calls, E errors" and exits 0 when every call came
# back. The log file, when given, holds the call under way (for a crash).
# With threads (the Thread package), as many more threads run series of
# their own at the same time, each in its own interpreter with its own Tk
# and widget (seeds S+1, S+2, ...), and each prints its line too.

# A thread started below has its words and its parent's id set for it.
set in_thread [info exists ::fuzz_parent]
if {!$in_thread} {
    lassign $argv seed count log threads
    if {$seed eq "" || $count eq ""} {
        puts stderr "usage: wish fuzz.tcl seed count ?log? ?threads?"
        exit 2
    }
    if {$threads eq ""} { set threads 0 }
    set script [file normalize [info script]]
}
package require Vurdexter

# The directory and the environment are the process's: the first series
# makes them and the threads write into them by full names.
set scratch [file normalize [file join [pwd] fuzz-scratch-$seed]]
file mkdir $scratch
if {!$in_thread} {
    set env(TMPDIR) $scratch
    cd $scratch
}
expr {srand($seed)}

proc pick {list} { lindex $list [expr {int(rand() * [llength $list])}] }
proc chance {p} { expr {rand() < $p} }

set numbers {
    0 1 -1 2 3 4 5 9 10 16 20 31 32 100 128 255 256 257 1000 10000 65535 65536
    0.5 0.25 -0.5 0.001 1e-6 1e-30 1e-40 1e10 1e30 3e38 -3e38 1e39 -1e39 1e400
    2147483647 -2147483648 2147483648 99999999999 -99999999999
    nan -nan inf -inf NaN Inf 0x10 1e +5 -0 .5 5.
}
set texts {
    {} abc -help -h -- { } bcnst abcgilmnst bcgmnstv abclnstv bcnsti t b l r lv rv
    #gahello #u2#d x^2 #f #-# ~ {a b} {x y z} #[0]
    vxnosuch red black white #123456 {0 0 0}
    vxtr0 vxtr1 vxtr2 globe globe50 countries countries50 usa nosuchmap
}
# An initializer of the given extents: nested lists, some values at the edges.
# An edge number a matrix of the type takes (matrices refuse words that are
# no number and ints they can't hold).
proc fitting {type} {
    while 1 {
        set v [pick $::numbers]
        if {![catch {matrix -persist ::fuzz_probe $type 1 = [list $v]}]} {
            ::fuzz_probe delete
            return $v
        }
    }
}

proc values {type dims} {
    set out {}
    for {set k 0} {$k < [lindex $dims 0]} {incr k} {
        if {[llength $dims] > 1} {
            lappend out [values $type [lrange $dims 1 end]]
        } elseif {[chance 0.05]} {
            lappend out [fitting $type]
        } else {
            lappend out [expr {$type eq "f" ? rand() * 2 - 0.5 : int(rand() * 20) - 3}]
        }
    }
    return $out
}

# Matrices of every shape and type, some values at the edges.
set matrices {nosuch {}}
foreach {name type dims} {
    f1 f {1} f2 f {2} f3 f {3} f5 f {5} f16 f {16} f300 f {300}
    i1 i {1} i3 i {3} i5 i {5} i16 i {16} i300 i {300}
    f34 f {3 4} f1010 f {10 10} f11 f {1 1} i34 i {3 4}
    f234 f {2 3 4} i234 i {2 3 4}
} {
    matrix -persist $name $type {*}$dims = [values $type $dims]
    lappend matrices $name
}

# Control point positions from 0 to 1.
foreach n {3 5 16 300} {
    set ramp {}
    for {set k 0} {$k < $n} {incr k} {lappend ramp [expr {double($k) / ($n - 1)}]}
    matrix -persist ramp$n f $n = $ramp
}

proc word {} {
    set r [expr {rand()}]
    if {$r < 0.3} { return [pick $::numbers] }
    if {$r < 0.55} { return [pick $::matrices] }
    if {$r < 0.7} { return [pick $::texts] }
    # Ordinary values, so that commands get past their checks.
    if {$r < 0.85} { return [expr {int(rand() * 12) - 2}] }
    return [expr {rand() * 2 - 0.5}]
}

# The words of a command's usage: the required ones and, each in half the
# calls, its optional groups. Commands that parse their own words give their
# usage here.
set own_usage {
    vxcont {vxcont f ?kx lx ky ly? clev ?transform xg yg? ?wrap?}
    vxmap {vxmap type projection minlong maxlong minlat maxlat}
    vxmeridians {vxmeridians projection dlong dlat minlong maxlong minlat maxlat}
    vxshade {vxshade z xmin xmax ymin ymax sh_min sh_max sh_cmap sh_color sh_width min_color min_width max_color max_width rect ?transform xg yg? ?wrap?}
    vxshades {vxshades z xmin xmax ymin ymax clevel fill_width cont_color cont_width rect ?transform xg yg? ?wrap?}
}
proc usage_words {name} {
    if {[dict exists $::own_usage $name]} {
        set usage [dict get $::own_usage $name]
    } elseif {[catch {.p cmd $name -help} usage] && [regexp {command syntax: "(.*)"} $usage -> usage]} {
    } else {
        return {}
    }
    set words {}
    set optional 0
    set keep 1
    foreach token [lrange $usage 1 end] {
        if {[string index $token 0] eq "?"} {
            set optional 1
            set keep [chance 0.5]
        }
        if {!$optional || $keep} { lappend words [string trim $token ?] }
        if {[string index $token end] eq "?"} { set optional 0 }
    }
    return $words
}

# Words that fit each other most of the time, so that commands get past
# their checks: the count within the matrices' size, float and int matrices
# where the command takes them, grids where it takes a grid.
proc fitting {usage} {
    set size [pick {1 3 5 16 300}]
    set out {}
    foreach name $usage {
        if {[chance 0.1]} {
            lappend out [word]
        } elseif {$name in {n nbin npts ncol0 ncol1 nms nlin}} {
            lappend out [expr {int(rand() * ($size + 1))}]
        } elseif {$name eq "intensity" && $size > 1} {
            lappend out ramp$size
        } elseif {$name eq "type"} {
            lappend out [pick {globe globe50 countries countries50 usa nosuch}]
        } elseif {$name eq "transform"} {
            lappend out [pick {vxtr0 vxtr1 vxtr2 nosuch}]
        } elseif {$name in {x y xmin xmax ymin ymax data intensity coord1 coord2 coord3 clev clevel xg yg}} {
            lappend out f$size
        } elseif {$name in {r g b code inc del mark space rev}} {
            lappend out i$size
        } elseif {$name in {f z}} {
            lappend out [pick {f34 f1010 f11 f234}]
        } else {
            lappend out [word]
        }
    }
    return $out
}

set eop {after 0 {catch {.p nextpage}}}
proc widget {} {
    catch {destroy .p}
    vxframe .p -width [expr {50 + int(rand() * 300)}] -height [expr {50 + int(rand() * 300)}] \
        -eopcmd $::eop
    pack .p
}
widget
update

set commands {}
foreach name [.p cmd] {
    if {$name ne "vxsetopt"} { lappend commands $name }
}

# The widget's own sub-commands, with words of their kinds.
proc subcommand {} {
    switch [expr {int(rand() * 17)}] {
        0 { return [list view zoom [word] [word] [word] [word]] }
        1 { return [list view select [word] [word] [word] [word]] }
        2 { return {view reset} }
        3 { return [list [pick {xview yview}] scroll [pick {1 -1 3 -20}] [pick {units pages}]] }
        4 { return [list [pick {xview yview}] moveto [word]] }
        5 { return [list orient [word]] }
        6 { return [list page [word] [word] [word] [word]] }
        7 { return {redraw} }
        8 { return [list save as [pick {ps psc vxmeta svg png pdf nosuch}] \
                        [file join $::scratch out[expr {int(rand() * 3)}]]] }
        9 { return [list save [pick {{} close}]] }
        10 { return {print} }
        11 { return [list report wc [word] [word]] }
        12 { return [list draw [pick {init end rect}] [word] [word] [word] [word]] }
        13 { return [list configure [pick {-width -height -borderwidth}] [pick {0 1 10 100 300 5000}]] }
        14 { return [list configure [pick {-background -relief -xhairs -rubberband -doublebuffer -activeplot}] \
                         [pick {1 0 white black red flat sunken bogus}]] }
        15 {
            set call [list cmd vxsetopt [pick {h v -h -v}]]
            if {[chance 0.5]} { lappend call [word] }
            return $call
        }
        default { return {nextpage} }
    }
}

# Data for the plotting layer: a list of n words or a matrix.
proc layer_data {n} {
    if {[chance 0.2]} { return [pick $::matrices] }
    set out {}
    for {set k 0} {$k < $n} {incr k} {
        # (expr would read a picked word such as nan as a number.)
        if {[chance 0.8]} { lappend out [expr {rand() * 10 - 2}] } else { lappend out [pick $::numbers] }
    }
    return $out
}

# A call of the plotting layer. A series' data words are sometimes one and
# the same object.
proc layer {} {
    switch [expr {int(rand() * 4)}] {
        0 { return [list vurdex::plot .p -log [pick {{} x y xy z}] -style [pick {paper screen}]] }
        1 {
            set n [pick {0 1 3 5 16 300}]
            set x [layer_data $n]
            set call [list vurdex::series .p s[expr {int(rand() * 3)}] -x $x -y [layer_data $n]]
            if {[chance 0.5]} { lappend call -yerr $x }
            if {[chance 0.2]} { lappend call -yerr [layer_data $n] }
            if {[chance 0.3]} { lappend call -xerr [layer_data $n] }
            return $call
        }
        2 { return [list vurdex::colorbar .p -min [word] -max [word]] }
        default { return [list vurdex::zoom .p [word] [word] [word] [word]] }
    }
}

# The other threads' series, started once this one is ready; each reports
# its line to this thread when it is done.
set others {}
if {!$in_thread && $threads > 0} {
    package require Thread
    for {set k 1} {$k <= $threads} {incr k} {
        lappend others [thread::create -joinable [string map [list @PARENT@ [thread::id] \
            @SEED@ [expr {$seed + $k}] @COUNT@ $count @SCRIPT@ [list $script]] {
            set ::fuzz_parent @PARENT@
            lassign {@SEED@ @COUNT@ {}} seed count log
            package require Tk
            source @SCRIPT@
            thread::wait
        }]]
    }
}

set errors 0
for {set i 0} {$i < $count} {incr i} {
    set r [expr {rand()}]
    if {$r < 0.8} {
        set name [pick $commands]
        set words [usage_words $name]
        set call [list .p cmd $name]
        if {$words eq {}} {
            set n [expr {[chance 0.8] ? 0 : int(rand() * 6)}]
            if {$name in {vxscmap0 vxscmap1 vxscol0 vxscol1 loopback}} {
                set n [expr {int(rand() * 6)}]
            }
            for {set k 0} {$k < $n} {incr k} { lappend call [word] }
            if {$name eq "loopback"} { set call [list .p cmd loopback cmd [pick $commands] {*}[lrange $call 3 end]] }
        } elseif {[chance 0.6]} {
            lappend call {*}[fitting $words]
        } else {
            foreach w $words { lappend call [word] }
        }
    } elseif {$r < 0.85} {
        # A page with a world window, where drawing commands work.
        set call [list .p cmd vxenv [word] [word] [word] [word] [pick {0 1}] [pick {-2 -1 0 1 2 10 20 30}]]
        if {[chance 0.7]} { set call {.p cmd vxenv 0 1 0 1 0 0} }
    } elseif {$r < 0.95} {
        set call [list .p {*}[subcommand]]
    } elseif {$r < 0.97} {
        set call [layer]
    } elseif {$r < 0.99} {
        set call update
    } elseif {$r < 0.995} {
        set call {rename .p {}}
    } else {
        set call widget
    }
    if {$log ne ""} {
        set f [open $log w]
        puts $f "seed $seed call $i: $call"
        close $f
    }
    if {[catch {uplevel #0 $call} msg]} { incr errors }
    if {![winfo exists .p]} { widget }
    if {$i % 50 == 0} { update }
}
update
set summary "fuzz: seed $seed, $count calls, $errors errors"
if {$in_thread} {
    destroy .
    file delete -force $scratch
    thread::send -async $::fuzz_parent [list set ::fuzz_done($seed) $summary]
    return
}
puts $summary
while {[llength [array names ::fuzz_done]] < [llength $others]} { vwait ::fuzz_done }
foreach name [lsort [array names ::fuzz_done]] { puts $::fuzz_done($name) }
foreach t $others {
    thread::release $t
    thread::join $t
}
cd ..
file delete -force $scratch
exit 0
