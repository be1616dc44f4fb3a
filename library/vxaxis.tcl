# vxaxis.tcl -- the ticks and tick labels of the plotting layer's axes,
# sourced by vxplot.tcl.
#
# An axis is worked out in double precision from the range it shows: where
# its major and minor ticks go and what each label says, on linear, log and
# time axes, or at ticks chosen by the caller. Labels are measured as the
# widget draws them, and the densest choice whose labels keep apart wins.
# The result is a dict:
#   majors  values of the major ticks
#   minors  values of the minor ticks
#   labels  {value text value text ...}
#   note    a text for the end of the axis (an offset, a common factor) or ""
#   second  {value text ...}: a second line under some labels (the date
#           under times, the year under days and months)
# Values are in plotted coordinates: data units, decade exponents on a log
# axis, seconds since the epoch on a time axis.

namespace eval vurdex {
    # Steps of a time axis, shortest first: seconds, the unit the ticks
    # align to, the number of minor intervals and the label format.
    variable TimeSteps {
        0.001 sub  5 ms3   0.002 sub  4 ms3   0.005 sub  5 ms3
        0.01  sub  5 ms2   0.02  sub  4 ms2   0.05  sub  5 ms2
        0.1   sub  5 ms1   0.2   sub  4 ms1   0.5   sub  5 ms1
        1     sub  5 sec   2     sub  4 sec   5     sub  5 sec
        10    sub  5 sec   15    sub  3 sec   30    sub  6 sec
        60    sub  6 min   120   sub  4 min   300   sub  5 min
        600   sub  5 min   900   sub  3 min   1800  sub  6 min
        3600  sub  4 min   7200  sub  4 min   10800 sub  3 min
        21600 sub  6 min   43200 sub  4 min
        1     day  4 day   2     day  2 day
        1     week 7 day   2     week 2 day
        1     month 0 month 2    month 2 month 3 month 3 month 6 month 6 month
        1     year 4 year  2     year 2 year  5    year 5 year
        10    year 5 year  20    year 4 year  50   year 5 year
        100   year 5 year  200   year 4 year  500  year 5 year
        1000  year 5 year
    }
    # The label formats of clock format, and the second line under them.
    variable TimeFormats {
        ms3   {%H:%M:%S 3} ms2 {%H:%M:%S 2} ms1 {%H:%M:%S 1}
        sec   {%H:%M:%S 0} min {%H:%M 0}    day {{%b %d} 0}
        month {%b 0}       year {%Y 0}
    }
    variable SecondLines {
        ms3 %Y-%m-%d ms2 %Y-%m-%d ms1 %Y-%m-%d sec %Y-%m-%d min %Y-%m-%d
        day %Y month %Y year {}
    }
    # Seconds of the calendar units, for estimates.
    variable UnitSeconds {sub 1 day 86400 week 604800 month 2629746 year 31556952}
    # Local midnights found for a range and zone (Midnights).
    variable Calendar
    array set Calendar {}
}

# ---- Measuring ----

# The length of a text and its reach above and below its line, in
# millimetres, as the widget draws it at the current character height.
proc vurdex::Measure {w text} {
    $w cmd vxgtext $text
}

# True when labels {value text ...} at their places along an axis (lo..hi
# over length mm) keep at least gap mm apart. Each takes its length along
# the axis, or with across set its height (labels written across a y axis).
proc vurdex::LabelsApart {w labels lo hi length across gap} {
    set last {}
    set items {}
    foreach {v text} $labels {
        lassign [Measure $w $text] l a b
        set c [expr {($v - $lo) / double($hi - $lo) * $length}]
        lappend items [list $c [expr {$across ? $a + $b : $l}]]
    }
    foreach item [lsort -real -index 0 $items] {
        lassign $item c e
        if {$last ne ""} {
            lassign $last lc le
            if {$c - $e / 2.0 < $lc + $le / 2.0 + $gap} {return 0}
        }
        set last $item
    }
    return 1
}

