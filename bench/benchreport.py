"""What the peer scripts share: the times read from a Google Benchmark
JSON report, and the median time of a peer writing one file."""
import json
import os
import statistics
import tempfile
import time


def _real_ms(report, name, key, value, what):
    with open(report) as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("run_name") == name and b.get(key) == value:
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[b["time_unit"]]
            return b["real_time"] * scale
    raise SystemExit("no %s %s in %s" % (what, name, report))


def ours_ms(report, name):
    """The median real time of benchmark name in report, in milliseconds."""
    return _real_ms(report, name, "aggregate_name", "median", "median for")


def ours_single_ms(report, name):
    """The real time of the one run of benchmark name in report, ms."""
    return _real_ms(report, name, "run_type", "iteration", "run of")


def file_median_ms(write, suffix, repeats):
    """The median time in milliseconds of write(path) making a file of that
    suffix, over repeats runs after one to warm up."""
    fd, path = tempfile.mkstemp(suffix=suffix)
    os.close(fd)
    try:
        write(path)
        times = []
        for _ in range(repeats):
            start = time.perf_counter()
            write(path)
            times.append((time.perf_counter() - start) * 1000)
        return statistics.median(times)
    finally:
        os.remove(path)
