#!/usr/bin/env python3
"""Builds the Hershey font files vxstnd5.fnt and vxxtnd5.fnt.

The glyphs come from the public-domain Hershey data in the .jhf files of the
Debian package hershey-fonts-data.  See docs/fonts.md for the layout of the
files, the Hershey numbers given to glyphs the data leaves unnumbered and the
point-marker table.

    mkfonts.py [--data DIR] [--out DIR]     write both files into DIR
    mkfonts.py [--data DIR] --check DIR     compare with the files in DIR

Both also write (or compare) the text engine's table of the letters beyond
ASCII, draw/textchar_letters.inc (--table names another file).  --check
exits with 0 when every file is byte-identical to a freshly built one, 1
when one differs and 77 (skipped) when the glyph data is missing.
"""

import argparse
import math
import os
import struct
import sys
import unicodedata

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
# Signs for UTF-8 text built here, both sets holding them: name, Hershey
# number.  The text engine's table (draw/textchar.cpp) names them by the
# constants the converter writes into draw/textchar_letters.inc.
SIGNS = [("EURO", 232), ("PER_MILLE", 233), ("APPROX", 234), ("EM_DASH", 235),
         ("SECTION", 236), ("DAGGER", 237), ("DOUBLE_DAGGER", 238), ("BULLET", 239),
         ("COPYRIGHT", 240), ("REGISTERED", 241), ("CENT", 242), ("POUND", 243),
         ("YEN", 244), ("CURRENCY", 245), ("BROKEN_BAR", 246), ("NOT", 247),
         ("GUILLEMET_LEFT", 248), ("GUILLEMET_RIGHT", 249), ("EXCLAM_DOWN", 250),
         ("QUESTION_DOWN", 251), ("ACUTE", 252), ("DIAERESIS", 253), ("MACRON", 254),
         ("CEDILLA", 255), ("ANGLE_LEFT", 256), ("ANGLE_RIGHT", 257), ("PILCROW", 258)]
# The glyphs of the symbolic set that the signs take whole.
SYMBOLIC_SIGNS = {"SECTION": 73, "DAGGER": 74, "DOUBLE_DAGGER": 75, "BULLET": 48}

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
    ("mathupp", 4700), ("meteorology", 5000),
    ("timesg", 4500), ("timesrb", 4300), ("futural", 5300), ("futuram", 5400),
    ("greek", 5500), ("cursive", 5600), ("gothiceng", 5700),
    ("gothicger", 5800), ("gothicita", 5900), ("cyrillic", 5200),
    ("music", 5100), ("symbolic", 4800), ("astrology", 4900), ("timesib", 4400),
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

# ---- Letters beyond ASCII ----

# The fonts' letters beyond ASCII come from U+00C0..U+017F (Latin-1 and
# Latin Extended-A).  A letter is drawn either as a glyph of the font and an
# accent the text engine places on it (e with an acute accent), or as one or
# two glyphs of its own (the sharp s; the left half of the AE ligature and
# the font's E).  A letter's own glyph in font k (1 to 4) has Hershey number
# LETTER_BASE + LETTER_STRIDE (k - 1) + code - LETTER_FIRST.
LETTER_FIRST = 0xC0
LETTER_LAST = 0x17F
LETTER_BASE = 7000
LETTER_STRIDE = 200

# Accent k of a font drawn in single strokes (font 1) has number
# MARK_BASE + k; that of the complex faces (fonts 2 to 4), drawn as wedges
# of two strokes, MARK_BASE + MARK_STRIDE + k.
MARK_BASE = 300
MARK_STRIDE = 20
MARK_WEIGHT = {"normal": 1, "roman": 2, "italic": 2, "script": 2}

# The accents, in their numbering order, by the Unicode mark that
# decomposes into them.  The engine places an accent by its own extent: one
# standing on y >= 0 over the top of the letter, one hanging from y <= 0
# under its foot, any other centred on the letter's ink.
MARKS = [("grave", "0300"), ("acute", "0301"), ("circumflex", "0302"),
         ("tilde", "0303"), ("macron", "0304"), ("breve", "0306"),
         ("dot", "0307"), ("diaeresis", "0308"), ("ring", "030A"),
         ("double acute", "030B"), ("caron", "030C"), ("cedilla", "0327"),
         ("ogonek", "0328"), ("slash", None), ("small slash", None),
         ("stroke", None)]