# ---- Choosing ----

# The ticks of one axis over lo..hi (either order) of length mm. axisdef is a
# dict: kind (linear, log or time), zone and timeformat (time axes), ticks
# (chosen positions with optional texts), labels (auto or none), format (a
# command prefix called with each value, or "") and across (labels written
# across the axis).
proc vurdex::AxisTicks {w axisdef lo hi length} {
    if {$lo > $hi} {lassign [list $hi $lo] lo hi}
    set gap [expr {0.6 * [lindex [$w cmd vxgchr] 1]}]
    set across [dict get $axisdef across]
    set chosen [dict get $axisdef ticks]
    set kind [dict get $axisdef kind]
    if {[llength $chosen]} {
        set out [ChosenTicks $w $axisdef $lo $hi]
    } else {
        set out [[string totitle $kind]Ticks $w $axisdef $lo $hi $length $across $gap]
    }
    if {[dict get $axisdef labels] eq "none"} {
        dict set out labels {}
        dict set out note ""
        dict set out second {}
    }
    return $out
}

# The ticks given by the caller: positions in data units, each with its own
# text or labelled as the axis would label it.
proc vurdex::ChosenTicks {w axisdef lo hi} {
    set kind [dict get $axisdef kind]
    set majors {}
    set given {}
    foreach {v text} [dict get $axisdef ticks] {
        if {$kind eq "log"} {
            # Values at or below zero have no place on a log axis.
            if {$v <= 0} continue
            set v [expr {log10($v)}]
        }
        if {$v < $lo - 1e-9 * ($hi - $lo) || $v > $hi + 1e-9 * ($hi - $lo)} continue
        lappend majors $v
        lappend given $v $text
    }
    set out [dict create majors $majors minors {} note "" second {}]
    if {[dict get $axisdef hastexts]} {
        dict set out labels $given
    } else {
        set texts [FormatValues $w $axisdef $majors $lo $hi]
        dict set out labels [dict get $texts labels]
        dict set out note [dict get $texts note]
    }
    return $out
}

