#!/usr/bin/env python3
"""Builds the Hershey font files vxstnd5.fnt and vxxtnd5.fnt.

The glyphs come from the public-domain Hershey data in the .jhf files of the
Debian package hershey-fonts-data.  See docs/fonts.md for the layout of the
files, the Hershey numbers given to glyphs the data leaves unnumbered and the
point-marker table.

    mkfonts.py [--data DIR] [--out DIR]     write both files into DIR
    mkfonts.py [--data DIR] --check DIR     compare with the files in DIR

--check exits with 0 when both files are byte-identical to freshly built
ones, 1 when they differ and 77 (skipped) when the glyph data is missing.
"""

import argparse
import math
import os
import struct
import sys

DEFAULT_DATA = "/usr/share/hershey-fonts"
SKIP = 77

# ---- Record format ----

PEN_UP = (64, 0)
END = (64, 64)
# The glyph fetch copies at most this many byte pairs; longer records would
# be cut, so they are thinned to fit.
GLYPH_PAIRS = 125
# Positions in the stroke buffer and the pair count are signed 16-bit.
MAX_PAIRS = 32767
# Every text glyph's base line, in font units below its reference point.
BASE_LINE = -10
# .jhf text glyphs have their base line at y = 9 (downward); this shift puts
# it at BASE_LINE once y points upward.
TEXT_SHIFT = -1

GREEK = "ABGDEZYHIKLMNCOPRSTUFXQWabgdezyhiklmncoprstufxqw"
CHARS_PER_FONT = 176


class Glyph:
    """A glyph in font units, y upward: bounds and a list of strokes."""

    def __init__(self, left, right, strokes):
        self.left = left
        self.right = right
        self.strokes = [list(s) for s in strokes if s]

    def record(self):
        pairs = [(BASE_LINE, 0), (self.left, self.right)]
        for i, stroke in enumerate(self.strokes):
            if i:
                pairs.append(PEN_UP)
            pairs.extend(stroke)
        pairs.append(END)
        for p in pairs[2:-1]:
            if p != PEN_UP and not all(-63 <= v <= 63 for v in p):
                raise ValueError("vertex out of range: %r" % (p,))
        thin_to_fit(pairs)
        return b"".join(struct.pack("<bb", x, y) for x, y in pairs)


def thin_to_fit(pairs):
    """Drops the vertices that matter least until the record fits the glyph
    buffer; stroke ends are kept."""
    while len(pairs) > GLYPH_PAIRS:
        best = None
        for i in range(3, len(pairs) - 2):
            a, b, c = pairs[i - 1], pairs[i], pairs[i + 1]
            if PEN_UP in (a, b, c) or END in (a, b, c):
                continue
            area = abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]))
            if best is None or area < best[0]:
                best = (area, i)
        if best is None:
            raise ValueError("glyph cannot be thinned to fit")
        del pairs[best[1]]


# ---- Reading .jhf data ----

