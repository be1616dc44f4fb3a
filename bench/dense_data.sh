#!/bin/sh
# Dense data in one run, against the peers: a million scatter points in the
# widget against a BLT graph (drawn and zoomed, 1000 x 800 under Xvfb, five
# repetitions of each taking turns at random, medians); the same points
# saved as png and pdf against matplotlib's scatter (bench/scatter_vs_
# matplotlib.py, five turns each); the size of a million symbols' and of a
# ten-million-point line's PostScript file; a series of ten million points
# through the plotting layer against the plotting commands (bench/tk/
# layer_series.sh). The peers (Debian's blt, python3-matplotlib) are
# installed by the scripts that time them when they are missing.
#   sh bench/dense_data.sh [build-dir]
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --build "$build" --target scatter_bench ps_bench tk_bench >/dev/null

echo "== A million scatter points in a 1000 x 800 window, against BLT"
sh bench/tk/run.sh "$build" --benchmark_filter=scatter --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$tmp/tk.json" --benchmark_out_format=json >/dev/null
python3 - "$tmp/tk.json" <<'EOF'
import json, sys
data = json.load(open(sys.argv[1]))
median = {b["run_name"]: b["real_time"] for b in data["benchmarks"]
          if b.get("aggregate_name") == "median"}
print("| symbol | step | vxframe | BLT | vxframe / BLT |")
print("|---|---|---|---|---|")
for symbol in ("plus", "circle", "filled_circle"):
    for step in ("draw", "zoom"):
        tail = "_scatter_%s/%s/1M/iterations:6" % (step, symbol)
        ours, theirs = median["vxframe" + tail], median["blt" + tail]
        print("| %s | %s | %.1f ms | %.1f ms | %.2f |" % (symbol, step, ours, theirs, ours / theirs))
EOF

echo
echo "== The same points saved, against matplotlib"
sh bench/scatter_vs_matplotlib.sh "$build"

echo
echo "== PostScript files of dense data (psc)"
"$build/bench/scatter_bench" --benchmark_filter=psc --benchmark_min_time=0.2 \
    --benchmark_format=json >"$tmp/psc.json" 2>/dev/null
"$build/bench/ps_bench" --benchmark_filter=TenMillionPointFile --benchmark_min_time=0.2 \
    --benchmark_format=json >"$tmp/ps.json" 2>/dev/null
python3 - "$tmp/psc.json" "$tmp/ps.json" <<'EOF'
import json, sys
rows = []
for path in sys.argv[1:]:
    for b in json.load(open(path))["benchmarks"]:
        size = b.get("bytes", b.get("file_bytes"))
        rows.append((b["name"], b["real_time"], size))
print("| file | time | size |")
print("|---|---|---|")
for name, ms, size in rows:
    what = {"BM_TenMillionPointFile": "a line of 10 million points"}.get(
        name, "a million symbols, " + name.split("_", 2)[-1].replace("_", " "))
    print("| %s | %.0f ms | %.2f MB |" % (what, ms, size / 1e6))
EOF

echo
echo "== A series of ten million points: the layer against the plotting commands"
sh bench/tk/layer_series.sh "$build"
