#!/bin/sh
# Sets up, builds and runs the whole test suite three times: against the
# system's Tcl/Tk 8.6, once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, and against Tcl/Tk 9.0 built from Debian's
# sources (tools/setup-tcl9.sh). Each pass says which Tcl it runs on.
set -e
cd "$(dirname "$0")/.."
sh tools/setup-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

# The patch level of the Tcl a build directory was configured with.
tcl_of() {
    tclsh=$(sed -n 's/^VX_TCLSH:FILEPATH=//p' "$1/CMakeCache.txt")
    echo 'puts [info patchlevel]' | "$tclsh"
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "== Tcl/Tk $(tcl_of build): build/"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_BUILD_BENCH=OFF >/dev/null
echo "== Tcl/Tk $(tcl_of build-asan), sanitizers: build-asan/"
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE nosan
unset ASAN_OPTIONS UBSAN_OPTIONS

sh tools/setup-tcl9.sh
cmake -S . -B build-tcl9 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_TCL_PREFIX="$PWD/build/tcl9" \
    -DVX_BUILD_BENCH=OFF >/dev/null
echo "== Tcl/Tk $(tcl_of build-tcl9): build-tcl9/"
# Counts narrowed from Tcl_Size without a word are warnings of the binding;
# against 9.0, where Tcl_Size is wider than int, there must be none.
status=0
cmake --build build-tcl9 -j "$jobs" >build-tcl9/build.log 2>&1 || status=$?
cat build-tcl9/build.log
[ "$status" = 0 ] || exit "$status"
sizes='(Tcl_Size|long int|long unsigned int|ptrdiff_t|size_t)'
if LC_ALL=C grep -E "warning: (conversion from .*$sizes.* to .*(int|short).* may change value|narrowing conversion)" \
    build-tcl9/build.log; then
    echo "The build against Tcl 9.0 narrows sizes without saying so (above)." >&2
    exit 1
fi
ctest --test-dir build-tcl9 --output-on-failure -j "$jobs"