MARK_OF = {u: name for name, u in MARKS if u}
MARK_INDEX = {name: k for k, (name, _) in enumerate(MARKS)}
# Above a letter, accents leave this gap to its ink.
ACCENT_GAP = 2

# Letters that Unicode does not decompose but that draw as a letter and an
# accent all the same.
MARKED = {0xD8: ("O", "slash"), 0xF8: ("o", "small slash"),
          0x142: ("l", "stroke")}


def dot(x, y):
    """The dot of the fonts' i: a diamond two units across."""
    return [(x - 1, y), (x, y + 1), (x + 1, y), (x, y - 1), (x - 1, y)]


def mark_strokes(name, weight):
    """The strokes of an accent; weight 2 adds the second stroke of the
    complex faces."""
    above = {
        "grave": [[(-2, 4), (1, 0)]],
        "acute": [[(2, 4), (-1, 0)]],
        "circumflex": [[(-3, 0), (0, 3), (3, 0)]],
        "tilde": [[(-4, 0), (-3, 2), (-1, 2), (1, 0), (3, 0), (4, 2)]],
        "macron": [[(-4, 0), (4, 0)]],
        "breve": [[(-3, 3), (-2, 1), (0, 0), (2, 1), (3, 3)]],
        "dot": [dot(0, 1)],
        "diaeresis": [dot(-3, 1), dot(3, 1)],
        "ring": [[(0, 4), (-2, 3), (-2, 1), (0, 0), (2, 1), (2, 3), (0, 4)]],
        "double acute": [[(0, 4), (-2, 0)], [(5, 4), (3, 0)]],
        "caron": [[(-3, 3), (0, 0), (3, 3)]],
    }
    below = {
        "cedilla": [[(0, 0), (0, -2), (2, -3), (2, -5), (0, -6), (-2, -6)]],
        "ogonek": [[(3, 0), (1, -2), (1, -4), (2, -5), (4, -5)]],
    }
    through = {
        "slash": [[(-8, -12), (8, 12)]],
        "small slash": [[(-6, -8), (6, 8)]],
        "stroke": [[(-3, -2), (3, 2)]],
    }
    second = {
        "grave": [[(-1, 4), (1, 0)]],
        "acute": [[(3, 4), (-1, 0)]],
        "circumflex": [[(-3, 0), (0, 2), (3, 0)]],
        "tilde": [[(-4, 1), (-3, 3), (-1, 3), (1, 1), (3, 1), (4, 3)]],
        "macron": [[(-4, 1), (4, 1)]],
        "double acute": [[(1, 4), (-2, 0)], [(6, 4), (3, 0)]],
        "caron": [[(-3, 3), (0, 1), (3, 3)]],
        "cedilla": [[(1, 0), (1, -2)]],
        "slash": [[(-7, -12), (9, 12)]],
        "small slash": [[(-5, -8), (7, 8)]],
    }
    if name in above:
        strokes = [[(x, y + ACCENT_GAP) for x, y in s] for s in above[name]]
        extra = [[(x, y + ACCENT_GAP) for x, y in s] for s in second.get(name, [])]
    else:
        strokes = below.get(name) or through[name]
        extra = second.get(name, [])
    return strokes + (extra if weight == 2 else [])


def ink(strokes):
    xs = [x for s in strokes for x, _ in s]
    ys = [y for s in strokes for _, y in s]
    return min(xs), max(xs), min(ys), max(ys)


def top_centre(strokes):
    """The middle of the ink within two units of the glyph's top, where an
    accent goes (the text engine finds it the same way)."""
    y1 = ink(strokes)[3]
    xs = [x for s in strokes for x, y in s if y >= y1 - 2]
    return (min(xs) + max(xs)) / 2.0


