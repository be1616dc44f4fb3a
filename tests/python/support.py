"""What the Python tests share: files read back as the Tcl tests read them
(pdfinfo, pdftotext, Ghostscript, rsvg-convert, an XML parser, PNG pixels)."""

import atexit
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree
import zlib

import numpy


def scratch():
    """A fresh directory under the build's test area, removed at exit."""
    path = tempfile.mkdtemp(prefix="vxpy", dir=os.environ.get("VX_TEST_SCRATCH"))
    atexit.register(shutil.rmtree, path, True)
    return path


def run(*words):
    return subprocess.run(words, check=True, capture_output=True, text=True).stdout


def need(program):
    return unittest.skipUnless(shutil.which(program), program + " is not installed")


def contents(path):
    """A file's bytes without what differs between two writings of the same
    figure: a PDF's dates, the numbers cairo gives an SVG's surfaces."""
    data = open(path, "rb").read()
    data = re.sub(rb"/(CreationDate|ModDate) \(D:[^)]*\)", b"", data)
    return re.sub(rb"surface\d+", b"surface", data)


def pdf_info(path):
    """Pages and page size in points of a PDF."""
    fields = dict(line.split(":", 1) for line in run("pdfinfo", path).splitlines() if ":" in line)
    size = fields["Page size"].split()
    return int(fields["Pages"]), (float(size[0]), float(size[2]))


def pdf_text(path):
    return run("pdftotext", "-layout", path, "-")


def gs_errors(path):
    """What Ghostscript says reading a PDF or PostScript file: nothing for a good one."""
    result = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage",
                             path], capture_output=True, text=True)
    return (result.stdout + result.stderr).strip() + ("" if result.returncode == 0 else " (failed)")


def svg_check(path, png):
    """Parses an SVG and renders it with rsvg-convert into png."""
    root = xml.etree.ElementTree.parse(path).getroot()
    run("rsvg-convert", "-o", png, path)
    return root


def png_pixels(path):
    """The pixels of an 8-bit RGB or RGBA PNG as a numpy array (rows, columns, channels)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    out = numpy.zeros((height, stride), numpy.uint8)
    previous = numpy.zeros(stride, numpy.int32)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = numpy.frombuffer(raw, numpy.uint8, stride, y * (stride + 1) + 1).astype(numpy.int32)
        if kind == 0:
            row = line
        elif kind == 2:
            row = (line + previous) & 255
        else:
            row = numpy.zeros(stride, numpy.int32)
            for x in range(stride):
                left = row[x - channels] if x >= channels else 0
                up = previous[x]
                if kind == 1:
                    row[x] = (line[x] + left) & 255
                elif kind == 3:
                    row[x] = (line[x] + (left + up) // 2) & 255
                else:
                    corner = previous[x - channels] if x >= channels else 0
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                    row[x] = (line[x] + pred) & 255
        out[y] = row
        previous = row
    return out.reshape(height, width, channels)


def colour_count(pixels, rgb, tolerance=40):
    """How many pixels are within tolerance of the colour #rrggbb."""
    want = numpy.array([int(rgb[i:i + 2], 16) for i in (1, 3, 5)])
    return int((numpy.abs(pixels[:, :, :3].astype(int) - want).max(axis=2) <= tolerance).sum())
