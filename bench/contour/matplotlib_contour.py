"""Times matplotlib's contour (10 levels) and contourf (10 bands) of the
grid bench/contour_bench.cpp draws, each saved as EPS with the Agg
backend, and contourf saved as PDF and as PNG on a page of 11 x 8.5 inches
at 100 dpi (our pdf and png page), and prints them beside that benchmark's
times (its JSON output, the first argument) with the ratios."""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchreport import file_median_ms, ours_ms  # noqa: E402

N = 1000
BANDS = 10
REPEATS = 5

# The benchmark's field: row i at x = i / 999, column j at y = j / 999.
t = np.linspace(0.0, 1.0, N)
X, Y = np.meshgrid(t, t, indexing="ij")
Z = (np.sin(3 * X) * np.cos(2 * Y)
     + 0.5 * np.exp(-((X - 0.6) ** 2 + (Y - 0.4) ** 2) / 0.05)).astype(np.float32)
lo, hi = float(Z.min()), float(Z.max())
levels = lo + (hi - lo) * (np.arange(BANDS) + 0.5) / BANDS
limits = lo + (hi - lo) * np.arange(BANDS + 1) / BANDS


def one_file(kind, path, fmt="eps"):
    if fmt == "eps":
        fig, ax = plt.subplots()
    else:
        fig, ax = plt.subplots(figsize=(11, 8.5), dpi=100)
    ax.set_xlim(0, 1)
    ax.set_ylim(0, 1)
    if kind == "contour":
        ax.contour(X, Y, Z, levels=levels)
    else:
        ax.contourf(X, Y, Z, levels=limits)
    fig.savefig(path, format=fmt)
    plt.close(fig)


def median_ms(kind, fmt="eps"):
    return file_median_ms(lambda path: one_file(kind, path, fmt), "." + fmt, REPEATS)


rows = [
    ("contour, 10 levels, PostScript / EPS", ours_ms(sys.argv[1], "BM_Contour10Levels"),
     median_ms("contour")),
    ("shades, 10 bands, PostScript / EPS", ours_ms(sys.argv[1], "BM_Shades10Bands"),
     median_ms("contourf")),
    ("shades, 10 bands, PDF", ours_ms(sys.argv[1], "BM_Shades10BandsOn/pdf"),
     median_ms("contourf", "pdf")),
    ("shades, 10 bands, PNG", ours_ms(sys.argv[1], "BM_Shades10BandsOn/png"),
     median_ms("contourf", "png")),
]
print("1000 x 1000 grid, medians of %d files each, matplotlib %s"
      % (REPEATS, matplotlib.__version__))
print("| | Vurdexter | matplotlib (contour, contourf) | matplotlib / Vurdexter |")
print("|---|---|---|---|")
for name, ours, theirs in rows:
    print("| %s | %.0f ms | %.0f ms | %.1f |" % (name, ours, theirs, theirs / ours))
