# Runs one tcltest file in wish or tclsh and exits with 1 when a test failed or the
# file did not run to its end, 0 otherwise.
package require tcltest 2

# tcltest reads its options from argv on first use: the file is not one.
set file [lindex $argv 0]
set argv [lrange $argv 1 end]

# Each file has its own scratch directory: files run in parallel.
set tmp [file join [pwd] scratch [file rootname [file tail $file]]]
file mkdir $tmp
tcltest::configure -tmpdir $tmp

# cleanupTests exits a non-interactive wish (with status 0); this runner
# exits itself, with the outcome.
tcltest::testConstraint interactive 1

# cleanupTests resets the counters; the hook sees them first.
set ::vxtest_failed 0
namespace eval ::tcltest {
    proc cleanupTestsHook {} {
        variable numTests
        incr ::vxtest_failed $numTests(Failed)
    }
}

if {[catch {source -encoding utf-8 $file} msg]} {
    puts stderr "$file: $::errorInfo"
    exit 2
}
exit [expr {$::vxtest_failed > 0}]