def dotless(glyph):
    """The glyph without its dot: a closed stroke two units across or less."""
    def is_dot(s):
        x0, x1, y0, y1 = ink([s])
        return s[0] == s[-1] and x1 - x0 <= 2 and y1 - y0 <= 2
    return Glyph(glyph.left, glyph.right, [s for s in glyph.strokes if not is_dot(s)])


def clamp_below(strokes, y_min):
    """The strokes with every point below y_min raised to it."""
    out = []
    for s in strokes:
        t = []
        for x, y in s:
            p = (x, max(y, y_min))
            if not t or t[-1] != p:
                t.append(p)
        if len(t) > 1:
            out.append(t)
    return out


def scaled(strokes, f, dx=0, dy=0):
    return [[(int(round(f * x + dx)), int(round(f * y + dy))) for x, y in s] for s in strokes]


def signs(glyph_of, math, symbolic):
    """The signs of SIGNS: name -> Glyph, built from the simplex face
    (glyph_of), the mathematics set (a list) and the symbolic set."""
    out = {name: symbolic(k) for name, k in SYMBOLIC_SIGNS.items()}

    def plus(c, strokes, left=None, right=None):
        g = glyph_of(c)
        return Glyph(g.left if left is None else left, g.right if right is None else right,
                     g.strokes + strokes)

    def turned(c):
        # Half a turn about the middle of the small letters' height, so that
        # what stood on the base line hangs from the x-height.
        g = glyph_of(c)
        return Glyph(g.left, g.right, [[(-x, -6 - y) for x, y in s] for s in g.strokes])

    def circled(c):
        ring = polygon(20, 9)
        return Glyph(-12, 12, [[(x, y + 1) for x, y in ring]] +
                     scaled(glyph_of(c).strokes, 0.45, 0, 1))

    def chevrons(direction, count):
        one = [(2 * direction, 3), (-2 * direction, 0), (2 * direction, -3)]
        strokes = [[(x + 5 * k - 2.5 * (count - 1), y) for x, y in one] for k in range(count)]
        return Glyph(-4 - 3 * count, 4 + 3 * count, scaled(strokes, 1))

    def spacing(name, dy):
        return Glyph(-5, 5, [[(x, y + dy) for x, y in s] for s in mark_strokes(name, 1)])

    tilde = math[95][1]
    out["EURO"] = plus("C", [[(-10, 2), (3, 2)], [(-10, -2), (3, -2)]], -12)
    percent = glyph_of("%")
    out["PER_MILLE"] = Glyph(percent.left, percent.right + 7, percent.strokes +
                             [[(x + 13, y - 7) for x, y in polygon(8, 3)]])
    out["APPROX"] = Glyph(tilde.left, tilde.right, [[(x, y + 3) for x, y in s] for s in tilde.strokes] +
                          [[(x, y - 3) for x, y in s] for s in tilde.strokes])
    out["EM_DASH"] = Glyph(-16, 16, [[(-16, -1), (16, -1)]])
    out["COPYRIGHT"] = circled("C")
    out["REGISTERED"] = circled("R")
    out["CENT"] = plus("c", [[(1, 7), (1, -13)]])
    out["POUND"] = Glyph(-10, 10, [[(5, 8), (3, 10), (0, 11), (-2, 10), (-4, 8), (-4, -6),
                                    (-6, -9), (-8, -10), (6, -10)], [(-8, 0), (3, 0)]])
    out["YEN"] = plus("Y", [[(-5, -2), (5, -2)], [(-5, -5), (5, -5)]])
    out["CURRENCY"] = Glyph(-9, 9, [[(x, y - 1) for x, y in polygon(12, 5)],
                                    [(-7, 6), (-4, 3)], [(7, 6), (4, 3)],
                                    [(-7, -8), (-4, -5)], [(7, -8), (4, -5)]])
    out["BROKEN_BAR"] = Glyph(-4, 4, [[(0, 11), (0, 2)], [(0, -3), (0, -12)]])
    out["NOT"] = Glyph(-11, 11, [[(-8, 1), (8, 1), (8, -4)]])
    out["GUILLEMET_LEFT"] = chevrons(1, 2)
    out["GUILLEMET_RIGHT"] = chevrons(-1, 2)
    out["ANGLE_LEFT"] = chevrons(1, 1)
    out["ANGLE_RIGHT"] = chevrons(-1, 1)
    out["EXCLAM_DOWN"] = turned("!")
    out["QUESTION_DOWN"] = turned("?")
    out["ACUTE"] = spacing("acute", 4)
    out["DIAERESIS"] = spacing("diaeresis", 4)
    out["MACRON"] = spacing("macron", 4)
    out["CEDILLA"] = spacing("cedilla", BASE_LINE)
    out["PILCROW"] = Glyph(-9, 9, [[(1, 11), (-3, 11), (-6, 10), (-7, 8), (-7, 6), (-6, 4),
                                    (-3, 3), (1, 3)], [(1, 11), (1, -10)], [(5, 11), (5, -10)],
                                   [(1, 11), (5, 11)]])
    return out


