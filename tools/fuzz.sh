#!/bin/sh
# Runs the widget fuzzer (tests/tk/fuzz.tcl) seed after seed for a while,
# under a private Xvfb server, against a build's package:
#   sh tools/fuzz.sh ?build-dir? ?seconds? ?calls-per-seed? ?first-seed?
# A seed whose run crashes, hangs (two minutes) or ends the process with
# another status is reported with its last call, and the script exits 1.
# With the sanitizer build the sanitizer runtime is preloaded, as in CTest.
set -u
cd "$(dirname "$0")/.."
build=${1:-build-asan}
seconds=${2:-600}
calls=${3:-2000}
seed=${4:-1}
if [ -z "${VX_FUZZ_INNER:-}" ]; then
    export VX_FUZZ_INNER=1
    exec sh tools/with-xvfb.sh sh "$0" "$build" "$seconds" "$calls" "$seed"
fi
export TCLLIBPATH="$PWD/$build/lib"
script="$PWD/tests/tk/fuzz.tcl"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:handle_segv=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
preload=
if grep -q 'VX_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    # The C++ runtime loads with the sanitizer's, so that it finds the
    # exception functions it wraps.
    preload="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libstdc++.so.6)"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vxfuzz.XXXXXX") || exit 2
end=$(( $(date +%s) + seconds ))
runs=0
total=0
errors=0
status=0
while [ "$(date +%s)" -lt "$end" ]; do
    ( cd "$work" && LD_PRELOAD="$preload" timeout 120 wish "$script" \
        "$seed" "$calls" "$work/last" >"$work/out" 2>"$work/err" ) 2>/dev/null
    rc=$?
    if [ $rc -ne 0 ] || ! grep -q "^fuzz: seed $seed, $calls calls" "$work/out"; then
        echo "fuzz: seed $seed failed (status $rc): $(cat "$work/last" 2>/dev/null)"
        # The sanitizer's report begins with its finding and the first frames.
        grep -m1 -A8 -e 'runtime error' -e 'ERROR: AddressSanitizer' "$work/err"
        tail -20 "$work/err"
        status=1
        break
    fi
    e=$(sed -n "s/^fuzz: seed $seed, $calls calls, \([0-9]*\) errors$/\1/p" "$work/out")
    runs=$((runs + 1))
    total=$((total + calls))
    errors=$((errors + e))
    seed=$((seed + 1))
done
echo "fuzz: $runs seeds, $total calls ($errors refused with an error), in $seconds s, status $status"
rm -rf "$work"
exit $status
