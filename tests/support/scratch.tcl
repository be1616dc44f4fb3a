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
