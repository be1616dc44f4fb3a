"""Times matplotlib's filled contours with their lines and labels
(contourf, contour and clabel, 10 levels) of the grid that
bench/contour/layer.tcl draws, saved as PDF at 89 x 60 mm with the Agg
backend, five times after one to warm up, and prints the median in
milliseconds."""
import os
import statistics
import tempfile
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

N = 1000
t = np.linspace(0.0, 1.0, N)
X, Y = np.meshgrid(t, t, indexing="ij")
Z = (np.sin(3 * X) * np.cos(2 * Y)
     + 0.5 * np.exp(-((X - 0.6) ** 2 + (Y - 0.4) ** 2) / 0.05))


def once(path):
    fig, ax = plt.subplots(figsize=(89 / 25.4, 60 / 25.4))
    filled = ax.contourf(X, Y, Z, levels=10, cmap="viridis")
    lines = ax.contour(X, Y, Z, levels=filled.levels, colors="k", linewidths=0.5)
    ax.clabel(lines, inline=True, fontsize=6)
    ax.set_xlabel("x (m)")
    ax.set_ylabel("y (m)")
    fig.savefig(path, format="pdf")
    plt.close(fig)


fd, path = tempfile.mkstemp(suffix=".pdf")
os.close(fd)
try:
    once(path)
    times = []
    for _ in range(5):
        start = time.perf_counter()
        once(path)
        times.append((time.perf_counter() - start) * 1000)
    print(f"{statistics.median(times):.1f}")
finally:
    os.remove(path)
