"""The ratios the figures of bench/python/run.sh are read for."""

import sys

ms = {}
for line in open(sys.argv[1]):
    what, value = line.rsplit(None, 2)[0].strip(), float(line.split()[-2])
    ms[what] = value

print("# ratios")
print("in place vs Tcl list:        %6.1fx faster" % (
    ms["transfer through a Tcl list"] / ms["transfer in place"]))
print("npy bytes vs Tcl list:       %6.1fx faster" % (
    ms["transfer through a Tcl list"] / ms["transfer as npy bytes"]))
for ours, peer in (("series drawn", "line drawn"), ("zoom drawn", "zoom drawn"),
                   ("whole drawn again", "whole drawn again")):
    python, tcl = ms["python: " + ours], ms["tcl: " + ours]
    print("python vs tcl, %-18s  %+6.1f %%" % (ours, 100 * (python - tcl) / tcl))
    print("python vs matplotlib, %-18s %6.1fx faster" % (ours, ms["matplotlib: " + peer] / python))
for ours in ("series drawn", "zoom drawn", "whole drawn again"):
    python, tcl = ms["in turns, python: " + ours], ms["in turns, tcl: " + ours]
    print("in one process, in turns, python vs tcl, %-18s %+6.1f %%" % (ours, 100 * (python - tcl) / tcl))