def clipped_below(strokes, y_cut):
    """The parts of the strokes at or below y_cut, cut where they cross it."""
    out = []
    for s in strokes:
        cur = []
        for (x0, y0), (x1, y1) in zip(s, s[1:]):
            if y0 <= y_cut and not cur:
                cur.append((x0, y0))
            if (y0 <= y_cut) != (y1 <= y_cut):
                x = x0 + (x1 - x0) * (y_cut - y0) / float(y1 - y0)
                cut = (int(round(x)), y_cut)
                if y1 <= y_cut:
                    cur = [cut]
                else:
                    cur.append(cut)
                    out.append(cur)
                    cur = []
                    continue
            if y1 <= y_cut:
                cur.append((x1, y1))
        if len(cur) > 1:
            out.append(cur)
    return [s for s in out if len(s) > 1 and any(y < y_cut for _, y in s)]


def whole_letters(glyph_of, greek_lower, weight):
    """The letters with glyphs of their own: code -> (Glyph, the ASCII
    character drawn after it or None).  glyph_of(c) gives the font's glyph
    for an ASCII character, greek_lower(k) its small Greek letter k."""
    def after(c):
        g = glyph_of(c)
        return ink(g.strokes)[0] - g.left

    def ae_capital():
        # The A without the strokes right of its apex; the E's stem stands
        # on the apex.
        a = glyph_of("A")
        apex = top_centre(a.strokes)
        strokes = [s for s in a.strokes if min(x for x, _ in s) < apex - 1]
        return Glyph(a.left, int(round(apex)) - after("E"), strokes)

    def thorn_capital():
        # The P with its bowl moved down to the middle of the stem.
        p = glyph_of("P")
        x0, x1, _, _ = ink(p.strokes)
        half = (x0 + x1) / 2.0
        return Glyph(p.left, p.right,
                     [[(x, y - 4) for x, y in s] if max(x for x, _ in s) > half else s
                      for s in p.strokes])

    def thorn_small():
        # The b with the descender of the p under its stem.
        b, p = glyph_of("b"), glyph_of("p")
        descender = clipped_below(p.strokes, BASE_LINE)
        stem_b = min(x for s in b.strokes for x, y in s if y <= BASE_LINE + 2)
        stem_p = min(x for s in descender for x, y in s if y == BASE_LINE)
        return Glyph(b.left, b.right,
                     b.strokes + [[(x + stem_b - stem_p, y) for x, y in s] for s in descender])

    def bar(glyph, at_stem):
        # A bar across the letter's stem: the left one of a capital, the
        # ascender of a small letter.
        x0, x1, y0, y1 = ink(glyph.strokes)
        if at_stem:
            cx, y, half = x0 + weight / 2.0, (y0 + y1) // 2, 3
        else:
            cx, y, half = top_centre(glyph.strokes), y1 - 4, 3
        lines = [[(int(round(cx - half)), y), (int(round(cx + half + 1)), y)]]
        if weight == 2:
            lines.append([(x, y + 1) for x, _ in lines[0]])
        return Glyph(glyph.left, glyph.right, glyph.strokes + lines)

    def over_bar(glyph):
        # A bar across both stems of a capital, above its crossbar.
        x0, x1, _, y1 = ink(glyph.strokes)
        lines = [[(x0 - 2, y1 - 5), (x1 + 2, y1 - 5)]]
        if weight == 2:
            lines.append([(x, y1 - 4) for x, _ in lines[0]])
        return Glyph(glyph.left, glyph.right, glyph.strokes + lines)

    def l_stroke():
        l = glyph_of("L")
        x0, _, y0, y1 = ink(l.strokes)
        cx, cy = x0 + weight / 2.0, (y0 + y1) / 2.0
        return Glyph(l.left, l.right, l.strokes + [[(int(round(cx - 3)), int(round(cy - 3))),
                                                    (int(round(cx + 4)), int(round(cy + 2)))]])

    def eth():
        d = greek_lower(3)
        y1 = ink(d.strokes)[3]
        cx = int(round(top_centre(d.strokes)))
        return Glyph(d.left, d.right, d.strokes + [[(cx - 4, y1 - 6), (cx + 3, y1 - 2)]])

    def sharp_s():
        # The beta without its descender.
        beta = greek_lower(1)
        return Glyph(beta.left, beta.right, clamp_below(beta.strokes, BASE_LINE))

    i_dotless = dotless(glyph_of("i"))
    return {
        0xC6: (ae_capital, "E"),
        0xD0: (lambda: bar(glyph_of("D"), True), None),
        0x111: (lambda: bar(glyph_of("d"), False), None),
        0x126: (lambda: over_bar(glyph_of("H")), None),
        0x127: (lambda: bar(glyph_of("h"), False), None),
        0x141: (l_stroke, None),
        0xDE: (thorn_capital, None), 0xFE: (thorn_small, None),
        0xF0: (eth, None), 0xDF: (sharp_s, None),
        0x131: (lambda: i_dotless, None),
        0x135: (lambda: dotless(glyph_of("j")), None),
    }


