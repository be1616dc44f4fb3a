"""What outline text costs a saved figure, on each cairo device.

The figure of bench/cairo_bench.cpp (89 x 60 mm, png at 300 dpi: one line
of a million points on a framed graph) with a title and axis labels,
written in the stroke fonts as the library writes it by default and in the
sans family's outline fonts, and the figure without labels. Runs are
interleaved and repeated; the table gives the best and the median of each.
The same figures without their line time the text alone, apart from the
line's much larger and noisier time: "text cost" is what outline labels
take more than stroked ones, as a share of the figure without labels. A
last column times the first labelled file of fresh processes, which also
finds the faces (fontconfig's start); later files reuse them.

    python3 bench/outline_fonts.py [build-dir]
"""
import json
import os
import statistics
import subprocess
import sys

ROUNDS = 7
FRESH = 5
DEVICES = ("pdf", "svg", "png")


def run(exe, pattern, extra):
    res = subprocess.run([exe, "--benchmark_format=json", "--benchmark_filter=" + pattern] + extra,
                         check=True, capture_output=True, text=True)
    out = {}
    for b in json.loads(res.stdout)["benchmarks"]:
        ms = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[b["time_unit"]]
        out.setdefault(b.get("run_name", b["name"]), []).append(ms)
    return out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    exe = os.path.join(build, "bench", "cairo_bench")
    times = {}
    pattern = "BM_MillionPointFigure/(pdf|svg|png)$|BM_LabelledFile|BM_LabelsOnly"
    for _ in range(ROUNDS):
        for name, ms in run(exe, pattern, ["--benchmark_min_time=0.3"]).items():
            times.setdefault(name, []).extend(ms)
    first = {}
    for dev in DEVICES:
        for family in ("stroke", "sans"):
            name = "BM_LabelledFile/%s_%s" % (dev, family)
            for _ in range(FRESH):
                first.setdefault(name, []).extend(run(exe, name + "$", ["--benchmark_min_time=0"])[name])

    cell = lambda t: "%6.1f (%6.1f)" % (min(t), statistics.median(t))
    print("%-6s %16s %16s %16s %15s %15s %10s %12s" % (
        "device", "no labels ms", "stroke labels", "outline labels", "text: stroke",
        "text: outline", "text cost", "first file +"))
    for dev in DEVICES:
        plain = times["BM_MillionPointFigure/" + dev]
        stroke = times["BM_LabelledFile/%s_stroke" % dev]
        sans = times["BM_LabelledFile/%s_sans" % dev]
        only_stroke = times["BM_LabelsOnly/%s_stroke" % dev]
        only_sans = times["BM_LabelsOnly/%s_sans" % dev]
        cost = (min(only_sans) - min(only_stroke)) / min(plain)
        f_extra = min(first["BM_LabelledFile/%s_sans" % dev]) - \
            min(first["BM_LabelledFile/%s_stroke" % dev])
        print("%-6s %16s %16s %16s %15s %15s %+9.1f%% %9.1f ms" % (
            dev, cell(plain), cell(stroke), cell(sans), cell(only_stroke), cell(only_sans),
            100 * cost, f_extra))


if __name__ == "__main__":
    main()
