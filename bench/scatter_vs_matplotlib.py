"""Times scatter plots of a million points against matplotlib's scatter.

The points are those of bench/scatter_data.h (the same hash of each point's
number, here in numpy): two clusters of normal points and a uniform ground
in 0..1. Our times are bench/scatter_bench's: a whole file with the axes,
png on the default page (1100 x 850 pixels) and pdf. matplotlib draws the
same points on an 11 x 8.5 inch figure at 100 dpi with the Agg back end,
markers four points across (s = 16) in three kinds, and saves PNG and PDF;
each save is timed from the figure's creation to the closed file. The two
take turns, five times for each symbol and format (ours a run of
scatter_bench each time), and the medians are compared. Prints the times,
the file sizes and matplotlib's time over ours.

    python3 bench/scatter_vs_matplotlib.py [build-dir]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchreport import ours_single_ms  # noqa: E402

N = 1_000_000
REPEATS = 5
M64 = np.uint64(0xFFFFFFFFFFFFFFFF)


def uniform(i, k):
    """bench/scatter_data.h's vx_bench_uniform, element by element."""
    with np.errstate(over="ignore"):
        z = i * np.uint64(0x9E3779B97F4A7C15) + np.uint64(k) * np.uint64(0xBF58476D1CE4E5B9)
        z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
        z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
        z ^= z >> np.uint64(31)
    return (z >> np.uint64(11)).astype(np.float64) / 9007199254740992.0


def points():
    i = np.arange(N, dtype=np.uint64)
    a, b, c, d = (uniform(i, k) for k in range(4))
    r = np.sqrt(-2 * np.log(np.maximum(b, 1e-12)))
    t = 2 * np.pi * c
    first = d < 0.6
    cx = np.where(first, 0.35, 0.65)
    cy = np.where(first, 0.6, 0.35)
    s = np.where(first, 0.08, 0.05)
    x = np.clip(cx + s * r * np.cos(t), 0, 1)
    y = np.clip(cy + s * r * np.sin(t), 0, 1)
    ground = a < 0.3
    x = np.where(ground, b, x).astype(np.float32)
    y = np.where(ground, c, y).astype(np.float32)
    return x, y


# Our symbols and matplotlib's markers of the same look.
SYMBOLS = {
    "plus": dict(marker="+", c="g", linewidths=0.6),
    "circle": dict(marker="o", facecolors="none", edgecolors="g", linewidths=0.6),
    "filled_circle": dict(marker="o", c="g", linewidths=0.6, edgecolors="g"),
}


def matplotlib_once(tmp, x, y, symbol, fmt):
    """One save of the figure: milliseconds and the file's size."""
    path = os.path.join(tmp, "mpl." + fmt)
    start = time.perf_counter()
    fig = plt.figure(figsize=(11, 8.5), dpi=100)
    ax = fig.add_axes([0.1, 0.1, 0.8, 0.8])
    ax.set_xlim(0, 1)
    ax.set_ylim(0, 1)
    ax.scatter(x, y, s=16, **SYMBOLS[symbol])
    fig.savefig(path, format=fmt, dpi=100)
    plt.close(fig)
    return (time.perf_counter() - start) * 1000, os.path.getsize(path)


def ours_once(build, tmp, symbol, fmt):
    """One run of scatter_bench for the file: its mean time a file, ms."""
    report = os.path.join(tmp, "ours.json")
    name = "BM_ScatterFile/%s_%s" % (fmt, symbol)
    with open(report, "w") as out:
        subprocess.run([os.path.join(build, "bench", "scatter_bench"),
                        "--benchmark_filter=^%s$" % name, "--benchmark_repetitions=1",
                        "--benchmark_min_time=0.5", "--benchmark_format=json"],
                       check=True, stdout=out)
    return ours_single_ms(report, name)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    with tempfile.TemporaryDirectory() as tmp:
        x, y = points()
        print("a million scatter points, 11 x 8.5 in, png at 100 dpi; medians of %d runs "
              "taking turns (matplotlib %s)" % (REPEATS, matplotlib.__version__))
        print("| symbol | format | Vurdexter | matplotlib | matplotlib / Vurdexter |")
        print("|---|---|---|---|---|")
        for symbol in SYMBOLS:
            for fmt in ("png", "pdf"):
                ours, theirs = [], []
                for _ in range(REPEATS):
                    ours.append(ours_once(build, tmp, symbol, fmt))
                    ms, size = matplotlib_once(tmp, x, y, symbol, fmt)
                    theirs.append(ms)
                a, b = statistics.median(ours), statistics.median(theirs)
                print("| %s | %s | %.0f ms | %.0f ms (%d kB) | %.1f |"
                      % (symbol, fmt, a, b, size / 1000, b / a), flush=True)


if __name__ == "__main__":
    main()
