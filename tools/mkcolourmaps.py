#!/usr/bin/env python3
"""Builds the table of the named colour maps of map 1, core/colourmaps.inc.

The perceptually uniform maps (viridis, cividis, magma, inferno, plasma) are
tabulated as 256 RGB values each; the converter copies them as they are
published, from the tables matplotlib carries (the Debian package
python3-matplotlib, file matplotlib/_cm_listed.py).  The diverging map
bluered is ColorBrewer's eleven-colour RdBu scheme read from blue to red,
which the library interpolates linearly in RGB.  library/README names the
authors and the licences.

    mkcolourmaps.py [--source DIR] [--out FILE]   write the table
    mkcolourmaps.py [--source DIR] --check FILE   compare with FILE

--check exits with 0 when FILE is byte-identical to a freshly built table, 1
when it differs and 77 (skipped) when the source tables are missing.  The
source is read as text: nothing of it is run.
"""

import argparse
import os
import re
import sys

DEFAULT_SOURCE = "/usr/lib/python3/dist-packages/matplotlib"
SKIP = 77

# The 256-value maps, by the name of their table in _cm_listed.py.
LISTED = ["viridis", "cividis", "magma", "inferno", "plasma"]

# ColorBrewer RdBu, eleven classes, from red to blue (Cynthia A. Brewer,
# colorbrewer2.org), as the scheme publishes it.
RDBU_11 = ["67001f", "b2182b", "d6604d", "f4a582", "fddbc7", "f7f7f7",
           "d1e5f0", "92c5de", "4393c3", "2166ac", "053061"]
# Control points of the diverging map: enough that the library's HLS
# interpolation between neighbours stays within one level of the RGB line,
# and a multiple of ten steps so that every class colour is a point.
DIVERGING_POINTS = 251


def listed_tables(text):
    """name -> list of (r, g, b) texts, from the source of _cm_listed.py."""
    tables = {}
    for name in LISTED:
        m = re.search(r"^_%s_data = \[(.*?)\]\]" % name, text, re.S | re.M)
        if not m:
            raise ValueError("no table _%s_data" % name)
        rows = re.findall(r"\[\s*([0-9.]+),\s*([0-9.]+),\s*([0-9.]+)\s*\]", m.group(1) + "]")
        if len(rows) != 256:
            raise ValueError("_%s_data has %d rows" % (name, len(rows)))
        tables[name] = rows
    return tables


def diverging():
    """The bluered map: the RdBu classes from blue to red, linear in RGB
    between them, at DIVERGING_POINTS evenly spaced points."""
    classes = [tuple(int(h[k:k + 2], 16) / 255.0 for k in (0, 2, 4))
               for h in reversed(RDBU_11)]
    steps = (DIVERGING_POINTS - 1) // (len(classes) - 1)
    rows = []
    for i in range(DIVERGING_POINTS):
        k, j = divmod(i, steps)
        if k == len(classes) - 1:
            c = classes[-1]
        else:
            f = j / float(steps)
            c = tuple(a + f * (b - a) for a, b in zip(classes[k], classes[k + 1]))
        rows.append(tuple("%.6f" % v for v in c))
    return rows


def table(tables):
    out = ["// The named colour maps of map 1, written by tools/mkcolourmaps.py: do not",
           "// edit.  Each is a run of RGB values (0..1) at evenly spaced positions,",
           "// from position 0 to position 1.  Included by core/colour.cpp.", ""]
    maps = [(name, tables[name]) for name in LISTED] + [("bluered", diverging())]
    for name, rows in maps:
        out.append("constexpr float MAP_%s[%d][3] = {" % (name.upper(), len(rows)))
        out.extend("    {%sf, %sf, %sf}," % r for r in rows)
        out.append("};")
        out.append("")
    out.append("constexpr VxNamedMap NAMED_MAPS[] = {")
    for name, rows in maps:
        out.append("    {\"%s\", %d, MAP_%s}," % (name, len(rows), name.upper()))
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description="Build the named colour maps' table.")
    ap.add_argument("--source", default=DEFAULT_SOURCE,
                    help="folder of matplotlib's _cm_listed.py")
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "core", "colourmaps.inc"))
    ap.add_argument("--check", metavar="FILE", help="compare with FILE")
    args = ap.parse_args()

    path = os.path.join(args.source, "_cm_listed.py")
    if not os.path.exists(path):
        print("SKIPPED: no colour map tables in %s (Debian package python3-matplotlib)"
              % args.source)
        return SKIP if args.check else 1
    with open(path, encoding="utf-8") as f:
        built = table(listed_tables(f.read()))
    if args.check:
        try:
            with open(args.check, encoding="utf-8") as f:
                old = f.read()
        except OSError as e:
            print("%s: %s" % (args.check, e))
            return 1
        if old != built:
            print("%s differs from the table built from %s" % (args.check, path))
            return 1
        print("%s: identical" % args.check)
        return 0
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(built)
    return 0


if __name__ == "__main__":
    sys.exit(main())
