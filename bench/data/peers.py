# The peers' side of bench/data/run.sh: numpy.loadtxt, numpy.genfromtxt and
# gnuplot reading the same CSV file, numpy.fromfile the raw one; medians.
import subprocess
import sys
import time

import numpy as np

d = sys.argv[1]


def median(f, runs=5):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        f()
        times.append((time.perf_counter() - t0) * 1000)
    return sorted(times)[runs // 2]


def gnuplot(script):
    t0 = time.perf_counter()
    subprocess.run(["gnuplot", "-e", script], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return (time.perf_counter() - t0) * 1000


csv = f"{d}/1m.csv"
print("numpy %s" % np.__version__)
print("numpy.loadtxt    csv 1M rows  %8.1f ms" %
      median(lambda: np.loadtxt(csv, delimiter=",", skiprows=1, unpack=True), 3))
print("numpy.genfromtxt csv 1M rows  %8.1f ms" %
      median(lambda: np.genfromtxt(csv, delimiter=",", skip_header=1, unpack=True), 3))
# gnuplot reads every row of the file for stats; its start-up is taken off.
start = min(gnuplot("") for _ in range(3))
read = min(gnuplot("set datafile separator ','; stats '%s' using 1:2 nooutput" % csv)
           for _ in range(3))
version = subprocess.run(["gnuplot", "--version"], capture_output=True, text=True).stdout.strip()
print("%s stats csv 1M rows  %8.1f ms" % (version, read - start))
raw = f"{d}/100m.f32"
print("numpy.fromfile   raw 100M float32  %8.1f ms" %
      median(lambda: np.fromfile(raw, dtype="<f4"), 3))
