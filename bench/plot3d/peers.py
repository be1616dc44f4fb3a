"""Times gnuplot's hidden-line surface (set hidden3d, splot to the
postscript eps terminal) and matplotlib's plot_surface with a colour map
(saved as EPS) on the grid bench/plot3d_bench.cpp draws, and prints them
beside that benchmark's times (its JSON output, the first argument) with
the ratios."""
import logging
import os
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchreport import file_median_ms, ours_ms  # noqa: E402

# Its panes are drawn opaque in EPS; the warning about that says nothing here.
logging.getLogger("matplotlib.backends.backend_ps").setLevel(logging.ERROR)

N = 200
REPEATS = 5
FUNCTION = "sin(3*x)*cos(2*y) + 0.5*exp(-((x-0.6)**2 + (y-0.4)**2)/0.05)"

# The benchmark's grid: row i at x = i / 199, column j at y = j / 199.
t = np.linspace(0.0, 1.0, N)
X, Y = np.meshgrid(t, t, indexing="ij")
Z = (np.sin(3 * X) * np.cos(2 * Y)
     + 0.5 * np.exp(-((X - 0.6) ** 2 + (Y - 0.4) ** 2) / 0.05)).astype(np.float32)


def median_ms(one_file, suffix):
    return file_median_ms(one_file, suffix, REPEATS)


def gnuplot_file(path):
    # 200 iso-lines each way over the unit square: the same 200 x 200 grid.
    script = "\n".join([
        "set terminal postscript eps color",
        "set output '%s'" % path,
        "set isosamples %d,%d" % (N, N),
        "set samples %d,%d" % (N, N),
        "set xrange [0:1]",
        "set yrange [0:1]",
        "set view 60,30",
        "set hidden3d",
        "unset key",
        "f(x,y) = " + FUNCTION,
        "splot f(x,y) with lines",
        "",
    ])
    subprocess.run(["gnuplot"], input=script.encode(), check=True)


def matplotlib_file(path):
    fig = plt.figure()
    ax = fig.add_subplot(projection="3d")
    ax.plot_surface(X, Y, Z, cmap="viridis", rstride=1, cstride=1)
    fig.savefig(path, format="eps")
    plt.close(fig)


version = subprocess.run(["gnuplot", "--version"], capture_output=True, text=True).stdout.strip()
rows = [
    ("hidden lines: plot3d (opt 3) / gnuplot hidden3d", "gnuplot",
     ours_ms(sys.argv[1], "BM_Plot3dHiddenLines"), median_ms(gnuplot_file, ".eps")),
    ("shaded surface: vxsurf3d (colour, 10 floor contours) / matplotlib plot_surface",
     "matplotlib", ours_ms(sys.argv[1], "BM_Surf3dColourAndContours"),
     median_ms(matplotlib_file, ".eps")),
]
print("200 x 200 grid, medians of %d files each; %s, matplotlib %s"
      % (REPEATS, version, matplotlib.__version__))
print("| | Vurdexter (PostScript) | peer (EPS) | peer / Vurdexter |")
print("|---|---|---|---|")
for name, peer, ours, theirs in rows:
    print("| %s | %.0f ms | %.0f ms (%s) | %.1f |" % (name, ours, theirs, peer, theirs / ours))
