#!/usr/bin/env python3
"""Builds the map files globe.map, globe50.map, countries.map and
countries50.map from Natural Earth data.

The data is the TopoJSON of the npm package world-atlas (version 2.0.2),
which redistributes the public-domain Natural Earth vectors.  Install it
outside the source tree, for instance

    npm install --prefix build/npm world-atlas@2.0.2

and the converter finds it in build/npm/node_modules/world-atlas (or give
--data, or set VURDEX_WORLD_ATLAS to the package directory).

    mkmaps.py [--data DIR] [--out DIR]     write the map files into DIR
    mkmaps.py [--data DIR] --check DIR     compare with the files in DIR

--check exits with 0 when every file is byte-identical to a freshly built
one, 1 when one differs and 77 (skipped) when the data is not installed.

A map file is a list of segments, each a big-endian 16-bit point count n,
then n longitudes and n latitudes, each a big-endian unsigned 16-bit value
v meaning (v - 18000) / 100 degrees; a count of 0 ends the file.  See
docs/maps.md for what each map holds.
"""

import argparse
import json
import math
import os
import struct
import sys

SKIP = 77
ATLAS_VERSION = "2.0.2"

# Each map: the TopoJSON file and the object whose arcs it draws.  Every arc
# the object uses is written once, so a border shared by two countries is a
# single line.
MAPS = [
    ("globe.map", "land-110m.json", "land"),
    ("globe50.map", "land-50m.json", "land"),
    ("countries.map", "countries-110m.json", "countries"),
    ("countries50.map", "countries-50m.json", "countries"),
]

# A segment holds at most this many points.
MAX_POINTS = 200
# Encoded value of 0 degrees, and units per degree.
OFFSET = 18000
SCALE = 100
LON_MIN, LON_MAX = 0, 36000          # -180 and 180 degrees
SOUTH_EDGE = OFFSET - 8999           # -89.99 degrees
# The longest step, in degrees of longitude and in units of the polar
# projection (r = 90 - latitude, angle = longitude), that a drawn step may
# have. vxmap takes a step of a degree or more near the equator (and of
# trunc(|latitude| / 3) + 1 degrees elsewhere) for a jump across the edge
# of the map, so longer steps are cut into pieces below a degree.
MAX_STEP = 0.9


def encode(degrees):
    """Degrees as the file's unsigned value, rounded half up."""
    return int(math.floor(degrees * SCALE + 0.5)) + OFFSET


# ---- TopoJSON ----

def decode_arcs(topology):
    """The arcs as lists of (longitude, latitude) in degrees."""
    sx, sy = topology["transform"]["scale"]
    tx, ty = topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def used_arcs(obj):
    """Indices of the arcs that the object's polygons use, ascending."""
    used = set()

    def rings(geometry):
        kind = geometry.get("type")
        if kind == "Polygon":
            return geometry["arcs"]
        if kind == "MultiPolygon":
            return [ring for polygon in geometry["arcs"] for ring in polygon]
        if kind == "GeometryCollection":
            return [r for g in geometry["geometries"] for r in rings(g)]
        return []

    for ring in rings(obj):
        for index in ring:
            used.add(index if index >= 0 else ~index)
    return sorted(used)


# ---- Polylines ----

def is_artificial(p, q):
    """Steps that are no coastline or border: along the 180 degree meridian,
    where the data is cut, and along the southern edge of Antarctica."""
    if p[0] == q[0] and p[0] in (LON_MIN, LON_MAX):
        return True
    return p[1] <= SOUTH_EDGE and q[1] <= SOUTH_EDGE


def split_at_edges(points):
    """Encoded points as polylines with no artificial step and no step across
    the 180 degree meridian; a line that crosses it ends at one edge and goes
    on from the other."""
    lines = [[points[0]]]

    def step(a, b):
        if a == b:
            return
        if is_artificial(a, b):
            lines.append([b])
            return
        if lines[-1][-1] != a:
            lines.append([a])
        lines[-1].append(b)

    for p, q in zip(points, points[1:]):
        if abs(q[0] - p[0]) <= 180 * SCALE:
            step(p, q)
            continue
        # The edge the line leaves through, and the latitude there.
        edge, other = (LON_MAX, LON_MIN) if p[0] > q[0] else (LON_MIN, LON_MAX)
        q_lon = q[0] + (edge - other)
        t = (edge - p[0]) / (q_lon - p[0]) if q_lon != p[0] else 0.0
        lat = int(math.floor(p[1] + t * (q[1] - p[1]) + 0.5))
        step(p, (edge, lat))
        step((other, lat), q)
    return lines