def read_jhf(path, shift):
    """Returns a list of (number or None, Glyph) in file order.  .jhf values
    are characters offset by 'R', y downward; pen-up is " R"."""
    glyphs = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line.strip():
                continue
            number = int(line[0:5])
            count = int(line[5:8])
            body = line[8:8 + 2 * count]
            if len(body) != 2 * count:
                raise ValueError("%s: short record %d" % (path, number))
            values = [(ord(body[k]) - 82, ord(body[k + 1]) - 82)
                      for k in range(0, len(body), 2)]
            left, right = values[0]
            strokes, cur = [], []
            for k in range(2, len(body), 2):
                if body[k:k + 2] == " R":
                    strokes.append(cur)
                    cur = []
                else:
                    x, y = values[k // 2]
                    cur.append((x, -y + shift))
            strokes.append(cur)
            glyphs.append((None if number == 12345 else number,
                           Glyph(left, right, strokes)))
    return glyphs


# ---- Point markers (codes 0..31) ----

def polygon(n, r, start=90.0):
    """A closed regular polygon of n corners and radius r, centred."""
    pts = []
    for k in range(n + 1):
        a = math.radians(start + 360.0 * k / n)
        pts.append((int(round(r * math.cos(a))), int(round(r * math.sin(a)))))
    return pts


def rotated(strokes, quarter_turns):
    out = []
    for s in strokes:
        pts = s
        for _ in range(quarter_turns):
            pts = [(-y, x) for x, y in pts]
        out.append(pts)
    return out


DOT = [[(0, 1), (-1, 0), (0, -1), (1, 0), (0, 1), (0, 0)]]


def filled(outline):
    """A closed outline and the horizontal strokes one unit apart that fill
    it, so that a filled marker has the size of its open twin."""
    out = [outline]
    ys = [y for _, y in outline]
    for y in range(min(ys) + 1, max(ys)):
        xs = []
        for (x0, y0), (x1, y1) in zip(outline, outline[1:]):
            if (y0 <= y < y1) or (y1 <= y < y0):
                xs.append(x0 + (y - y0) * (x1 - x0) / float(y1 - y0))
        xs.sort()
        for a, b in zip(xs[0::2], xs[1::2]):
            a, b = int(round(a)), int(round(b))
            if b > a:
                out.append([(a, y), (b, y)])
    return out


def markers(mk, symbolic):
    """The 32 point markers.  mk and symbolic are the glyph lists of
    markers.jhf and symbolic.jhf, read without the text shift so that their
    designed centres stay on (0, 0)."""
    def m(i):
        return mk[i][1].strokes

    circle, square, triangle, diamond = m(33), m(34), m(35), m(36)
    ftriangle = filled(triangle[0])
    table = [
        ("dot", -2, 2, DOT),
        ("plus", -7, 7, m(39)),
        ("asterisk", -5, 5, m(41)),
        ("circle", -7, 7, circle),
        ("cross", -5, 5, m(40)),
        ("square", -6, 6, square),
        ("triangle", -7, 7, triangle),
        ("diamond", -6, 6, diamond),
        ("star", -8, 8, m(37)),
        ("filled circle", -7, 7, filled(circle[0])),
        ("filled square", -6, 6, filled(square[0])),
        ("filled triangle", -7, 7, ftriangle),
        ("filled triangle down", -7, 7, [[(x, -y) for x, y in s] for s in ftriangle]),
        ("filled triangle left", -7, 7, rotated(ftriangle, 1)),
        ("filled triangle right", -7, 7, rotated(ftriangle, 3)),
        ("open plus", -6, 6, m(38)),
        ("triangle down", -7, 7, [[(x, -y) for x, y in s] for s in triangle]),
        ("triangle left", -7, 7, rotated(triangle, 1)),
        ("triangle right", -7, 7, rotated(triangle, 3)),
        ("filled diamond", -6, 6, filled(diamond[0])),
        ("filled star", -8, 8, filled(m(37)[0]) if len(m(37)) == 1 else symbolic[94][1].strokes),
        ("circle with dot", -7, 7, circle + DOT),
        ("circle with plus", -7, 7, circle + [[(0, 7), (0, -7)], [(-7, 0), (7, 0)]]),
        ("circle with cross", -7, 7, circle + [[(-5, 5), (5, -5)], [(-5, -5), (5, 5)]]),
        ("square with plus", -6, 6, square + [[(0, 6), (0, -6)], [(-6, 0), (6, 0)]]),
        ("square with cross", -6, 6, square + [[(-6, 6), (6, -6)], [(-6, -6), (6, 6)]]),
        ("hexagon", -7, 7, [polygon(6, 7)]),
        ("pentagon", -7, 7, [polygon(5, 7)]),
        ("large circle", -10, 10, [polygon(24, 10)]),
        ("small circle", -4, 4, [polygon(12, 4)]),
        ("small square", -3, 3, [[(-3, -3), (-3, 3), (3, 3), (3, -3), (-3, -3)]]),
        ("small plus", -4, 4, [[(0, 4), (0, -4)], [(-4, 0), (4, 0)]]),
    ]
    assert len(table) == 32
    return table


# ---- Numbering ----

# Point marker k has Hershey number MARKER_BASE + k.
MARKER_BASE = 100
# The multiplication sign of the mathematics set, for "x 10 to the power".
TIMES = 229
TIMES_SOURCE = ("mathlow", 3)
# Glyphs for UTF-8 text that the data has none of: the capital A with a ring
# above, and the replacement glyph drawn for characters without a glyph (a
# box holding a small question mark).
ARING = 230
REPLACEMENT = 231
# The signs of the mathematics set that UTF-8 text reaches (by their place
# in mathlow.jhf, Hershey number 4600 + place): both sets hold them, as the
# text engine's character table expects.
TEXT_SIGNS_SOURCE = "mathlow"
TEXT_SIGNS = [1, 2, 4, 6, 7, 13, 26, 27, 31, 32, 62, 63, 64, 66, 68, 69, 70, 71,
              72, 73, 74, 75, 76, 77, 78, 80, 86, 87, 88, 89, 90, 92, 94, 95]

# Files whose glyphs carry their Hershey numbers.
NUMBERED = ["rowmans", "greeks", "scripts", "greekc", "rowmand", "rowmant",
            "scriptc", "cyrilc_1", "gothgbt", "gothgrt", "gothitt"]

# Files whose glyphs are unnumbered: each gets a block of numbers, glyph k of
# the file (k = 0 for code 32) having number base + k.  The order is the
# order of preference when the extended set runs out of room.
UNNUMBERED = [
    ("markers", 4000), ("timesr", 4100), ("timesi", 4200), ("mathlow", 4600),
    ("mathupp", 4700), ("symbolic", 4800), ("meteorology", 5000),
    ("timesg", 4500), ("timesrb", 4300), ("futural", 5300), ("futuram", 5400),
    ("greek", 5500), ("cursive", 5600), ("gothiceng", 5700),
    ("gothicger", 5800), ("gothicita", 5900), ("cyrillic", 5200),
    ("music", 5100), ("astrology", 4900), ("timesib", 4400),
    ("japanese", 6000),
]
# Files drawn centred on their reference point rather than on a base line.
CENTRED = {"markers"}

# The four fonts: the file of codes 32..126 and the Hershey numbers of the
# upper- and lower-case Greek alpha (the other letters follow in order).
FONTS = [
    ("normal", "rowmans", 527, 627),
    ("roman", "timesr", 2027, 2127),
    ("italic", "timesi", 2027, 2127),
    ("script", "scriptc", 2027, 2127),
]


class Catalogue:
    """Hershey numbers, their records and the files they came from."""

    def __init__(self, data):
        self.data = data
        self.files = {}
        self.record = {}      # number -> record bytes
        self.group = {}       # group name -> list of numbers
        self.original = {}    # record bytes -> original Hershey number

    def load(self, name):
        if name not in self.files:
            shift = 0 if name in CENTRED else TEXT_SHIFT
            self.files[name] = read_jhf(os.path.join(self.data, name + ".jhf"), shift)
        return self.files[name]

    def add(self, group, number, glyph):
        rec = glyph.record()
        if number in self.record and self.record[number] != rec:
            raise ValueError("Hershey number %d given twice" % number)
        self.record[number] = rec
        self.group.setdefault(group, []).append(number)
        return rec

    def build(self):
        for name in NUMBERED:
            for number, glyph in self.load(name):
                rec = self.add(name, number, glyph)
                self.original.setdefault(rec, number)
        for name, base in UNNUMBERED:
            for k, (number, glyph) in enumerate(self.load(name)):
                assert number is None and k < 200
                self.add(name, base + k, glyph)
        mk = self.load("markers")
        symbolic = read_jhf(os.path.join(self.data, "symbolic.jhf"), 0)
        self.marker_names = []
        for k, (name, left, right, strokes) in enumerate(markers(mk, symbolic)):
            self.add("point markers", MARKER_BASE + k, Glyph(left, right, strokes))
            self.marker_names.append(name)
        src, k = TIMES_SOURCE
        self.add("multiplication sign", TIMES, self.load(src)[k][1])
        self.add_text_signs(dict(self.load("rowmans")))

    def add_text_signs(self, simplex):
        base = dict(UNNUMBERED)[TEXT_SIGNS_SOURCE]
        for k in TEXT_SIGNS:
            self.add("text signs", base + k, self.load(TEXT_SIGNS_SOURCE)[k][1])
        # The simplex A under a small ring clear of its apex.
        a = simplex[501]
        ring = [(x, y + 15) for x, y in polygon(10, 3)]
        self.add("text signs", ARING, Glyph(a.left, a.right, a.strokes + [ring]))
        # A capital-sized box around the simplex question mark at 0.6 size.
        q = simplex[715]
        small = [[(int(round(0.6 * x)), int(round(0.6 * y + 0.5))) for x, y in st]
                 for st in q.strokes]
        box = [(-7, -10), (-7, 11), (7, 11), (7, -10), (-7, -10)]
        self.add("text signs", REPLACEMENT, Glyph(-9, 9, [box] + small))

    def number_for(self, name, k):
        """The number a font's lookup uses for glyph k of file name: its
        original number when the data gives the same glyph one."""
        for fname, base in UNNUMBERED:
            if fname == name:
                n = base + k
                return self.original.get(self.record[n], n)
        return self.load(name)[k][0]

    def lookup_tables(self):
        tables = []
        for _, ascii_file, upper, lower in FONTS:
            row = [0] * CHARS_PER_FONT
            for code in range(32):
                row[code] = MARKER_BASE + code
            for code in range(32, 127):
                row[code] = self.number_for(ascii_file, code - 32)
            for k in range(24):
                row[128 + k] = upper + k
                row[152 + k] = lower + k
            tables.append(row)
        return tables


# ---- Writing a set ----

def font_file(cat, numbers, tables):
    """The bytes of a font file holding the given Hershey numbers."""
    numbers = sorted(numbers)
    strokes = bytearray()
    where = {}
    index = [0] * numbers[-1]
    for n in numbers:
        rec = cat.record[n]
        if rec not in where:
            where[rec] = len(strokes) // 2 + 1
            strokes += rec
        index[n - 1] = where[rec]
    if len(strokes) // 2 > MAX_PAIRS:
        raise ValueError("stroke buffer too large")
    out = bytearray(struct.pack("<h", len(tables) * 256 + CHARS_PER_FONT))
    for row in tables:
        for n in row:
            assert n == 0 or n in numbers, n
            out += struct.pack("<h", n)
    out += struct.pack("<h", len(index))
    out += b"".join(struct.pack("<h", p) for p in index)
    out += struct.pack("<h", len(strokes) // 2)
    out += strokes
    return bytes(out)


def pair_count(cat, numbers):
    return sum(len(r) // 2 for r in {cat.record[n] for n in numbers})


def build_sets(data, report=None):
    cat = Catalogue(data)
    cat.build()
    tables = cat.lookup_tables()
    standard = {n for row in tables for n in row if n}
    standard.add(TIMES)
    standard |= set(cat.group["text signs"])
    extended = set(standard)
    groups = (["point markers", "multiplication sign", "text signs"] + NUMBERED
              + [u[0] for u in UNNUMBERED])
    for g in groups:
        trial = extended | set(cat.group[g])
        if pair_count(cat, trial) <= MAX_PAIRS:
            extended = trial
            if report:
                report("extended: %-20s numbers %4d..%-4d pairs so far %d"
                       % (g, min(cat.group[g]), max(cat.group[g]), pair_count(cat, extended)))
        elif report:
            report("extended: %-20s left out (no room)" % g)
    if report:
        report("standard: %d numbers, %d pairs" % (len(standard), pair_count(cat, standard)))
        report("extended: %d numbers, %d pairs" % (len(extended), pair_count(cat, extended)))
    return font_file(cat, standard, tables), font_file(cat, extended, tables)


NAMES = ("vxstnd5.fnt", "vxxtnd5.fnt")


def main():
    ap = argparse.ArgumentParser(description="Build the Hershey font files.")
    ap.add_argument("--data", default=DEFAULT_DATA, help="folder of the .jhf files")
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "library"))
    ap.add_argument("--check", metavar="DIR", help="compare with the files in DIR")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()

    if not os.path.exists(os.path.join(args.data, "rowmans.jhf")):
        print("SKIPPED: no Hershey glyph data in %s (Debian package "
              "hershey-fonts-data)" % args.data)
        return SKIP if args.check else 1
    report = (lambda s: print(s, file=sys.stderr)) if args.verbose else None
    built = build_sets(args.data, report)
    if args.check:
        status = 0
        for name, data in zip(NAMES, built):
            path = os.path.join(args.check, name)
            try:
                with open(path, "rb") as f:
                    old = f.read()
            except OSError as e:
                print("%s: %s" % (path, e))
                status = 1
                continue
            if old != data:
                print("%s differs from the file built from %s" % (path, args.data))
                status = 1
            else:
                print("%s: identical (%d bytes)" % (path, len(data)))
        return status
    for name, data in zip(NAMES, built):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