# Letters drawn with the glyph of another.
SAME_AS = {0x110: 0xD0}  # D with stroke: the eth's capital

# Ligatures drawn as two glyphs of the font, the second moved back so that
# its ink starts this many units inside the first one's.
LIGATURES = {0xE6: ("a", "e", 3), 0x152: ("O", "E", 2), 0x153: ("o", "e", 3)}

# Letters drawn as two glyphs of the font side by side.
PAIRS = {0x132: ("I", "J"), 0x133: ("i", "j"), 0x149: ("'", "n")}

# Letters drawn as a glyph of their own with an accent on it.
OWN_ACCENTED = {0x135: "circumflex"}  # j: the dotless j of its own

# Glyph KERN_BASE + k has no ink and moves the text k units back.
KERN_BASE = 280
MAX_KERN = 19


def decomposed(code):
    """(base character, accent name) of a letter drawn as a letter and an
    accent, or None."""
    if code in MARKED:
        return MARKED[code]
    d = unicodedata.decomposition(chr(code)).split()
    if len(d) != 2 or d[0].startswith("<") or d[1] not in MARK_OF:
        return None
    return chr(int(d[0], 16)), MARK_OF[d[1]]


def font_letters(style, glyph_of, greek_lower):
    """A font's letters beyond ASCII: (glyphs, rows).  glyphs maps a code to
    the Glyph of its own; rows maps each letter's code to (first, accent,
    kern, after): first is what is drawn first (an ASCII code, or the code
    of a letter drawn with its own glyph), accent the accent's index or -1,
    kern the units the text moves back after it and after an ASCII code
    drawn next, or 0."""
    weight = MARK_WEIGHT[style]
    glyphs, rows = {}, {}
    for code, (build, then) in whole_letters(glyph_of, greek_lower, weight).items():
        glyphs[code] = build()
        rows[code] = (code, -1, 0, ord(then) if then else 0)
    for code, mark in OWN_ACCENTED.items():
        rows[code] = (code, MARK_INDEX[mark], 0, 0)
    for code, same in SAME_AS.items():
        rows[code] = (same, -1, 0, 0)
    for code, (one, two) in PAIRS.items():
        rows[code] = (ord(one), -1, 0, ord(two))
    for code, (one, two, overlap) in LIGATURES.items():
        g, h = glyph_of(one), glyph_of(two)
        kern = g.right - ink(g.strokes)[1] + ink(h.strokes)[0] - h.left + overlap
        if not 0 < kern <= MAX_KERN:
            raise ValueError("U+%04X: kern %d" % (code, kern))
        rows[code] = (ord(one), -1, kern, ord(two))
    for code in range(LETTER_FIRST, LETTER_LAST + 1):
        parts = decomposed(code)
        if code in rows or parts is None:
            continue
        base, mark = parts
        first = ord(base)
        if base == "i" and mark not in ("cedilla", "ogonek"):
            first = 0x131
        rows[code] = (first, MARK_INDEX[mark], 0, 0)
    return glyphs, rows


