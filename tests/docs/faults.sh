#!/bin/sh
# Puts one fault at a time into a copy of the manual and requires
# vxmanual check to fail naming it, then vxmanual update to mend what it
# can mend (the usage lines) and nothing else.
#   faults.sh vxmanual docs-directory scratch-directory
set -u
tool=$1 docs=$2 scratch=$3
failures=0

fresh() {
    rm -rf "$scratch"
    mkdir -p "$scratch"
    cp -r "$docs"/. "$scratch"/
}

# expect_fault description expected-message
expect_fault() {
    out=$("$tool" check "$scratch" 2>&1)
    status=$?
    if [ $status -ne 1 ] || ! printf '%s\n' "$out" | grep -qF -- "$2"; then
        echo "FAIL: $1: status $status, wanted a message with: $2"
        printf '%s\n' "$out" | head -5
        failures=$((failures + 1))
    fi
}

expect_clean() {
    if ! out=$("$tool" check "$scratch" 2>&1); then
        echo "FAIL: $1"
        printf '%s\n' "$out" | head -5
        failures=$((failures + 1))
    fi
}

fresh
expect_clean "the manual as committed"

# A usage line that differs from the table, then update mends it.
fresh
sed -i 's/^vxenv xmin xmax ymin ymax just axis$/vxenv xmin xmax ymin ymax axis just/' \
    "$scratch/commands.md"
expect_fault "a changed usage line" "commands.md:"
expect_fault "a changed usage line is named" "the usage lines of vxenv differ"
"$tool" update "$scratch" >/dev/null 2>&1
expect_clean "update restores the usage line"
cmp -s "$docs/commands.md" "$scratch/commands.md" ||
    { echo "FAIL: update changed more than the usage line"; failures=$((failures + 1)); }

# An entry left out: update cannot write the prose, so it stays a fault.
fresh
sed -i 's/^### vxbox$/### The frame/' "$scratch/commands.md"
expect_fault "a command without an entry" "vxbox has no entry"
"$tool" update "$scratch" >/dev/null 2>&1
expect_fault "update does not invent an entry" "vxbox has no entry"

# An entry for a command the table does not have.
fresh
printf '\n### vxnothing\n\n```usage\nvxnothing\n```\n' >>"$scratch/commands.md"
expect_fault "an entry of no command" "\"vxnothing\" is not a plotting command"

# Two entries for one command.
fresh
printf '\n### vxjoin\n\n```usage\nvxjoin x1 y1 x2 y2\n```\n' >>"$scratch/commands.md"
expect_fault "a second entry" "\"vxjoin\" has a second entry"

# Widget sub-commands and options, stream options.
fresh
sed -i 's/^pathName view zoom xmin ymin xmax ymax ?wait?$/pathName view zoom box/' \
    "$scratch/widget.md"
expect_fault "a sub-command usage line" "the usage lines of view differ"
fresh
sed -i 's/^### -relief$/### Relief/' "$scratch/widget.md"
expect_fault "an option without an entry" "-relief has no entry"
fresh
sed -i 's/^vxsetopt -fsiz size\[kKmMgG\]$/vxsetopt -fsiz size/' "$scratch/options.md"
expect_fault "a stream option's usage line" "the usage lines of fsiz differ"

# The manual pages.
fresh
sed -i '/^\\fIpathName\\fR \\fBredraw\\fR$/d' "$scratch/man/vxframe.n"
expect_fault "a sub-command missing from vxframe.n" "no paragraph for \"pathName redraw\""
fresh
sed -i '/^\\fImatrixName\\fR \\fBredim\\fR/d' "$scratch/man/matrix.n"
expect_fault "a sub-command missing from matrix.n" "no paragraph for \"matrixName redim length\""
fresh
sed -i '/^\\fBvxjoin\\fR/d' "$scratch/man/vurdex.n"
expect_fault "a command missing from vurdex.n" "the usage region \"commands\" differs"
"$tool" update "$scratch" >/dev/null 2>&1
cmp -s "$docs/man/vurdex.n" "$scratch/man/vurdex.n" ||
    { echo "FAIL: update did not restore vurdex.n"; failures=$((failures + 1)); }

# A usage block outside any entry.
fresh
printf '\n## Notes\n\n```usage\nvxjoin x1 y1 x2 y2\n```\n' >>"$scratch/commands.md"
expect_fault "a usage block outside an entry" "a usage block outside an entry"

rm -rf "$scratch"
[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "manual faults: all found"
