#!/bin/sh
# Runs a command with DISPLAY set to a private Xvfb server, which is started
# for it and stopped afterwards. The server picks a free display number
# itself (-displayfd), so that several of these may run at once. The
# command's exit status is returned; its standard input is /dev/null.
#   tools/with-xvfb.sh [-screen WxHxD] command ?arg ...?
screen=1280x1024x24
if [ "$1" = "-screen" ]; then screen=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [-screen WxHxD] command ?arg ...?" >&2; exit 2; }
command -v Xvfb >/dev/null 2>&1 || { echo "$0: Xvfb not found" >&2; exit 2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vxxvfb.XXXXXX") || exit 2
env -u LD_PRELOAD Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$tmp/display" \
    >"$tmp/log" 2>&1 &
server=$!
stop() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$tmp"
}
trap 'stop; exit 130' INT TERM

# The number is written once the server accepts connections.
tries=0
while [ ! -s "$tmp/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ $tries -ge 200 ]; then
        echo "$0: Xvfb did not start:" >&2
        cat "$tmp/log" >&2
        stop
        exit 2
    fi
    tries=$((tries + 1))
    sleep 0.05
done
DISPLAY=:$(head -n 1 "$tmp/display")
export DISPLAY
"$@" </dev/null
status=$?
stop
exit $status