def letter_number(font, code):
    """The Hershey number of the glyph of letter code in font (1 to 4)."""
    return LETTER_BASE + LETTER_STRIDE * (font - 1) + code - LETTER_FIRST


PS_MARKS = {"grave": "grave", "acute": "acute", "circumflex": "circumflex",
            "tilde": "tilde", "macron": "macron", "breve": "breve",
            "dot": "dotaccent", "diaeresis": "dieresis", "ring": "ring",
            "double acute": "hungarumlaut", "caron": "caron",
            "cedilla": "cedilla", "ogonek": "ogonek"}
PS_NAMES = {0xC6: "AE", 0xE6: "ae", 0x152: "OE", 0x153: "oe", 0xDE: "Thorn",
            0xFE: "thorn", 0xF0: "eth", 0xDF: "germandbls", 0x131: "dotlessi",
            0xD8: "Oslash", 0xF8: "oslash", 0xD0: "Eth", 0x110: "Dcroat",
            0x111: "dcroat", 0x126: "Hbar", 0x127: "hbar", 0x132: "IJ", 0x133: "ij",
            0x149: "napostrophe", 0x141: "Lslash",
            0x142: "lslash", 0x130: "Idotaccent"}


# An ASCII character of about each whole letter's width, for measuring.
STAND_INS = {0xC6: "W", 0xE6: "m", 0x152: "W", 0x153: "m", 0xDE: "P", 0xFE: "p",
             0xF0: "o", 0xDF: "B", 0x131: "i", 0xD8: "O", 0xF8: "o", 0xD0: "D",
             0x110: "D", 0x111: "d", 0x141: "L", 0x142: "l", 0x126: "H", 0x127: "h",
             0x132: "U", 0x133: "u", 0x149: "n", 0x135: "j"}


def ps_name(code):
    """The PostScript glyph name of a letter, for the PostScript text."""
    if code in PS_NAMES:
        return PS_NAMES[code]
    base, mark = decomposed(code)
    return base + PS_MARKS[mark]


class Catalogue:
    """Hershey numbers, their records and the files they came from."""

    def __init__(self, data):
        self.data = data
        self.files = {}
        self.record = {}      # number -> record bytes
        self.group = {}       # group name -> list of numbers
        self.original = {}    # record bytes -> original Hershey number
        self.numbered = {}    # Hershey number -> Glyph, for the numbered files
        self.letter_rows = {}  # font -> its letters' rows (font_letters)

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
                self.numbered.setdefault(number, glyph)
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
        self.add_letters()

    def add_letters(self):
        for k, (name, _) in enumerate(MARKS):
            for style in ("normal", "roman"):
                w = MARK_WEIGHT[style]
                self.add("letters", MARK_BASE + (w - 1) * MARK_STRIDE + k,
                         Glyph(0, 0, mark_strokes(name, w)))
        for font, (style, ascii_file, _, lower) in enumerate(FONTS, 1):
            face = self.load(ascii_file)
            glyphs, rows = font_letters(style, lambda c: face[ord(c) - 32][1],
                                        lambda k: self.numbered[lower + k])
            for code, glyph in glyphs.items():
                self.add("letters", letter_number(font, code), glyph)
            self.letter_rows[font] = rows
        for k in sorted({r[2] for rows in self.letter_rows.values() for r in rows.values()} - {0}):
            self.add("letters", KERN_BASE + k, Glyph(0, -k, []))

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
        face = self.load("rowmans")
        symbolic = read_jhf(os.path.join(self.data, "symbolic.jhf"), TEXT_SHIFT)
        built = signs(lambda c: face[ord(c) - 32][1], self.load(TEXT_SIGNS_SOURCE),
                      lambda k: symbolic[k][1])
        for name, number in SIGNS:
            self.add("text signs", number, built[name])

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

