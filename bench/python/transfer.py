"""10 million float64 from numpy into a matrix: read in place by the
library, as the bytes of a .npy file through vurdex::load -data, and
through a Tcl list (tolist, then matrix ... = list). Prints one line each:
what, median milliseconds."""

import statistics
import time
import tkinter

import numpy

import vurdex

N = 10_000_000
root = tkinter.Tcl()
stream = vurdex.Stream(device="null", master=root)
session = stream._vx_session
x = numpy.random.default_rng(1).standard_normal(N)


def median(function, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


def in_place():
    session.memory_fill = True
    stream.matrix(x).delete()


def as_bytes():
    session.memory_fill = False
    stream.matrix(x).delete()


def tcl_list():
    root.tk.call("matrix", "-persist", "::listed", "d", N, "=", x.tolist())
    root.tk.call("::listed", "delete")


for what, function, runs in (("transfer in place", in_place, 5),
                             ("transfer as npy bytes", as_bytes, 5),
                             ("transfer through a Tcl list", tcl_list, 3)):
    print("%-36s %9.1f ms" % (what, median(function, runs)))
