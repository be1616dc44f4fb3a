"""Times matplotlib's plot_surface of the grid bench/plot3d_bench.cpp draws,
saved as PNG on a figure of the pixels of our page (11 x 8.5 in at 100 dpi),
and prints it beside BM_Surf3dLitPng's time (its JSON report, the first
argument) with the ratios: coloured by a colour map, as plot_surface
draws by default with one, and lit by LightSource shading of the colours,
as matplotlib's own gallery lights a surface."""
import os
import statistics
import sys
import tempfile
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib import cm  # noqa: E402
from matplotlib.colors import LightSource  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchreport import ours_ms  # noqa: E402

N = 200
REPEATS = 5

# The benchmark's grid: row i at x = i / 199, column j at y = j / 199.
t = np.linspace(0.0, 1.0, N)
X, Y = np.meshgrid(t, t, indexing="ij")
Z = (np.sin(3 * X) * np.cos(2 * Y)
     + 0.5 * np.exp(-((X - 0.6) ** 2 + (Y - 0.4) ** 2) / 0.05)).astype(np.float32)


def coloured(path):
    fig = plt.figure(figsize=(11, 8.5), dpi=100)
    ax = fig.add_subplot(projection="3d")
    ax.view_init(30, 30)
    ax.plot_surface(X, Y, Z, cmap="viridis", rstride=1, cstride=1)
    fig.savefig(path, format="png", dpi=100)
    plt.close(fig)


def lit(path):
    fig = plt.figure(figsize=(11, 8.5), dpi=100)
    ax = fig.add_subplot(projection="3d")
    ax.view_init(30, 30)
    rgb = LightSource(315, 45).shade(Z, cmap=cm.viridis, blend_mode="soft")
    ax.plot_surface(X, Y, Z, facecolors=rgb, rstride=1, cstride=1, linewidth=0,
                    antialiased=False, shade=False)
    fig.savefig(path, format="png", dpi=100)
    plt.close(fig)


def median_ms(one_file):
    fd, path = tempfile.mkstemp(suffix=".png")
    os.close(fd)
    try:
        one_file(path)  # warm-up
        times = []
        for _ in range(REPEATS):
            start = time.perf_counter()
            one_file(path)
            times.append((time.perf_counter() - start) * 1000)
        return statistics.median(times)
    finally:
        os.remove(path)


ours = ours_ms(sys.argv[1], "BM_Surf3dLitPng")
print("lit 200 x 200 surface to PNG, 1100 x 850 pixels, medians of %d files each; matplotlib %s"
      % (REPEATS, matplotlib.__version__))
print("| peer | Vurdexter (vxsurf3d, opt 256 + 4) | peer | peer / Vurdexter |")
print("|---|---|---|---|")
for name, one_file in (("plot_surface, cmap viridis", coloured),
                       ("plot_surface, LightSource shading", lit)):
    theirs = median_ms(one_file)
    print("| %s | %.0f ms | %.0f ms | %.1f |" % (name, ours, theirs, theirs / ours))