def densify(line):
    """Cuts every step into equal pieces short enough for vxmap to draw them
    as continuous, in longitude and latitude and in the polar projection."""
    out = [line[0]]
    for p, q in zip(line, line[1:]):
        dlon = abs(q[0] - p[0]) / SCALE
        dlat = abs(q[1] - p[1]) / SCALE
        r = 90 - (min(p[1], q[1]) - OFFSET) / SCALE
        polar = dlat + r * math.radians(dlon)
        k = max(1, math.ceil(max(dlon, polar) / MAX_STEP))
        for i in range(1, k):
            t = i / k
            out.append((int(math.floor(p[0] + t * (q[0] - p[0]) + 0.5)),
                        int(math.floor(p[1] + t * (q[1] - p[1]) + 0.5))))
        out.append(q)
    return out


def without_repeats(points):
    out = []
    for p in points:
        if not out or out[-1] != p:
            out.append(p)
    return out


def segments(arc):
    """The file segments of one arc: at most MAX_POINTS points each, each
    starting where the one before ended."""
    points = without_repeats([(min(max(encode(lon), LON_MIN), LON_MAX), encode(lat))
                              for lon, lat in arc])
    if len(points) < 2:
        return []
    out = []
    for line in split_at_edges(points):
        line = without_repeats(densify(line)) if len(line) > 1 else line
        if len(line) < 2:
            continue
        start = 0
        while start < len(line) - 1:
            out.append(line[start:start + MAX_POINTS])
            start += MAX_POINTS - 1
    return out


# ---- Files ----

def build_map(topology, object_name):
    arcs = decode_arcs(topology)
    data = bytearray()
    for index in used_arcs(topology["objects"][object_name]):
        for seg in segments(arcs[index]):
            data += struct.pack(">H", len(seg))
            data += struct.pack(">%dH" % len(seg), *(p[0] for p in seg))
            data += struct.pack(">%dH" % len(seg), *(p[1] for p in seg))
    data += struct.pack(">H", 0)
    return bytes(data)


def default_data_dir():
    env = os.environ.get("VURDEX_WORLD_ATLAS")
    if env:
        return env
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return os.path.join(root, "build", "npm", "node_modules", "world-atlas")


def data_problem(data_dir):
    """Why the data can't be used, or None."""
    package = os.path.join(data_dir, "package.json")
    if not os.path.isfile(package):
        return "world-atlas not found in %s" % data_dir
    with open(package) as f:
        version = json.load(f).get("version")
    if version != ATLAS_VERSION:
        return "world-atlas %s in %s; the maps are made from %s" % (
            version, data_dir, ATLAS_VERSION)
    for _, source, _ in MAPS:
        if not os.path.isfile(os.path.join(data_dir, source)):
            return "%s missing in %s" % (source, data_dir)
    return None


def build_all(data_dir):
    files = {}
    for name, source, object_name in MAPS:
        with open(os.path.join(data_dir, source)) as f:
            files[name] = build_map(json.load(f), object_name)
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data", default=default_data_dir(),
                        help="the world-atlas package directory")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--out", default=".", help="where to write the map files")
    group.add_argument("--check", metavar="DIR",
                       help="compare with the map files in DIR instead")
    args = parser.parse_args()

    problem = data_problem(args.data)
    if problem:
        print("mkmaps: %s (npm install --prefix build/npm world-atlas@%s)"
              % (problem, ATLAS_VERSION), file=sys.stderr)
        return SKIP if args.check else 1
    files = build_all(args.data)
    if args.check:
        status = 0
        for name, data in files.items():
            path = os.path.join(args.check, name)
            try:
                with open(path, "rb") as f:
                    old = f.read()
            except OSError as err:
                print("mkmaps: %s" % err, file=sys.stderr)
                status = 1
                continue
            if old != data:
                first = next((i for i, (a, b) in enumerate(zip(old, data)) if a != b),
                             min(len(old), len(data)))
                print("mkmaps: %s differs from a fresh build at byte %d (%d bytes, fresh %d)"
                      % (path, first, len(old), len(data)), file=sys.stderr)
                status = 1
        return status
    os.makedirs(args.out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
