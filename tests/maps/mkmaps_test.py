#!/usr/bin/env python3
"""The map converter on small made-up arcs: long arcs split into file
segments, the 180 degree meridian, the artificial edges of the data, steps
cut short enough to draw, and the bytes of a file."""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import mkmaps  # noqa: E402


def decode(points):
    return [((x - 18000) / 100, (y - 18000) / 100) for x, y in points]


def wraps(p, q):
    """vxmap's test for a step that jumps across the map's edge."""
    return abs(int((p[1] - 18000) / 100 / 3)) < abs(int((p[0] - q[0]) / 100))


class Segments(unittest.TestCase):
    def test_long_arcs_split_into_segments_that_join(self):
        arc = [(-50 + i * 0.25, 10 + (i % 2) * 0.1) for i in range(450)]
        segs = mkmaps.segments(arc)
        self.assertEqual([len(s) for s in segs], [200, 200, 52])
        for a, b in zip(segs, segs[1:]):
            self.assertEqual(a[-1], b[0])
        joined = segs[0] + segs[1][1:] + segs[2][1:]
        self.assertEqual(decode(joined), [(round(x, 2), round(y, 2)) for x, y in arc])

    def test_crossing_the_date_line_ends_at_both_edges(self):
        segs = mkmaps.segments([(179.5, 10), (-179.5, 10.2)])
        self.assertEqual([decode(s) for s in segs],
                         [[(179.5, 10.0), (180.0, 10.1)], [(-180.0, 10.1), (-179.5, 10.2)]])

    def test_artificial_edges_are_left_out(self):
        # Down the 180 degree meridian where the data is cut, and along the
        # southern edge of Antarctica.
        segs = mkmaps.segments([(179.5, 65), (180, 65), (180, 69), (179.5, 69)])
        self.assertEqual([decode(s) for s in segs],
                         [[(179.5, 65.0), (180.0, 65.0)], [(180.0, 69.0), (179.5, 69.0)]])
        segs = mkmaps.segments([(10, -85), (10, -89.999), (11, -89.999), (11, -85)])
        self.assertEqual(len(segs), 2)
        for s in segs:
            self.assertEqual(decode(s)[0][0], decode(s)[-1][0])

    def test_repeats_and_lone_points_vanish(self):
        self.assertEqual(mkmaps.segments([(1.001, 2.001), (1.002, 2.002)]), [])
        self.assertEqual(mkmaps.segments([(5, 5)]), [])
        segs = mkmaps.segments([(1, 2), (1, 2), (1.5, 2)])
        self.assertEqual([decode(s) for s in segs], [[(1.0, 2.0), (1.5, 2.0)]])

    def test_long_steps_are_cut_so_that_none_wraps(self):
        for arc in ([(0, 0), (20, 0)], [(-170, -75), (170, -70)], [(30, 45), (-100, 60)]):
            for seg in mkmaps.segments(arc):
                for p, q in zip(seg, seg[1:]):
                    self.assertFalse(wraps(p, q), (arc, p, q))
                    self.assertLess(abs(q[0] - p[0]), 100)


class Files(unittest.TestCase):
    def test_file_bytes(self):
        topology = {
            "transform": {"scale": [0.1, 0.1], "translate": [-10, -5]},
            "arcs": [[[0, 0], [1, 2]], [[2, 0], [1, 0]], [[4, 4], [1, 0]]],
            "objects": {"land": {"type": "GeometryCollection", "geometries": [
                {"type": "Polygon", "arcs": [[~2]]},
                {"type": "MultiPolygon", "arcs": [[[0]]]}]}},
        }
        data = mkmaps.build_map(topology, "land")
        # Arcs 0 and 2 in that order, each once whatever its direction.
        expected = b""
        for lons, lats in (([-10.0, -9.9], [-5.0, -4.8]), ([-9.6, -9.5], [-4.6, -4.6])):
            expected += struct.pack(">H", 2)
            expected += struct.pack(">2H", *(round(v * 100) + 18000 for v in lons))
            expected += struct.pack(">2H", *(round(v * 100) + 18000 for v in lats))
        self.assertEqual(data, expected + b"\0\0")


if __name__ == "__main__":
    unittest.main()
