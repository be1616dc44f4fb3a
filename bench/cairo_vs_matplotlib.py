"""Times the pdf, svg and png devices against matplotlib on the same line.

The line is the one of bench/cairo_bench.cpp: one million points, a slow
sine (four periods), x from 0 to n. matplotlib draws it on a 10 x 8 inch
figure at 100 dpi with the Agg back end and saves it as PDF, SVG and PNG;
each save is timed from the figure's creation to the closed file, the best
of a few runs. Then the same as PNG with a million points of uniform noise
in -1..1 instead, the densest line a raster is handed. Our times come from
cairo_bench, run here in the same session. Prints a table of times, file
sizes and ratios.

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


def matplotlib_time(tmp, x, y, fmt):
    path = os.path.join(tmp, "mpl." + fmt)
    best = None
    for _ in range(RUNS):
        start = time.perf_counter()
        fig = plt.figure(figsize=(10, 8), dpi=100)
        ax = fig.add_subplot()
        ax.plot(x, y)
        fig.savefig(path, format=fmt, dpi=100)
        plt.close(fig)
        t = time.perf_counter() - start
        best = t if best is None else min(best, t)
    return best * 1000, os.path.getsize(path)


def matplotlib_times(tmp):
    x = np.arange(N, dtype=np.float64)
    y = np.sin(2 * np.pi * 4.0 * x / N)
    out = {fmt: matplotlib_time(tmp, x, y, fmt) for fmt in ("pdf", "svg", "png")}
    noise = np.random.default_rng(12345).uniform(-1.0, 1.0, N)
    out["noisy png"] = matplotlib_time(tmp, x, noise, "png")
    return out


def our_times(build):
    exe = os.path.join(build, "bench", "cairo_bench")
    res = subprocess.run([exe, "--benchmark_format=json", "--benchmark_min_time=0.5"],
                         check=True, capture_output=True, text=True)
    out = {}
    for b in json.loads(res.stdout)["benchmarks"]:
        family, dev = b["name"].split("/")[:2]
        ms = b["real_time"] if b["time_unit"] == "ms" else b["real_time"] / 1e6
        key = "noisy " + dev if "Noisy" in family else dev
        out[key] = (ms, int(b["bytes"]))
    return out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    ours = our_times(build)
    with tempfile.TemporaryDirectory() as tmp:
        theirs = matplotlib_times(tmp)
    print("one million points, 10 x 8 in, 100 dpi (matplotlib %s)" % matplotlib.__version__)
    print("%-9s %9s %14s %8s %12s %14s" % ("format", "vurdex ms", "matplotlib ms", "speed-up",
                                           "vurdex bytes", "matplotlib bytes"))
    for fmt in ("pdf", "svg", "png", "noisy png"):
        t, b = ours[fmt]
        mt, mb = theirs[fmt]
        print("%-9s %9.1f %14.1f %7.1fx %12d %14d" % (fmt, t, mt, mt / t, b, mb))
    t, b = ours["psc"]
    print("%-9s %9.1f %14s %8s %12d %14s" % ("psc", t, "-", "-", b, "-"))
    print("noisy png / smooth png: %.2f" % (ours["noisy png"][0] / ours["png"][0]))


if __name__ == "__main__":
    main()
