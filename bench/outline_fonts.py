"""What outline text costs a saved page, on each cairo device.

The page of bench/cairo_bench.cpp (one line of a million points on a framed
graph) with a title and axis labels, written in the stroke fonts as the
library writes it by default and in the sans family's outline fonts, and the
page without labels. Runs are interleaved and repeated; the table gives the
best and the median of each and the ratio of outline to stroke. A further
column times the first labelled file of a fresh process, which also finds
the faces (fontconfig's start).

    python3 bench/outline_fonts.py [build-dir]
"""
import json
import os
import statistics
import subprocess
import sys

ROUNDS = 7
FRESH = 5


def run(exe, pattern, extra):
    res = subprocess.run([exe, "--benchmark_format=json", "--benchmark_filter=" + pattern] + extra,
                         check=True, capture_output=True, text=True)
    out = {}
    for b in json.loads(res.stdout)["benchmarks"]:
        ms = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[b["time_unit"]]
        out.setdefault(b["run_name"] if "run_name" in b else b["name"], []).append(ms)
    return out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    exe = os.path.join(build, "bench", "cairo_bench")
    times = {}
    pattern = "BM_MillionPointFile/(pdf|svg|png)$|BM_LabelledFile"
    for _ in range(ROUNDS):
        for name, ms in run(exe, pattern, ["--benchmark_min_time=0.3"]).items():
            times.setdefault(name, []).extend(ms)
    first = {}
    for dev in ("pdf", "svg", "png"):
        for family in ("stroke", "sans"):
            name = "BM_LabelledFile/%s_%s" % (dev, family)
            for _ in range(FRESH):
                ms = run(exe, name + "$", ["--benchmark_min_time=0"])[name]
                first.setdefault(name, []).extend(ms)

    print("%-6s %16s %16s %16s %9s %9s %14s" % ("device", "no labels", "stroke labels",
                                                 "outline labels", "ratio", "(median)",
                                                 "first file +"))
    for dev in ("pdf", "svg", "png"):
        plain = times["BM_MillionPointFile/" + dev]
        stroke = times["BM_LabelledFile/%s_stroke" % dev]
        sans = times["BM_LabelledFile/%s_sans" % dev]
        f_stroke = min(first["BM_LabelledFile/%s_stroke" % dev])
        f_sans = min(first["BM_LabelledFile/%s_sans" % dev])
        cell = lambda t: "%6.1f (%6.1f) ms" % (min(t), statistics.median(t))
        print("%-6s %16s %16s %16s %8.2fx %8.2fx %11.1f ms" % (
            dev, cell(plain), cell(stroke), cell(sans), min(sans) / min(stroke),
            statistics.median(sans) / statistics.median(stroke), f_sans - f_stroke))


if __name__ == "__main__":
    main()
