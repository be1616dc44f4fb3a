// Shaded surfaces: cells painted from the back of the box to the front in
// every quadrant, four triangles each; the light term and height colours;
// triangles cut at the box; contours on the base and the surface; the
// mesh on top, sides, options without meaning, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/coords.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/plot3d.h"
#include "draw/surf3d.h"
#include "support/grid.h"
#include "support/recorder.h"

namespace {

using Point = std::pair<int, int>;

// A fill and the pen colour it was drawn in.
struct Fill {
  std::vector<Point> pts;
  VxColour colour;
  size_t at;  // position among the recorded calls
};

class Surf3dTest : public testing::Test {
 protected:
  Recorder rec;
  int abort_code = 0;
  char abort_text[VX_ABORT_MESSAGE_SIZE] = "";

  void SetUp() override {
    reset_streams();
    rec.config.solid_fill = 1;
    vxlightsource(0, 0, 0);
  }
  void TearDown() override {
    vxlightsource(0, 0, 0);
    reset_streams();
  }
  void start(float alt, float az) {
    set_device(&rec, 10000, 10000, 40);
    start_world(&rec, 0, 1, 0, 1, -1, 1, -1, 2);
    vxP_set_abort_buffers(&abort_code, abort_text);
    vxw3d(1.4f, 1.4f, 1.0f, 0, 1, 0, 1, 0, 1, alt, az);
    rec.clear();
  }
  Point phys(float x, float y, float z) const {
    int u, v;
    vxP_3d_to_phys(x, y, z, &u, &v);
    return {u, v};
  }
  std::vector<Fill> fills() const {
    std::vector<Fill> out;
    VxColour colour = {};
    for (size_t k = 0; k < rec.calls.size(); k++) {
      const RecordedCall& c = rec.calls[k];
      if (c.op == RecordedCall::State) colour = c.colour;
      if (c.op != RecordedCall::Escape || c.code != ESC_FILL) continue;
      Fill f{{}, colour, k};
      for (size_t p = 0; p < c.x.size(); p++) f.pts.push_back({c.x[p], c.y[p]});
      out.push_back(f);
    }
    return out;
  }
  VxColour map1(float position) const {
    return vxsc->cmap1[std::min(int(position * vxsc->ncol1), vxsc->ncol1 - 1)];
  }
  // The 3-D point (x, y) at height z whose projection is p.
  void unproject(Point p, float z, double* x, double* y) const {
    double wx = (p.first - vxsc->wp_xoff) / vxsc->wp_xscl;
    double wy = (p.second - vxsc->wp_yoff) / vxsc->wp_yscl - (z - vxsc->z_min) * vxsc->cyz;
    double det = double(vxsc->cxx) * vxsc->cyy - double(vxsc->cxy) * vxsc->cyx;
    *x = vxsc->base_cx + (wx * vxsc->cyy - wy * vxsc->cxy) / det;
    *y = vxsc->base_cy + (wy * vxsc->cxx - wx * vxsc->cyx) / det;
  }
  std::string aborted() {
    std::string s = abort_code ? abort_text : "";
    abort_code = 0;
    return s.substr(0, s.find(", aborting"));
  }
};

bool same(const VxColour& a, const VxColour& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(Surf3dTest, CellsArePaintedFromTheBackToTheFront) {
  const int nx = 5, ny = 4;
  Grid g = Grid::at_points(nx, ny, [](double x, double y) { return 0.3 + 0.2 * x * y; });
  struct Quadrant {
    float az;
    int back_i, back_j;  // the cell farthest from the viewer
    bool slow_x;         // x is the outer loop
  };
  for (Quadrant q : {Quadrant{60, nx - 2, ny - 2, true}, Quadrant{160, nx - 2, 0, false},
                     Quadrant{200, 0, 0, false}, Quadrant{290, 0, ny - 2, true}}) {
    SCOPED_TRACE("az " + std::to_string(q.az));
    start(40, q.az);
    std::vector<std::pair<Point, std::pair<int, int>>> centres;
    for (int i = 0; i < nx - 1; i++)
      for (int j = 0; j < ny - 1; j++) {
        float zm = (g.rows[i][j] + g.rows[i][j + 1] + g.rows[i + 1][j] + g.rows[i + 1][j + 1]) / 4;
        centres.push_back({phys((g.x[i] + g.x[i + 1]) / 2, (g.y[j] + g.y[j + 1]) / 2, zm), {i, j}});
      }
    auto cell_of = [&](Point p) {
      for (const auto& c : centres)
        if (std::abs(c.first.first - p.first) <= 1 && std::abs(c.first.second - p.second) <= 1)
          return c.second;
      return std::make_pair(-1, -1);
    };
    vxsurf3d(g.x.data(), g.y.data(), g.z(), nx, ny, 0, nullptr, 0);
    auto f = fills();
    ASSERT_EQ(f.size(), size_t(4 * (nx - 1) * (ny - 1)));
    std::vector<std::pair<int, int>> cells;
    for (size_t k = 0; k < f.size(); k++) {
      ASSERT_EQ(f[k].pts.size(), 4u) << "a closed triangle";
      auto cell = cell_of(f[k].pts[1]);
      ASSERT_NE(cell.first, -1) << "the second point is the centre";
      if (k % 4 == 0) {
        cells.push_back(cell);
      } else {
        EXPECT_EQ(cell, cells.back()) << "four triangles a cell";
      }
    }
    EXPECT_EQ(cells.front(), std::make_pair(q.back_i, q.back_j));
    EXPECT_EQ(cells.back(), std::make_pair(nx - 2 - q.back_i, ny - 2 - q.back_j));
    // The outer loop keeps its index while the inner one runs.
    int inner = q.slow_x ? ny - 1 : nx - 1;
    for (int k = 1; k < inner; k++) {
      if (q.slow_x)
        EXPECT_EQ(cells[k].first, cells[0].first);
      else
        EXPECT_EQ(cells[k].second, cells[0].second);
    }
    // In a cell: (0, m, 1), (3, m, 1), (0, m, 2), (3, m, 2); the first
    // corner of the first cell is the back corner of the grid.
    int bi = q.back_i + (q.back_i ? 1 : 0), bj = q.back_j + (q.back_j ? 1 : 0);
    EXPECT_EQ(f[0].pts[0], phys(g.x[bi], g.y[bj], g.rows[bi][bj]));
    EXPECT_EQ(f[0].pts[0], f[2].pts[0]);
    EXPECT_EQ(f[1].pts[0], f[3].pts[0]);
    EXPECT_EQ(f[0].pts[2], f[1].pts[2]);
    EXPECT_EQ(f[2].pts[2], f[3].pts[2]);
  }
}

TEST_F(Surf3dTest, TrianglesTakeTheirColourFromTheLightOrTheirHeight) {
  start(40, 30);
  VxPoint3 a{0.2f, 0.2f, 0.5f}, b{0.8f, 0.2f, 0.5f}, c{0.5f, 0.8f, 0.5f};
  struct Case {
    VxPoint3 light;
    float position;
  };
  // Above the first corner: facing the light. In the triangle's plane:
  // edge-on. In the direction (0.8, 0, 0.6) from it: 0.6.
  for (Case k : {Case{{0.2f, 0.2f, 3}, 1}, Case{{5, 0.2f, 0.5f}, 0},
                 Case{{1.8f, 0.2f, 1.7f}, 0.6f}}) {
    vxlightsource(k.light.x, k.light.y, k.light.z);
    rec.clear();
    vxP_shade_triangle(a, b, c, 0);
    auto f = fills();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_TRUE(same(f[0].colour, map1(k.position))) << k.position;
  }
  // Height colours: every triangle of a flat cell and of a saddle cell
  // with the same mean height takes the same colour; a sloped cell's
  // triangles do not.
  std::vector<float> x = {0, 0.3f, 0.6f, 0.9f}, y = {0, 1};
  std::vector<float> v = {0.5f, 0.5f, 0.5f, 0.5f, 0.8f, 0.2f, 0.2f, 0.8f};
  float* rows[4] = {&v[0], &v[2], &v[4], &v[6]};
  rec.clear();
  vxsurf3d(x.data(), y.data(), rows, 4, 2, 4, nullptr, 0);
  auto f = fills();
  ASSERT_EQ(f.size(), 12u);
  std::set<std::string> flat_and_saddle, sloped;
  for (size_t k = 0; k < f.size(); k++) {
    const VxColour& col = f[k].colour;
    std::string key = std::to_string(col.r) + "," + std::to_string(col.g) + "," + std::to_string(col.b);
    Point m = f[k].pts[1];
    Point centre = phys(0.45f, 0.5f, (0.5f + 0.5f + 0.8f + 0.2f) / 4);
    bool middle = std::abs(m.first - centre.first) <= 1 && std::abs(m.second - centre.second) <= 1;
    (middle ? sloped : flat_and_saddle).insert(key);
  }
  EXPECT_EQ(flat_and_saddle.size(), 1u);
  EXPECT_GT(sloped.size(), 1u);
}

TEST_F(Surf3dTest, SurfaceBeyondTheBoxIsCutAtItsFaces) {
  // From the side, a point's device y is its height alone.
  start(0, 20);
  std::vector<float> x = {-1, -0.5f, 0, 0.5f, 1, 1.5f, 2}, y = {0, 0.5f, 1};
  Grid g = Grid::at_points(7, 3, [](double, double) { return 0; });
  for (int i = 0; i < 7; i++)
    for (int j = 0; j < 3; j++) g.rows[i][j] = 1.5f * std::sin(2.0f * x[i] + y[j]);
  vxsurf3d(x.data(), y.data(), g.z(), 7, 3, 0, nullptr, 0);
  auto f = fills();
  ASSERT_FALSE(f.empty());
  int ylo = phys(0, 0, vxsc->z_min).second, yhi = phys(0, 0, vxsc->z_max).second;
  int xlo = INT32_MAX, xhi = INT32_MIN;
  for (float cx : {vxsc->dom_xmin, vxsc->dom_xmax})
    for (float cy : {vxsc->dom_ymin, vxsc->dom_ymax}) {
      xlo = std::min(xlo, phys(cx, cy, 0).first);
      xhi = std::max(xhi, phys(cx, cy, 0).first);
    }
  for (const Fill& t : f)
    for (Point p : t.pts) {
      EXPECT_GE(p.second, ylo - 1);
      EXPECT_LE(p.second, yhi + 1);
      EXPECT_GE(p.first, xlo - 1);
      EXPECT_LE(p.first, xhi + 1);
    }
  // The cells wholly beyond x = 1 and before x = 0 are left out: 4 cells in
  // x (the ones meeting the box) by 2 in y, four triangles each, fewer
  // where a triangle lies wholly above or below the box.
  EXPECT_LE(f.size(), 4u * 2 * 4);
}

TEST_F(Surf3dTest, TrianglesOffTheDeviceAreCutToIt) {
  // A box far larger than the window: its triangles reach beyond the 16-bit
  // device range and are cut to the device instead of wrapping around.
  set_device(&rec, 10000, 10000, 40);
  start_world(&rec, 0, 1, 0, 1, -0.001f, 0.001f, -0.001f, 0.001f);
  vxw3d(1.4f, 1.4f, 1.0f, 0, 1, 0, 1, 0, 1, 35, 25);
  rec.clear();
  Grid g = Grid::at_points(5, 5, [](double x, double y) { return 0.3 + 0.4 * x * y; });
  vxsurf3d(g.x.data(), g.y.data(), g.z(), 5, 5, 0, nullptr, 0);
  auto f = fills();
  ASSERT_FALSE(f.empty()) << "the triangles over the page are drawn";
  for (const Fill& t : f)
    for (Point p : t.pts) {
      EXPECT_GE(p.first, 0);
      EXPECT_LE(p.first, 10000);
      EXPECT_GE(p.second, 0);
      EXPECT_LE(p.second, 10000);
    }
}

TEST_F(Surf3dTest, ContoursOnTheBaseAndOnTheSurface) {
  start(35, 30);
  Grid g = Grid::at_points(6, 5, [](double x, double) { return x; });  // the level L runs along x = L
  std::vector<float> levels = {0.25f, 0.5f, 0.75f};
  vxsurf3d(g.x.data(), g.y.data(), g.z(), 6, 5, 32, levels.data(), 3);
  size_t first_fill = fills().front().at;
  int base_points = 0;
  for (size_t k = 0; k < first_fill; k++) {
    const RecordedCall& c = rec.calls[k];
    if (c.op != RecordedCall::Line) continue;
    for (int p = 0; p < 2; p++) {
      double x, y;
      unproject({c.x[p], c.y[p]}, vxsc->z_min, &x, &y);
      double d = 1;
      for (float l : levels) d = std::min(d, std::fabs(x - l));
      EXPECT_LT(d, 2e-3) << "on the floor at a level";
      EXPECT_GT(y, -2e-3);
      EXPECT_LT(y, 1 + 2e-3);
      base_points++;
    }
  }
  EXPECT_GT(base_points, 6);
  // On the surface: segments at their level's height, drawn after the
  // triangle they cross.
  rec.clear();
  vxsurf3d(g.x.data(), g.y.data(), g.z(), 6, 5, 16, levels.data(), 3);
  int top_points = 0;
  for (const RecordedCall& c : rec.of(RecordedCall::Line)) {
    for (int p = 0; p < 2; p++) {
      bool on_a_level = false;
      for (float l : levels) {
        double x, y;
        unproject({c.x[p], c.y[p]}, l, &x, &y);
        on_a_level = on_a_level || std::fabs(x - l) < 2e-3;
      }
      EXPECT_TRUE(on_a_level);
      top_points++;
    }
  }
  EXPECT_GT(top_points, 20);
}

TEST_F(Surf3dTest, MeshOnTopSidesAndOptionsWithoutMeaning) {
  start(35, 30);
  Grid g = Grid::at_points(4, 4, [](double x, double y) { return 0.2 + 0.5 * x * y; });
  vxsurf3d(g.x.data(), g.y.data(), g.z(), 4, 4, 0, nullptr, 0);
  auto plain = rec.calls.size();
  auto plain_fills = fills().size();
  // Bits other than 4, 16, 32, 64, 128 and 256 change nothing.
  rec.clear();
  vxsurf3d(g.x.data(), g.y.data(), g.z(), 4, 4, 1 | 2 | 8 | 512 | 4096, nullptr, 0);
  EXPECT_EQ(rec.calls.size(), plain);
  EXPECT_EQ(aborted(), "");
  // The mesh: lines after the last cell, in colour 0 of map 0.
  rec.clear();
  vxsurf3d(g.x.data(), g.y.data(), g.z(), 4, 4, 128, nullptr, 0);
  auto f = fills();
  size_t lines_after = 0;
  for (size_t k = f.back().at; k < rec.calls.size(); k++) {
    const RecordedCall& c = rec.calls[k];
    if (c.op == RecordedCall::Line) lines_after++;
    if (c.op == RecordedCall::State) {
      EXPECT_TRUE(same(c.colour, vxsc->cmap0[0]));
    }
  }
  EXPECT_GT(lines_after, 12u);
  // Sides: two triangles for each edge of the front row and column.
  rec.clear();
  vxsurf3d(g.x.data(), g.y.data(), g.z(), 4, 4, 64, nullptr, 0);
  EXPECT_EQ(fills().size(), plain_fills + 2 * (3 + 3));
  // One row of points: no cells, yet the sides and the base contours.
  Grid row = Grid::at_points(1, 4, [](double, double y) { return 0.2 + 0.5 * y; });
  std::vector<float> levels = {0.4f};
  rec.clear();
  vxsurf3d(row.x.data(), row.y.data(), row.z(), 1, 4, 64 | 32, levels.data(), 1);
  EXPECT_EQ(aborted(), "");
  f = fills();
  EXPECT_EQ(f.size(), 2u * 3) << "a curtain under the row";
}

TEST_F(Surf3dTest, HeightsThatAreNotNumbersLeaveTheirCellsOut) {
  start(35, 30);
  Grid g = Grid::at_points(4, 4, [](double x, double y) { return 0.2 + 0.5 * x * y; });
  g.rows[1][1] = NAN;
  vxsurf3d(g.x.data(), g.y.data(), g.z(), 4, 4, 4 | 16 | 64, nullptr, 0);
  EXPECT_EQ(aborted(), "");
  // The four cells around the missing point are gone; the sides along the
  // front row and column are whole.
  EXPECT_EQ(fills().size(), 4u * (9 - 4) + 2 * (3 + 3));
  for (const Fill& t : fills())
    for (Point p : t.pts) {
      EXPECT_GE(p.first, 0);
      EXPECT_LE(p.first, 10000);
    }
}

TEST_F(Surf3dTest, Refusals) {
  start(35, 30);
  Grid g = Grid::at_points(3, 3, [](double x, double y) { return x + y; });
  std::vector<float> bad = {0, 1, 0.5f};
  vxsurf3d(g.x.data(), g.y.data(), g.z(), 0, 3, 0, nullptr, 0);
  EXPECT_EQ(aborted(), "vxsurf3d: Bad array dimensions.");
  vxsurf3d(bad.data(), g.y.data(), g.z(), 3, 3, 0, nullptr, 0);
  EXPECT_EQ(aborted(), "vxsurf3d: X array must be strictly increasing");
  vxsurf3d(g.x.data(), bad.data(), g.z(), 3, 3, 0, nullptr, 0);
  EXPECT_EQ(aborted(), "vxsurf3d: Y array must be strictly increasing");
  EXPECT_TRUE(fills().empty());
  reset_streams();
  use_recorder(&rec);
  vxinit();
  vxP_set_abort_buffers(&abort_code, abort_text);
  vxsurf3d(g.x.data(), g.y.data(), g.z(), 3, 3, 0, nullptr, 0);
  EXPECT_EQ(aborted(), "vxsurf3d: Please set up window first");
}

}  // namespace
