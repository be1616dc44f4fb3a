"""What the peer scripts read from a Google Benchmark JSON report."""
import json


def ours_ms(report, name):
    """The median real time of benchmark name in report, in milliseconds."""
    with open(report) as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("run_name") == name and b.get("aggregate_name") == "median":
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[b["time_unit"]]
            return b["real_time"] * scale
    raise SystemExit("no median for %s in %s" % (name, report))


def ours_single_ms(report, name):
    """The real time of the one run of benchmark name in report, ms."""
    with open(report) as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("run_name") == name and b.get("run_type") == "iteration":
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[b["time_unit"]]
            return b["real_time"] * scale
    raise SystemExit("no run of %s in %s" % (name, report))
