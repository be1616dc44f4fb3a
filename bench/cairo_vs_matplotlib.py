"""Times the pdf, svg and png devices against matplotlib on the same line.

The line is the one of bench/cairo_bench.cpp: one million points, a slow
sine (four periods), x from 0 to n. matplotlib draws it on a 10 x 8 inch
figure at 100 dpi with the Agg back end and saves it as PDF, SVG and PNG,
and again on a figure of one journal column, 89 x 60 mm (PNG at 300 dpi);
each save is timed from the figure's creation to the closed file, the best
of a few runs. Then the page as PNG with a million points of uniform noise
in -1..1 instead, the densest line a raster is handed. Our times come from
cairo_bench, run here in the same session. Prints a table of times, file
sizes and ratios for each.

    python3 bench/cairo_vs_matplotlib.py [build-dir]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

N = 1_000_000
RUNS = 3


def matplotlib_time(tmp, x, y, fmt, figsize, dpi):
    path = os.path.join(tmp, "mpl." + fmt)
    best = None
    for _ in range(RUNS):
        start = time.perf_counter()
        fig = plt.figure(figsize=figsize, dpi=dpi)
        ax = fig.add_subplot()
        ax.plot(x, y)
        fig.savefig(path, format=fmt, dpi=dpi)
        plt.close(fig)
        t = time.perf_counter() - start
        best = t if best is None else min(best, t)
    return best * 1000, os.path.getsize(path)


def matplotlib_times(tmp, figsize, dpi):
    x = np.arange(N, dtype=np.float64)
    y = np.sin(2 * np.pi * 4.0 * x / N)
    return {fmt: matplotlib_time(tmp, x, y, fmt, figsize, dpi) for fmt in ("pdf", "svg", "png")}


def matplotlib_noise(tmp):
    x = np.arange(N, dtype=np.float64)
    y = np.random.default_rng(12345).uniform(-1.0, 1.0, N)
    return matplotlib_time(tmp, x, y, "png", (10, 8), 100)


def our_times(build):
    exe = os.path.join(build, "bench", "cairo_bench")
    res = subprocess.run([exe, "--benchmark_format=json", "--benchmark_min_time=0.5",
                          "--benchmark_filter=BM_Million"],
                         check=True, capture_output=True, text=True)
    out = {}
    for b in json.loads(res.stdout)["benchmarks"]:
        kind, dev = b["name"].split("/")[-2:]
        ms = b["real_time"] if b["time_unit"] == "ms" else b["real_time"] / 1e6
        out[(kind, dev)] = (ms, int(b["bytes"]))
    return out


def table(title, ours, theirs, kind):
    print(title)
    print("%-6s %12s %14s %8s %12s %14s" % ("format", "vurdex ms", "matplotlib ms", "speed-up",
                                           "vurdex bytes", "matplotlib bytes"))
    for fmt in ("pdf", "svg", "png"):
        t, b = ours[(kind, fmt)]
        mt, mb = theirs[fmt]
        print("%-6s %12.1f %14.1f %7.1fx %12d %14d" % (fmt, t, mt, mt / t, b, mb))
    t, b = ours[(kind, "psc")]
    print("%-6s %12.1f %14s %8s %12d %14s" % ("psc", t, "-", "-", b, "-"))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    ours = our_times(build)
    with tempfile.TemporaryDirectory() as tmp:
        page = matplotlib_times(tmp, (10, 8), 100)
        column = matplotlib_times(tmp, (89 / 25.4, 60 / 25.4), 300)
        noise = matplotlib_noise(tmp)
    version = matplotlib.__version__
    table("one million points, 10 x 8 in, 100 dpi (matplotlib %s)" % version, ours, page,
          "BM_MillionPointFile")
    print()
    table("the same on 89 x 60 mm, png at 300 dpi (matplotlib %s)" % version, ours, column,
          "BM_MillionPointFigure")
    print()
    t, b = ours[("BM_MillionNoisyPoints", "png")]
    smooth = ours[("BM_MillionPointFile", "png")][0]
    print("a million points of uniform noise, 10 x 8 in, png at 100 dpi")
    print("vurdex %.1f ms (%.2f x the slow sine's png), matplotlib %.1f ms: %.1fx" %
          (t, t / smooth, noise[0], noise[0] / t))


if __name__ == "__main__":
    main()
