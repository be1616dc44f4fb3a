#!/bin/sh
# Checks that the layers call one way only: every symbol a layer's objects
# leave undefined is defined in that layer or below it, never only in a
# layer above it.
#   sh tools/check-layers.sh LAYER...
# Each LAYER, lowest first, is a static library or a list of object files
# joined with ':'. Prints each call in the wrong direction and exits 1 when
# there is one.
set -e
if [ $# -lt 2 ]; then
    echo "usage: check-layers.sh LAYER LAYER..." >&2
    exit 2
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# symbols LAYER: "D name" for each external symbol defined, "U name" for
# each one left undefined.
symbols() {
    old_ifs=$IFS
    IFS=:
    set -- $1
    IFS=$old_ifs
    for file in "$@"; do
        if [ ! -f "$file" ]; then
            echo "check-layers: no such file: $file" >&2
            exit 2
        fi
        nm -P -g "$file"
    done | awk 'NF >= 2 && $1 !~ /:$/ { print ($2 == "U" ? "U " : ($2 ~ /^[wv]$/ ? "W " : "D ")) $1 }'
}

n=0
names=""
for layer in "$@"; do
    n=$((n + 1))
    symbols "$layer" >"$tmp/$n"
    names="$names $(basename "$(echo "$layer" | cut -d: -f1)")"
done

# layer index -> name, for the messages
status=0
i=1
while [ "$i" -le "$n" ]; do
    # What this layer and those below it define.
    : >"$tmp/below"
    j=1
    while [ "$j" -le "$i" ]; do
        awk '$1 != "U" { print $2 }' "$tmp/$j" >>"$tmp/below"
        j=$((j + 1))
    done
    sort -u "$tmp/below" -o "$tmp/below"
    awk '$1 == "U" { print $2 }' "$tmp/$i" | sort -u >"$tmp/undefined"
    comm -23 "$tmp/undefined" "$tmp/below" >"$tmp/open"
    # Of what stays open, what a layer above defines.
    j=$((i + 1))
    while [ "$j" -le "$n" ]; do
        awk '$1 == "D" { print $2 }' "$tmp/$j" | sort -u >"$tmp/above"
        comm -12 "$tmp/open" "$tmp/above" >"$tmp/wrong"
        if [ -s "$tmp/wrong" ]; then
            status=1
            from=$(echo $names | cut -d' ' -f"$i")
            to=$(echo $names | cut -d' ' -f"$j")
            c++filt <"$tmp/wrong" | sed "s|^|$from calls up into $to: |"
        fi
        j=$((j + 1))
    done
    i=$((i + 1))
done
if [ "$status" -eq 0 ]; then
    echo "check-layers: $n layers, no call goes up"
fi
exit $status
