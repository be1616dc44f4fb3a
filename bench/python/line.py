"""A trace of 10 million points (a slow sine with noise, a digitizer's
record) in a 1000 x 800 window:
  line.py data DIR         writes t.npy and y.npy into DIR
  line.py vurdex DIR       the series added and drawn through vurdex, a zoom
                           drawn, the whole drawn again
  line.py matplotlib DIR   the same by matplotlib's TkAgg canvas: the line
                           drawn, new limits drawn, the old limits drawn
Prints what, median milliseconds of five runs (and seven turns each
of the same from Python and from a Tcl script in one process)."""

import os
import statistics
import sys
import time
import tkinter

import numpy

N = 10_000_000
mode, directory = sys.argv[1], sys.argv[2]
if mode == "data":
    t = numpy.arange(N) * 1e-5
    y = numpy.sin(2 * numpy.pi * t / 25) + numpy.random.default_rng(1).normal(0, 0.3, N)
    numpy.save(os.path.join(directory, "t.npy"), t)
    numpy.save(os.path.join(directory, "y.npy"), y)
    sys.exit(0)
t = numpy.load(os.path.join(directory, "t.npy"))
y = numpy.load(os.path.join(directory, "y.npy"))
root = tkinter.Tk()


def median(function):
    times = []
    for _ in range(5):
        root.update()
        start = time.perf_counter()
        function()
        root.update()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


def report(what, ms):
    print("%-36s %9.1f ms" % (what, ms))
    sys.stdout.flush()


if mode == "vurdex":
    import vurdex

    frame = vurdex.Frame(root, width=1000, height=800)
    frame.pack()
    root.update()

    def draw():
        frame.plot()
        frame.series("s", t, y)

    report("python: series drawn", median(draw))
    report("python: zoom drawn", median(lambda: frame.zoom(20, 40, -2, 2)))
    report("python: whole drawn again", median(lambda: frame.zoom("reset")))

    # The same drawing from a Tcl script in this process, taking turns with
    # the Python one, so that both meet the same memory and the same load:
    # the Tcl side reads the matrices vurdex::load made of the files once,
    # the Python side hands its arrays over in every turn, as a program does.
    for name in ("t", "y"):
        root.tk.call("vurdex::load", os.path.join(directory, name + ".npy"),
                     "-matrix", "bench_" + name, "-persist")
    w = str(frame)
    cases = (
        ("series drawn", draw,
         "vurdex::plot %s; vurdex::series %s s -x bench_t -y bench_y" % (w, w)),
        ("zoom drawn", lambda: frame.zoom(20, 40, -2, 2), "vurdex::zoom %s 20 40 -2 2" % w),
        ("whole drawn again", lambda: frame.zoom("reset"), "vurdex::zoom %s reset" % w),
    )
    for what, function, script in cases:
        turns = {"python": [], "tcl": []}
        for _ in range(7):
            for side, call in (("python", function), ("tcl", lambda: root.tk.eval(script))):
                root.update()
                start = time.perf_counter()
                call()
                root.update()
                turns[side].append(time.perf_counter() - start)
        for side in ("python", "tcl"):
            report("in turns, %s: %s" % (side, what), statistics.median(turns[side]) * 1000)
else:
    import matplotlib

    matplotlib.use("TkAgg")
    from matplotlib.backends.backend_tkagg import FigureCanvasTkAgg
    from matplotlib.figure import Figure

    figure = Figure(figsize=(10, 8), dpi=100)
    axes = figure.add_subplot()
    canvas = FigureCanvasTkAgg(figure, master=root)
    canvas.get_tk_widget().pack()
    root.update()

    def draw():
        axes.clear()
        axes.plot(t, y)
        canvas.draw()

    def limits(x0, x1, y0, y1):
        axes.set_xlim(x0, x1)
        axes.set_ylim(y0, y1)
        canvas.draw()

    report("matplotlib: line drawn", median(draw))
    whole = axes.get_xlim() + axes.get_ylim()
    report("matplotlib: zoom drawn", median(lambda: limits(20, 40, -2, 2)))
    report("matplotlib: whole drawn again", median(lambda: limits(*whole)))