# Labels for values of an axis as it would write them on its own: by the
# formatter, as times, as powers of ten or as plain numbers (every step
# apart; "" for the smallest gap between them).
proc vurdex::FormatValues {w axisdef values lo hi {step ""}} {
    set format [dict get $axisdef format]
    set kind [dict get $axisdef kind]
    if {$format ne ""} {
        set labels {}
        foreach v $values {
            set data [expr {$kind eq "log" ? 10.0 ** $v : $v}]
            lappend labels $v [uplevel #0 [list {*}$format $data]]
        }
        return [dict create labels $labels note ""]
    }
    switch -- $kind {
        log {
            set labels {}
            foreach v $values {lappend labels $v [LogLabel $v [expr {$hi - $lo < 2}] $lo $hi]}
            return [dict create labels $labels note ""]
        }
        time {
            set fmt [dict get $axisdef timeformat]
            if {$fmt eq ""} {set fmt {%Y-%m-%d %H:%M:%S}}
            set labels {}
            foreach v $values {lappend labels $v [TimeLabel $v [list $fmt 0] [dict get $axisdef zone]]}
            return [dict create labels $labels note ""]
        }
    }
    if {$step eq ""} {
        # Values of one's own: the decimals that write each one exactly.
        set decimals 0
        foreach v $values {
            set text [string trimright [format %.10f $v] 0]
            set decimals [expr {max($decimals, [string length $text] - [string first . $text] - 1)}]
        }
        set step [expr {10.0 ** -$decimals}]
    }
    LinearLabels $values $step
}

# ---- Linear axes ----

# The spacing the axis code chooses for a range, and its minor intervals.
proc vurdex::TickStep {lo hi} {
    set t1 [expr {log10(abs($hi - $lo))}]
    set np [expr {int(floor($t1))}]
    set t2 [expr {$t1 - $np}]
    if {$t2 > 0.7781512503} {
        return [expr {2 * 10.0 ** $np}]
    } elseif {$t2 > 0.4771212549} {
        return [expr {10.0 ** $np}]
    } elseif {$t2 > 0.1760912591} {
        return [expr {5 * 10.0 ** ($np - 1)}]
    }
    return [expr {2 * 10.0 ** ($np - 1)}]
}

# The next coarser step of the 1-2-5 series.
proc vurdex::NextStep {step} {
    set e [expr {floor(log10($step) + 1e-9)}]
    set m [expr {round($step / 10.0 ** $e)}]
    set next [expr {$m < 2 ? 2 : $m < 5 ? 5 : 10}]
    expr {$next * 10.0 ** $e}
}

# Multiples of step within lo..hi, written without rounding noise.
proc vurdex::Multiples {lo hi step} {
    set eps [expr {1e-9 * ($hi - $lo)}]
    set out {}
    set k [expr {ceil(($lo - $eps) / $step)}]
    for {} {$k * $step <= $hi + $eps} {set k [expr {$k + 1}]} {
        lappend out [expr {double([format %.15g [expr {$k * $step}]])}]
        if {[llength $out] > 1000} break
    }
    return $out
}

proc vurdex::LinearTicks {w axisdef lo hi length across gap} {
    set step [TickStep $lo $hi]
    for {set try 0} {$try < 12} {incr try} {
        set majors [Multiples $lo $hi $step]
        set texts [FormatValues $w $axisdef $majors $lo $hi $step]
        if {[dict get $axisdef labels] eq "none"
                || [LabelsApart $w [dict get $texts labels] $lo $hi $length $across $gap]} break
        set step [NextStep $step]
    }
    # Minor ticks as the axis code puts them: 4 in steps of 2, else 5.
    set m [expr {round($step / 10.0 ** floor(log10($step) + 1e-9))}]
    set n [expr {$m == 2 ? 4 : 5}]
    set minors {}
    set major {}
    foreach v $majors {dict set major $v 1}
    foreach v [Multiples $lo $hi [expr {$step / $n}]] {
        if {![dict exists $major $v]} {lappend minors $v}
    }
    dict create majors $majors minors $minors labels [dict get $texts labels] \
        note [dict get $texts note] second {}
}

# Labels for values every step apart: the decimals the step needs; an
# offset when the labels would need more than seven digits (1.6e9 + i s),
# a common factor when they are large or small; and always enough
# decimals to tell every label apart. Returns labels and the note.
proc vurdex::LinearLabels {values step} {
    set decimals [expr {max(0, -int(floor(log10($step) + 1e-9)))}]
    set big 0.0
    foreach v $values {set big [expr {max($big, abs($v))}]}
    set offset 0.0
    if {$big > 0 && floor(log10($big)) + 1 + $decimals > 7 && [llength $values]} {
        set lo [tcl::mathfunc::min {*}$values]
        set hi [tcl::mathfunc::max {*}$values]
        set unit [expr {10.0 ** (floor(log10(max($hi - $lo, $step))) + 1)}]
        set offset [expr {floor($lo / $unit) * $unit}]
        if {$lo < 0 && $hi > 0} {set offset 0.0}
    }
    set shifted [lmap v $values {expr {$v - $offset}}]
    set big 0.0
    foreach v $shifted {set big [expr {max($big, abs($v))}]}
    set scale 0
    if {$big > 0} {
        set msd [expr {int(floor(log10($big) + 1e-9))}]
        if {$msd >= 5 || ($msd < -3 && $decimals > 4)} {set scale $msd}
    }
    set decimals [expr {max(0, -int(floor(log10($step) - $scale + 1e-9)))}]
    for {set try 0} {$try < 16} {incr try} {
        set labels {}
        set seen {}
        set repeated 0
        foreach v $values u $shifted {
            set x [expr {$u / 10.0 ** $scale}]
            if {abs($x) < 0.5 * 10.0 ** -$decimals} {set x 0.0}
            set text [format %.${decimals}f $x]
            if {[dict exists $seen $text]} {set repeated 1}
            dict set seen $text 1
            lappend labels $v $text
        }
        if {!$repeated} break
        incr decimals
    }
    set note ""
    if {$scale != 0} {append note "\u00d710#u$scale#d"}
    if {$offset != 0} {
        append note [expr {$offset > 0 ? "+" : "-"}] [NumberText [expr {abs($offset)}]]
    }
    dict create labels $labels note $note
}

# A number in few characters: plain, or as a mantissa times a power of ten.
proc vurdex::NumberText {v} {
    if {$v == 0} {return 0}
    set e [expr {int(floor(log10(abs($v)) + 1e-12))}]
    if {$e >= -3 && $e < 6} {return [format %.12g $v]}
    set m [format %.12g [expr {$v / 10.0 ** $e}]]
    if {$m eq "1"} {return "10#u$e#d"}
    return "$m\u00d710#u$e#d"
}

# ---- Log axes ----

# The label of a decade exponent v: as a plain number on a narrow axis of
# moderate values, else as a power of ten (k times one for minor ticks).
proc vurdex::LogLabel {v narrow lo hi} {
    set e [expr {int(floor($v + 1e-9))}]
    set k [expr {round(10.0 ** ($v - $e))}]
    if {$k >= 10} {set k 1; incr e}
    if {$narrow && $lo >= -3.0001 && $hi <= 5.0001} {
        return [format %.12g [expr {$k * 10.0 ** $e}]]
    }
    expr {$k == 1 ? "10#u$e" : "$k\u00d710#u$e"}
}

proc vurdex::LogTicks {w axisdef lo hi length across gap} {
    set decades [expr {$hi - $lo}]
    set first [expr {int(floor($lo + 1e-9))}]
    set last [expr {int(floor($hi + 1e-9))}]
    set majors {}
    set minors {}
    for {set e $first} {$e <= $last} {incr e} {
        if {$e >= $lo - 1e-9} {lappend majors [expr {double($e)}]}
        if {$decades > 15} continue
        foreach k {2 3 4 5 6 7 8 9} {
            set v [expr {$e + log10($k)}]
            if {$v >= $lo - 1e-9 && $v <= $hi + 1e-9} {lappend minors $v}
        }
    }
    # Label sets from the densest: minor ticks too on a narrow axis, then
    # every decade, every second, fifth, tenth ...
    set sets {}
    if {$decades < 2} {
        if {$decades < 1} {
            lappend sets {minor {2 3 4 5 6 7 8 9}} {minor {2 3 4 5 6 8}} {minor {2 3 4 5}} \
                {minor {2 3 5}}
        }
        lappend sets {minor {2 5}} {minor 2}
    }
    foreach every {1 2 5 10 20 50 100} {lappend sets [list every $every]}
    foreach set $sets {
        lassign $set how which
        set values {}
        if {$how eq "minor"} {
            foreach v [lsort -real [concat $majors $minors]] {
                set k [expr {round(10.0 ** ($v - floor($v + 1e-9)))}]
                if {$k == 1 || $k == 10 || $k in $which} {lappend values $v}
            }
        } else {
            foreach v $majors {
                if {int(round($v)) % $which == 0} {lappend values $v}
            }
        }
        set labels [dict get [FormatValues $w $axisdef $values $lo $hi] labels]
        if {[dict get $axisdef labels] eq "none"
                || [LabelsApart $w $labels $lo $hi $length $across $gap]} break
    }
    dict create majors $majors minors $minors labels $labels note "" second {}
}

# ---- Time axes ----

# The text of time v (seconds) in format {clock-format decimals}, with the
# fraction of a second to that many decimals.
proc vurdex::TimeLabel {v format zone} {
    lassign $format fmt decimals
    set scale [expr {10 ** $decimals}]
    set total [expr {entier(round($v * $scale))}]
    set s [expr {$total / $scale}]
    set text [clock format $s -format $fmt -timezone $zone]
    if {$decimals > 0} {
        append text . [format %0${decimals}d [expr {$total % $scale}]]
    }
    return $text
}

# The labels of times in ascending order over lo..hi in format, as
# TimeLabel writes them. Times of day are counted from the day's local
# midnight where the day has 24 hours, without asking the calendar again.
proc vurdex::TimeLabels {values format zone lo hi} {
    lassign $format fmt decimals
    if {$fmt ni {%H:%M:%S %H:%M} || ![llength $values]} {
        return [lmap v $values {TimeLabel $v $format $zone}]
    }
    set days [Midnights $lo $hi $zone]
    set scale [expr {10 ** $decimals}]
    set out {}
    set k 0
    foreach v $values {
        while {$k + 2 < [llength $days] && [lindex $days $k+2] <= $v} {incr k 2}
        set midnight [lindex $days $k]
        set next [lindex $days $k+2]
        set total [expr {entier(round(($v - $midnight) * $scale))}]
        set s [expr {$total / $scale}]
        if {$next eq "" || $next - $midnight != 86400 || $s < 0 || $s >= 86400} {
            lappend out [TimeLabel $v $format $zone]
            continue
        }
        set text [format %02d:%02d [expr {$s / 3600}] [expr {$s / 60 % 60}]]
        if {$fmt eq "%H:%M:%S"} {append text [format :%02d [expr {$s % 60}]]}
        if {$decimals > 0} {append text . [format %0${decimals}d [expr {$total % $scale}]]}
        lappend out $text
    }
    return $out
}

# The start of the local day, month or year holding time t.
proc vurdex::CalendarStart {t unit zone} {
    if {$unit eq "day"} {return [LocalMidnight $t $zone]}
    set s [expr {entier(floor($t))}]
    set fmt [expr {$unit eq "month" ? "%Y-%m-01" : "%Y-01-01"}]
    clock scan [clock format $s -format $fmt -timezone $zone] -format %Y-%m-%d -timezone $zone
}

# The local midnight before time t: the time of day taken off, or on the
# day of a daylight-saving change the calendar's own midnight.
proc vurdex::LocalMidnight {t zone} {
    set s [expr {entier(floor($t))}]
    scan [clock format $s -format "%H %M %S" -timezone $zone] "%d %d %d" h m sec
    set midnight [expr {$s - 3600 * $h - 60 * $m - $sec}]
    if {[clock format $midnight -format %H%M%S -timezone $zone] ne "000000"} {
        set midnight [clock scan [clock format $s -format %Y-%m-%d -timezone $zone] \
            -format %Y-%m-%d -timezone $zone]
    }
    return $midnight
}

# The local midnights from the one before lo to the first after hi, each
# with its Julian day number: {time day time day ...}. Kept for the drawing
# under way, which asks for the same days for each step it tries.
proc vurdex::Midnights {lo hi zone} {
    variable Calendar
    set key [list $lo $hi $zone]
    if {[info exists Calendar($key)]} {return $Calendar($key)}
    if {[array size Calendar] > 100} {array unset Calendar}
    set t [LocalMidnight $lo $zone]
    set out {}
    for {set n 0} {$n < 5000} {incr n} {
        lappend out $t [clock format $t -format %J -timezone $zone]
        if {$t > $hi} break
        # A day is 24 hours but across a change of the clocks.
        set next [expr {$t + 86400}]
        if {[clock format $next -format %H%M%S -timezone $zone] ne "000000"} {
            set next [clock add $t 1 day -timezone $zone]
        }
        set t $next
    }
    set Calendar($key) $out
}

# The times of the ticks every step of unit over lo..hi, aligned to the
# local calendar of zone: steps within a day start again at each
# midnight, so that daylight-saving changes keep them on the hour; days,
# weeks, months and years fall on their first moment.
proc vurdex::TimeMultiples {lo hi step unit zone} {
    set out {}
    set eps [expr {1e-9 * ($hi - $lo)}]
    switch -- $unit {
        sub {
            # Whole seconds need no rounding away of noise.
            set whole [expr {$step == floor($step)}]
            set days [Midnights $lo $hi $zone]
            foreach {day -} [lrange $days 0 end-2] {next -} [lrange $days 2 end] {
                set j [expr {max(0.0, ceil(($lo - $day) / $step - 1e-9))}]
                for {} {1} {set j [expr {$j + 1}]} {
                    set t [expr {$day + $j * $step}]
                    if {$t >= $next - 1e-9 || $t > $hi + $eps} break
                    lappend out [expr {$whole ? double($t) : double([format %.15g $t])}]
                    if {[llength $out] > 1000} {return $out}
                }
            }
        }
        day - week {
            foreach {t jd} [Midnights $lo $hi $zone] {
                if {$t < $lo - $eps || $t > $hi + $eps} continue
                # Julian day numbers of Mondays are multiples of 7.
                set n [expr {$unit eq "day" ? $jd : $jd / 7}]
                if {($unit eq "day" || $jd % 7 == 0) && $n % $step == 0} {
                    lappend out [expr {double($t)}]
                }
            }
        }
        month {
            set t [CalendarStart $lo month $zone]
            scan [clock format $t -format %m -timezone $zone] %d m
            # Straight to the first month of the step, then step by step.
            set skip [expr {(($step - ($m - 1) % $step) % $step)}]
            if {$skip} {set t [clock add $t $skip months -timezone $zone]}
            while {$t <= $hi + $eps && [llength $out] <= 1000} {
                if {$t >= $lo - $eps} {lappend out [expr {double($t)}]}
                set t [clock add $t $step months -timezone $zone]
            }
        }
        year {
            set t [CalendarStart $lo year $zone]
            scan [clock format $t -format %Y -timezone $zone] %d y
            # Straight to the first multiple of the step.
            set y0 [expr {($y / $step) * $step}]
            if {$y0 != $y} {
                set t [clock scan [format %04d-01-01 $y0] -format %Y-%m-%d -timezone $zone]
                set y $y0
            }
            while {$t <= $hi + $eps && [llength $out] <= 1000} {
                if {$t >= $lo - $eps} {lappend out [expr {double($t)}]}
                incr y $step
                if {$y > 9999} break
                set t [clock scan [format %04d-01-01 $y] -format %Y-%m-%d -timezone $zone]
            }
        }
    }
    return $out
}

# The minor ticks between the major ones of a time step.
proc vurdex::TimeMinors {majors lo hi step unit nminor zone} {
    if {$nminor < 2} {return {}}
    switch -- $unit {
        sub {set all [TimeMultiples $lo $hi [expr {double($step) / $nminor}] sub $zone]}
        day {
            set all [expr {$step == 1 ? [TimeMultiples $lo $hi [expr {86400.0 / $nminor}] sub $zone]
                                      : [TimeMultiples $lo $hi 1 day $zone]}]
        }
        week {
            set all [expr {$step == 1 ? [TimeMultiples $lo $hi 1 day $zone]
                                      : [TimeMultiples $lo $hi 1 week $zone]}]
        }
        month {set all [TimeMultiples $lo $hi 1 month $zone]}
        year {
            set all [expr {$step == 1 ? [TimeMultiples $lo $hi 3 month $zone]
                                      : [TimeMultiples $lo $hi [expr {$step / $nminor}] year $zone]}]
        }
    }
    set major {}
    foreach v $majors {dict set major $v 1}
    set minors {}
    foreach v $all {
        if {![dict exists $major $v]} {lappend minors $v}
    }
    return $minors
}

proc vurdex::TimeTicks {w axisdef lo hi length across gap} {
    variable TimeSteps
    variable TimeFormats
    variable SecondLines
    variable UnitSeconds
    set zone [dict get $axisdef zone]
    set own [dict get $axisdef timeformat]
    set span [expr {$hi - $lo}]
    # Labels stacked up a y axis keep three character heights apart, about
    # as many as the linear axes get.
    if {$across} {set gap [expr {3 * [lindex [$w cmd vxgchr] 1]}]}
    set chosen {}
    foreach {step unit nminor form} $TimeSteps {
        set seconds [expr {$step * [dict get $UnitSeconds $unit]}]
        # More than a hundred ticks never fit; fewer than one a step too
        # coarse unless nothing finer fitted.
        if {$span / $seconds > 100} continue
        set format [expr {$own ne "" ? [list $own 0] : [dict get $TimeFormats $form]}]
        # An estimate from one label first: the whole set is made only for
        # a step whose labels might fit.
        set sample [TimeLabel $lo $format $zone]
        lassign [Measure $w $sample] l a b
        set room [expr {$across ? $a + $b : $l}]
        if {!$across && $span / $seconds * ($room + $gap) > $length * 1.2} continue
        set majors [TimeMultiples $lo $hi $step $unit $zone]
        set labels {}
        foreach v $majors text [TimeLabels $majors $format $zone $lo $hi] {lappend labels $v $text}
        if {[dict get $axisdef format] ne ""} {
            set labels [dict get [FormatValues $w $axisdef $majors $lo $hi] labels]
        }
        # A step that leaves one tick is as coarse as it is useful.
        if {[llength $majors] < 2 && $chosen ne ""} break
        # Labels of one's own that repeat (a date format under ticks every
        # few hours) want a coarser step.
        if {($own ne "" || [dict get $axisdef format] ne "")
                && [llength [lsort -unique [Texts $labels]]] < [llength $majors]} {
            if {$chosen eq ""} {set chosen [list $step $unit $nminor $form $majors $labels]}
            continue
        }
        set chosen [list $step $unit $nminor $form $majors $labels]
        if {[llength $majors] < 2 || [dict get $axisdef labels] eq "none"
                || [LabelsApart $w $labels $lo $hi $length $across $gap]} break
    }
    if {$chosen eq ""} {
        return [dict create majors {} minors {} labels {} note "" second {}]
    }
    lassign $chosen step unit nminor form majors labels
    set minors [TimeMinors $majors $lo $hi $step $unit $nminor $zone]
    # The second line: the date (or year) under the first label and under
    # each one where it changes, unless the labels are the caller's own.
    set second {}
    set note ""
    set fmt [dict get $SecondLines $form]
    if {$own eq "" && [dict get $axisdef format] eq "" && $fmt ne "" && $across
            && [llength $labels]} {
        # Across a y axis there is no second line: the date of the first
        # label goes into the axis note.
        set note [clock format [expr {entier(floor([lindex $labels 0]))}] -format $fmt \
            -timezone $zone]
    } elseif {$own eq "" && [dict get $axisdef format] eq "" && $fmt ne ""} {
        set last ""
        set lines {}
        foreach {v text} $labels {
            set line [clock format [expr {entier(floor($v))}] -format $fmt -timezone $zone]
            if {$line ne $last} {lappend lines $v $line}
            set last $line
        }
        # Those that would touch the one before are left out; the first,
        # which only names the day or year the axis starts in, gives way to
        # the one where it changes.
        set kept {}
        foreach {v line} $lines {
            if {[LabelsApart $w [concat $kept [list $v $line]] $lo $hi $length 0 $gap]} {
                lappend kept $v $line
            } elseif {[llength $kept] == 2 && [lindex $kept 0] == [lindex $labels 0]} {
                set kept [list $v $line]
            }
        }
        set second $kept
    }
    dict create majors $majors minors $minors labels $labels note $note second $second
}