def font_file(records, numbers, tables):
    """The bytes of a font file holding the given Hershey numbers, whose
    records are records[number]."""
    numbers = sorted(numbers)
    strokes = bytearray()
    where = {}
    index = [0] * numbers[-1]
    for n in numbers:
        rec = records[n]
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


def pair_count(records, numbers):
    return sum(len(r) // 2 for r in {records[n] for n in numbers})


# ---- Making room in the extended set ----

# The glyphs that only the extended set holds are drawn with the vertices
# that lie within this many font units of the line through their
# neighbours left out: a twentieth of a unit per unit of character height
# is far below what a stroke's width shows, and it makes room in the stroke
# buffer for the letters beyond ASCII.
THIN_TOLERANCE = 0.5


def record_strokes(rec):
    """The header pairs and the strokes of a glyph record."""
    pairs = [struct.unpack("<bb", rec[i:i + 2]) for i in range(0, len(rec), 2)]
    strokes, cur = [], []
    for p in pairs[2:]:
        if p in (PEN_UP, END):
            strokes.append(cur)
            cur = []
        else:
            cur.append(p)
    return pairs[0], pairs[1], strokes


def simplified(stroke, tolerance):
    """The stroke without the vertices (Douglas-Peucker) that lie within
    tolerance of the chord they are dropped for; its ends stay."""
    if len(stroke) < 3:
        return stroke
    (ax, ay), (bx, by) = stroke[0], stroke[-1]
    length = math.hypot(bx - ax, by - ay)
    far, at = -1.0, 0
    for i in range(1, len(stroke) - 1):
        px, py = stroke[i]
        if length:
            d = abs((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / length
        else:
            d = math.hypot(px - ax, py - ay)
        if d > far:
            far, at = d, i
    if far <= tolerance:
        return [stroke[0], stroke[-1]]
    return simplified(stroke[:at + 1], tolerance)[:-1] + simplified(stroke[at:], tolerance)


def thinned(rec, tolerance=THIN_TOLERANCE):
    head, bounds, strokes = record_strokes(rec)
    pairs = [head, bounds]
    for i, s in enumerate(strokes):
        s = [p for k, p in enumerate(s) if k == 0 or p != s[k - 1]]
        if i:
            pairs.append(PEN_UP)
        pairs.extend(simplified(s, tolerance))
    pairs.append(END)
    return b"".join(struct.pack("<bb", x, y) for x, y in pairs)


def build_sets(data, report=None):
    cat = Catalogue(data)
    cat.build()
    tables = cat.lookup_tables()
    standard = {n for row in tables for n in row if n}
    standard.add(TIMES)
    standard |= set(cat.group["text signs"])
    standard |= set(cat.group["letters"])
    kept = {cat.record[n] for n in standard}
    records = {n: r if r in kept else thinned(r) for n, r in cat.record.items()}
    extended = set(standard)
    groups = (["point markers", "multiplication sign", "text signs", "letters"] + NUMBERED
              + [u[0] for u in UNNUMBERED])
    for g in groups:
        trial = extended | set(cat.group[g])
        if pair_count(records, trial) <= MAX_PAIRS:
            extended = trial
            if report:
                report("extended: %-20s numbers %4d..%-4d pairs so far %d"
                       % (g, min(cat.group[g]), max(cat.group[g]), pair_count(records, extended)))
        elif report:
            report("extended: %-20s left out (no room)" % g)
    if report:
        report("standard: %d numbers, %d pairs" % (len(standard), pair_count(records, standard)))
        report("extended: %d numbers, %d pairs" % (len(extended), pair_count(records, extended)))
    return (font_file(records, standard, tables), font_file(records, extended, tables),
            letters_table(cat).encode("utf-8"))


NAMES = ("vxstnd5.fnt", "vxxtnd5.fnt")
# The letters' table of the text engine, written beside the font files.
LETTERS_INC = os.path.join("draw", "textchar_letters.inc")


def c_char(code):
    c = chr(code)
    return "'\\''" if c == "'" else "'%s'" % c


def letters_table(cat):
    """The C++ text of the text engine's letter table: how each letter of
    every font is drawn, and the numbers the fonts give its glyphs."""
    rows = cat.letter_rows
    out = ["// The fonts' letters beyond ASCII, written by tools/mkfonts.py with the",
           "// font files: do not edit.  Included by draw/textchar.cpp.",
           "",
           "// Letter c's own glyph in font k (1 to 4) is number",
           "// LETTER_BASE + LETTER_STRIDE (k - 1) + c - LETTER_FIRST; accent i of",
           "// font k is MARK_NUMBER[k - 1] + i; glyph KERN_BASE + n moves n units back.",
           "constexpr int LETTER_FIRST = 0x%X;" % LETTER_FIRST,
           "constexpr int LETTER_LAST = 0x%X;" % LETTER_LAST,
           "constexpr int LETTER_BASE = %d;" % LETTER_BASE,
           "constexpr int LETTER_STRIDE = %d;" % LETTER_STRIDE,
           "constexpr int MARK_NUMBER[4] = {%s};" % ", ".join(
               str(MARK_BASE + (MARK_WEIGHT[f[0]] - 1) * MARK_STRIDE) for f in FONTS),
           "constexpr int KERN_BASE = %d;" % KERN_BASE,
           "",
           "// Signs the converter builds for UTF-8 text."] + [
           "constexpr int HERSHEY_%s = %d;" % sign for sign in SIGNS] + [
           "",
           "// code, first, accent, kern in fonts 1..4, after, PostScript glyph, stand-in",
           "constexpr VxTextLetter LETTERS[] = {"]
    for code in sorted(rows[1]):
        first, mark, _, after = rows[1][code]
        kerns = ", ".join(str(rows[f][code][2]) for f in range(1, len(FONTS) + 1))
        stand_in = ord(STAND_INS.get(code) or decomposed(code)[0])
        name = MARKS[mark][0] if mark >= 0 else ""
        out.append("    {0x%04X, %s, %d, {%s}, %s, \"%s\", %s},  // %s%s"
                   % (code, c_char(first) if first < 128 else "0x%04X" % first, mark, kerns,
                      c_char(after) if after else "0", ps_name(code), c_char(stand_in),
                      chr(code), " " + name if name else ""))
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description="Build the Hershey font files.")
    ap.add_argument("--data", default=DEFAULT_DATA, help="folder of the .jhf files")
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "library"))
    ap.add_argument("--table", default=os.path.join(here, "..", LETTERS_INC),
                    help="the text engine's letter table")
    ap.add_argument("--check", metavar="DIR", help="compare with the files in DIR")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()

    if not os.path.exists(os.path.join(args.data, "rowmans.jhf")):
        print("SKIPPED: no Hershey glyph data in %s (Debian package "
              "hershey-fonts-data)" % args.data)
        return SKIP if args.check else 1
    report = (lambda s: print(s, file=sys.stderr)) if args.verbose else None
    built = build_sets(args.data, report)
    folder = args.check or args.out
    paths = [os.path.join(folder, name) for name in NAMES] + [args.table]
    if args.check:
        status = 0
        for path, data in zip(paths, built):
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
    for path, data in zip(paths, built):
        with open(path, "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
