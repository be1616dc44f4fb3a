// The tiling fill (drivers/tilefill.h) against a pixel-by-pixel reference:
// each pixel centre tested against each polygon in exact arithmetic with
// the same rule for centres on edges. A jittered triangulation covers its
// pixels exactly once; a run of overlapping polygons of many colours,
// filled from the last back, is the polygons painted one by one.
#include "drivers/tilefill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kW = 64, kH = 48;
constexpr int S = VX_RASTER_SUBPIXEL;

struct Poly {
  std::vector<int> x, y;
};

// Whether the centre of pixel (px, py) is the polygon's: its winding
// number at the centre, an edge's crossing counted when the centre is at or
// right of it, and the edge taking the rows from its top (inclusive) to its
// bottom (exclusive). Exact: the comparison is multiplied out in integers.
bool holds(const Poly& p, int px, int py) {
  long long cx = static_cast<long long>(px) * S + S / 2, cy = static_cast<long long>(py) * S + S / 2;
  int winding = 0;
  size_t n = p.x.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    long long ax = p.x[j], ay = p.y[j], bx = p.x[i], by = p.y[i];
    if (ay == by) continue;
    int wind = 1;
    if (ay > by) {
      std::swap(ax, bx);
      std::swap(ay, by);
      wind = -1;
    }
    if (!(ay <= cy && cy < by)) continue;
    // The centre is at or right of the edge's point on its row.
    if ((cx - ax) * (by - ay) >= (cy - ay) * (bx - ax)) winding += wind;
  }
  return winding != 0;
}

// A fixed sequence of values in 0..n-1.
struct Sequence {
  uint32_t state;
  int next(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
};

std::vector<uint32_t> fill_alone(const std::vector<Poly>& polys, const std::vector<uint32_t>& values) {
  std::vector<uint32_t> pixels(kW * kH, 0);
  VxTilePixels target = {pixels.data(), kW, kH, kW * 4};
  for (size_t k = 0; k < polys.size(); k++) {
    VxTileRun run;
    run.add(polys[k].x.data(), polys[k].y.data(), static_cast<int>(polys[k].x.size()), values[k]);
    int box[4] = {kW, kH, 0, 0};
    run.fill(target, box);
  }
  return pixels;
}

TEST(TileFill, AJitteredTriangulationCoversEachPixelOnce) {
  // A grid of 9 x 7 points, moved by up to a third of a cell, some of them
  // onto pixel centres and their rows exactly; each cell is two triangles,
  // some reaching past the pixels' edges.
  Sequence seq{7};
  const int nx = 9, ny = 7;
  std::vector<int> gx(nx * ny), gy(nx * ny);
  for (int j = 0; j < ny; j++)
    for (int i = 0; i < nx; i++) {
      int x = (i * (kW + 8) / (nx - 1) - 4) * S, y = (j * (kH + 8) / (ny - 1) - 4) * S;
      x += seq.next(2 * S * 2 + 1) - 2 * S;
      y += seq.next(2 * S * 2 + 1) - 2 * S;
      if (seq.next(4) == 0) x = (x / S) * S + S / 2;
      if (seq.next(4) == 0) y = (y / S) * S + S / 2;
      gx[j * nx + i] = x;
      gy[j * nx + i] = y;
    }
  std::vector<Poly> triangles;
  for (int j = 0; j + 1 < ny; j++)
    for (int i = 0; i + 1 < nx; i++) {
      int a = j * nx + i, b = a + 1, c = a + nx, d = c + 1;
      // Turned either way: the rule does not depend on it.
      triangles.push_back({{gx[a], gx[b], gx[d]}, {gy[a], gy[b], gy[d]}});
      triangles.push_back({{gx[a], gx[c], gx[d]}, {gy[a], gy[c], gy[d]}});
    }
  std::vector<int> count(kW * kH, 0);
  for (const Poly& t : triangles) {
    std::vector<uint32_t> one = fill_alone({t}, {1});
    for (int i = 0; i < kW * kH; i++) count[i] += one[i] != 0;
    // The fill is the reference's pixels of the triangle.
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++)
        ASSERT_EQ(one[y * kW + x] != 0, holds(t, x, y)) << "pixel " << x << "," << y;
  }
  // Every pixel lies inside the triangulated square, once.
  for (int i = 0; i < kW * kH; i++) ASSERT_EQ(count[i], 1) << "pixel " << i % kW << "," << i / kW;
}

TEST(TileFill, ARunIsItsPolygonsPaintedInTurn) {
  // Overlapping polygons of 8 colours: triangles, convex pentagons, a
  // self-crossing star (winding 2 in its middle) and one reaching outside
  // the pixels, in one run and one by one.
  Sequence seq{11};
  std::vector<Poly> polys;
  std::vector<uint32_t> values;
  for (int k = 0; k < 60; k++) {
    int cx = seq.next((kW + 20) * S) - 10 * S, cy = seq.next((kH + 20) * S) - 10 * S;
    int r = (4 + seq.next(14)) * S;
    Poly p;
    int corners = k % 3 == 0 ? 3 : 5;
    static const int kDx[5] = {100, 31, -81, -81, 31}, kDy[5] = {0, 95, 59, -59, -95};
    for (int c = 0; c < corners; c++) {
      int at = k % 7 == 0 ? (2 * c) % 5 : c;  // every 7th a star
      p.x.push_back(cx + kDx[at] * r / 100);
      p.y.push_back(cy + kDy[at] * r / 100);
    }
    polys.push_back(p);
    values.push_back(0xff000000u | static_cast<uint32_t>(1 + k % 8));
  }
  std::vector<uint32_t> each = fill_alone(polys, values);
  std::vector<uint32_t> together(kW * kH, 0);
  VxTilePixels target = {together.data(), kW, kH, kW * 4};
  VxTileRun run;
  for (size_t k = 0; k < polys.size(); k++)
    run.add(polys[k].x.data(), polys[k].y.data(), static_cast<int>(polys[k].x.size()), values[k]);
  int box[4] = {kW, kH, 0, 0};
  run.fill(target, box);
  EXPECT_TRUE(run.empty());
  int painted = 0;
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      ASSERT_EQ(together[y * kW + x], each[y * kW + x]) << "pixel " << x << "," << y;
      // The reference: the last polygon that holds the centre.
      uint32_t want = 0;
      for (size_t k = 0; k < polys.size(); k++)
        if (holds(polys[k], x, y)) want = values[k];
      ASSERT_EQ(together[y * kW + x], want) << "pixel " << x << "," << y;
      if (want) {
        painted++;
        EXPECT_TRUE(x >= box[0] && x < box[2] && y >= box[1] && y < box[3]);
      }
    }
  EXPECT_GT(painted, kW * kH / 3);
}

}  // namespace
