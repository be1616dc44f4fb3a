#!/bin/sh
# A series of 10 million points through the plotting layer against the
# plotting commands on the same two matrices: five runs of each, taking
# turns, each in a fresh wish under a private Xvfb; prints the medians of
# the time and of the peak resident size, and the layer's ratios: for the
# first plot of a process, and for one after a first plot of ten points
# (what the first plot costs once left out).
#   sh bench/tk/layer_series.sh [build-dir] [points]
cd "$(dirname "$0")/../.."
build=${1:-build}
n=${2:-10000000}
out=$(mktemp)
trap 'rm -f "$out" "$out.cold" "$out.warm"' EXIT
for run in 1 2 3 4 5; do
    for mode in cold warm; do
        for path in matrix layer; do
            TCLLIBPATH="$PWD/$build/lib" sh tools/with-xvfb.sh -screen 1280x1024x24 \
                wish bench/tk/layer_series.tcl $path $n $mode >>"$out.$mode"
        done
    done
done
for mode in cold warm; do
    case $mode in
        cold) echo "the first plot of a process:" ;;
        warm) echo "after a first plot of ten points:" ;;
    esac
    awk -v n="$n" '
    function median(a, k,   i, j, t) {
        for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++)
            if (a[j] < a[i]) {t = a[i]; a[i] = a[j]; a[j] = t}
        return a[int((k + 1) / 2)]
    }
    {k[$1]++; ms[$1, k[$1]] = $2; mb[$1, k[$1]] = $3}
    END {
        for (p in k) {
            for (i = 1; i <= k[p]; i++) {t[i] = ms[p, i]; m[i] = mb[p, i]}
            tm[p] = median(t, k[p]); pm[p] = median(m, k[p])
        }
        printf "%d points, medians of 5 runs each\n", n
        printf "| path | time | peak resident |\n|---|---|---|\n"
        printf "| plotting commands (vxenv, vxline) | %.1f ms | %.0f MB |\n", tm["matrix"], pm["matrix"]
        printf "| layer (vurdex::plot, vurdex::series) | %.1f ms | %.0f MB |\n", tm["layer"], pm["layer"]
        printf "| layer / commands | %.2f | %.2f |\n", tm["layer"] / tm["matrix"], pm["layer"] / pm["matrix"]
    }' "$out.$mode"
done
