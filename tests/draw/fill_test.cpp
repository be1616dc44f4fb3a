// Polygon clipping and fills, hardware and software.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/driver.h"
#include "core/page.h"
#include "core/transform.h"
#include "core/vxstream.h"
#include "draw/fill.h"
#include "support/recorder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The corners of a filled polygon, whatever vertex it starts with.
std::set<std::string> vertices(const std::string& pts) {
  std::set<std::string> out;
  size_t pos = 0;
  while (pos < pts.size()) {
    size_t end = pts.find(' ', pos);
    if (end == std::string::npos) end = pts.size();
    out.insert(pts.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

class FillTest : public testing::Test {
 protected:
  Recorder rec;
  void SetUp() override { reset_streams(); }
  void TearDown() override { reset_streams(); }
  // A 1000 x 1000 device at 10 units per mm, world = device over 100..900.
  void start(int solid_fill) {
    set_device(&rec, 1000, 1000, 10);
    rec.config.solid_fill = solid_fill;
    start_world(&rec, 0.1f, 0.9f, 0.1f, 0.9f, 100, 900, 100, 900);
    vxpsty(0);
    rec.clear();
  }
  void fill(std::vector<float> x, std::vector<float> y) {
    vxfill(static_cast<int>(x.size()), x.data(), y.data());
  }
  std::vector<std::string> fills() const {
    std::vector<std::string> out;
    for (const auto& c : rec.of(RecordedCall::Escape))
      if (c.code == ESC_FILL) out.push_back(points(c.x, c.y));
    return out;
  }
};

TEST_F(FillTest, InsideRectangleReachesTheDriverUnchangedAndClosed) {
  start(1);
  fill({200, 400, 400, 200}, {200, 200, 300, 300});
  fill({200, 400, 400, 200, 200}, {200, 200, 300, 300, 200});
  EXPECT_EQ(fills(), (std::vector<std::string>{"200,200 400,200 400,300 200,300 200,200",
                                               "200,200 400,200 400,300 200,300 200,200"}));
}

TEST_F(FillTest, PolygonCrossingAdjacentSidesIsCutAtTheCorners) {
  start(1);
  // A diamond whose edges cut off the box corners: an octagon.
  fill({500, 1200, 500, -200}, {-200, 500, 1200, 500});
  auto f = fills();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(vertices(f[0]), (std::set<std::string>{"800,100", "900,200", "900,800", "800,900",
                                                    "200,900", "100,800", "100,200", "200,100"}));
}

// Regressions: a polygon whose outline never enters the box but covers it,
// and one whose outline runs around two corners outside the box, must still
// fill the right region.
TEST_F(FillTest, CoveringWithoutVisibleEdgesAndOutlinesAroundCorners) {
  start(1);
  fill({-5000, 5000, 5000, -5000}, {-5000, -5000, 5000, 5000});
  ASSERT_EQ(fills().size(), 1u);
  EXPECT_EQ(vertices(fills()[0]), (std::set<std::string>{"100,100", "900,100", "900,900", "100,900"}));
  rec.clear();
  // An L-shaped region: inside on the left half, wrapping outside around
  // the top-right and bottom-right corners.
  fill({500, 500, 2000, 2000, 500, 500, -500, -500},
       {300, -500, -500, 2000, 2000, 700, 700, 300});
  auto f = fills();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(vertices(f[0]), (std::set<std::string>{"500,300", "500,100", "900,100", "900,900",
                                                    "500,900", "500,700", "100,700", "100,300"}));
}

TEST_F(FillTest, PolygonOutsideDrawsNothingAndAbortsAreReported) {
  start(1);
  fill({1000, 1100, 1100}, {1000, 1000, 1100});
  EXPECT_TRUE(rec.calls.empty());
  CaptureStderr();
  fill({1, 2}, {1, 2});
  EXPECT_EQ(GetCapturedStderr(),
            "\n*** VURDEX ERROR ***\nvxfill: Not enough points in object, aborting operation\n");
}

TEST_F(FillTest, HorizontalHatchEveryTwentyUnits) {
  start(1);
  vxpsty(1);
  rec.clear();
  fill({300, 400, 400, 300}, {300, 300, 400, 400});
  std::set<int> ys;
  for (const auto& c : rec.of(RecordedCall::Line)) {
    EXPECT_EQ(c.y[0], c.y[1]);
    EXPECT_EQ(std::min(c.x[0], c.x[1]), 300);
    EXPECT_EQ(std::max(c.x[0], c.x[1]), 400);
    ys.insert(c.y[0]);
  }
  // The bottom edge is a vertex pair of the outline and gets no line.
  EXPECT_EQ(ys, (std::set<int>{320, 340, 360, 380, 400}));
}

TEST_F(FillTest, SolidFillWithoutHardwareWarnsOnceAndHatches) {
  start(0);
  CaptureStderr();
  fill({300, 400, 400, 300}, {300, 300, 400, 400});
  std::string first = GetCapturedStderr();
  EXPECT_EQ(first,
            "\n*** VURDEX WARNING ***\nDriver does not support hardware solid fills, switching "
            "to software fill.\n\n");
  EXPECT_EQ(vxsc->patt, 8);
  EXPECT_TRUE(fills().empty());
  EXPECT_FALSE(rec.of(RecordedCall::Line).empty());
  vxpsty(0);
  CaptureStderr();
  fill({300, 400, 400, 300}, {300, 300, 400, 400});
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(vxsc->patt, 8);
}

TEST_F(FillTest, PatternFillingDriverGetsNegativePattern) {
  rec.config.pattern_fill = 1;
  start(1);
  vxpsty(3);
  rec.clear();
  fill({300, 400, 400}, {300, 300, 400});
  auto esc = rec.of(RecordedCall::Escape);
  ASSERT_EQ(esc.size(), 1u);
  EXPECT_EQ(esc[0].patt, -3);
}

TEST_F(FillTest, TransformedFillIsClippedToTheDevice) {
  start(1);
  vxsdiplt(0.5f, 0.5f, 1, 1);
  vxfill(4, std::vector<float>{300, 700, 700, 300}.data(), std::vector<float>{300, 300, 700, 700}.data());
  auto f = fills();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(vertices(f[0]), (std::set<std::string>{"0,0", "400,0", "400,400", "0,400"}));
}

TEST(ClipPlane, CutsAlongThePlane) {
  float x[8] = {0, 2, 2, 0}, y[8] = {0, 0, 2, 2}, z[8] = {-1, -1, 1, 1};
  int n = vxP_clip_plane(4, x, y, z, 2, 1, 0);  // keep z >= 0
  ASSERT_EQ(n, 4);
  for (int i = 0; i < n; i++) {
    EXPECT_GE(z[i], 0);
    EXPECT_GE(y[i], 1);
  }
  EXPECT_EQ(vxP_clip_plane(n, x, y, z, 2, 1, -5), 0);
}

}  // namespace

// ---- Polygons of more than 256 points ----

namespace {

struct Shape {
  std::vector<int> x, y;
};

std::vector<Shape> pieces;

void collect_piece(short* x, short* y, int n) {
  pieces.push_back({std::vector<int>(x, x + n), std::vector<int>(y, y + n)});
}

// Winding number of a closed polygon (closing point optional) round a point.
int winding(const std::vector<int>& x, const std::vector<int>& y, double px, double py) {
  int w = 0;
  size_t n = x.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    if ((y[i] > py) != (y[j] > py) &&
        px < x[j] + (py - y[j]) * static_cast<double>(x[i] - x[j]) / (y[i] - y[j]))
      w += y[i] > y[j] ? 1 : -1;
  }
  return w;
}

double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
  double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0.0;
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

double boundary_distance(const Shape& s, int xmin, int xmax, int ymin, int ymax, double px,
                         double py) {
  double d = std::min({px - xmin, xmax - px, py - ymin, ymax - py});
  size_t n = s.x.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++)
    d = std::min(d, segment_distance(px, py, s.x[j], s.y[j], s.x[i], s.y[i]));
  return d;
}

Shape ellipse(int n, double cx, double cy, double rx, double ry) {
  Shape s;
  for (int i = 0; i <= n; i++) {
    double a = 2 * M_PI * (i % n) / n;
    s.x.push_back(static_cast<int>(std::lround(cx + rx * std::cos(a))));
    s.y.push_back(static_cast<int>(std::lround(cy + ry * std::sin(a))));
  }
  return s;
}

}  // namespace

// Every point of the polygon (clipped to the rectangle) lies in exactly one
// piece and every point outside in none, except within a device unit of an
// edge, where the pieces' rounded crossings may differ; no piece holds more
// than 256 points. Checked on a grid of samples against the polygon itself,
// for convex, concave, self-intersecting and clipped polygons.
TEST(LargePolygon, PiecesCoverExactlyThePolygon) {
  struct Case {
    const char* name;
    Shape shape;
    int xmin, xmax, ymin, ymax;
  };
  std::vector<Case> cases;
  cases.push_back({"ellipse of 300", ellipse(300, 16000, 12000, 12000, 8000), 0, 32767, 0, 24575});
  cases.push_back({"ellipse of 5000", ellipse(5000, 16000, 12000, 12000, 8000), 0, 32767, 0, 24575});
  cases.push_back({"clipped ellipse", ellipse(5000, 16000, 12000, 12000, 8000), 6000, 20000, 0, 15000});
  Shape comb;
  for (int i = 0; i < 600; i++) {
    comb.x.push_back(1000 + 40 * i);
    comb.y.push_back(i % 2 ? 20000 : 3000 + (i * 37) % 5000);
  }
  comb.x.push_back(25000);
  comb.y.push_back(1000);
  comb.x.push_back(1000);
  comb.y.push_back(1000);
  comb.x.push_back(comb.x[0]);
  comb.y.push_back(comb.y[0]);
  cases.push_back({"comb", comb, 0, 32767, 0, 24575});
  // A figure eight: its lobes wind opposite ways, and a second pass round
  // the upper lobe winds it twice (filled under the non-zero rule, empty
  // under the even-odd rule): both rules must find in the pieces what they
  // find in the polygon.
  Shape eight;
  for (int pass = 0; pass < 2; pass++)
    for (int i = 0; i < 700; i++) {
      double t = 2 * M_PI * i / 700;
      if (pass == 1 && std::sin(t) < 0) continue;
      eight.x.push_back(static_cast<int>(std::lround(16000 + 9000 * std::sin(2 * t))));
      eight.y.push_back(static_cast<int>(std::lround(12000 + 10000 * std::sin(t))));
    }
  eight.x.push_back(eight.x[0]);
  eight.y.push_back(eight.y[0]);
  cases.push_back({"figure eight", eight, 0, 32767, 0, 24575});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pieces.clear();
    vxP_clip_polygon(c.shape.x.data(), c.shape.y.data(), static_cast<int>(c.shape.x.size()),
                     c.xmin, c.xmax, c.ymin, c.ymax, collect_piece);
    ASSERT_FALSE(pieces.empty());
    for (const Shape& p : pieces) {
      EXPECT_GE(p.x.size(), 3u);
      EXPECT_LE(p.x.size(), 256u);
    }
    if (c.shape.x.size() > 257) {
      EXPECT_GT(pieces.size(), 1u);
    }
    int wrong = 0, samples = 0;
    for (int i = 0; i < 120; i++) {
      for (int j = 0; j < 120; j++) {
        double px = 200 + i * 270.37, py = 200 + j * 203.71;
        bool in_box = px > c.xmin && px < c.xmax && py > c.ymin && py < c.ymax;
        int w = in_box ? winding(c.shape.x, c.shape.y, px, py) : 0;
        // The pieces are filled one by one: each rule covers a point when a
        // piece covers it under that rule.
        bool nonzero = false, even_odd = false;
        for (const Shape& p : pieces) {
          int pw = winding(p.x, p.y, px, py);
          nonzero |= pw != 0;
          even_odd |= pw % 2 != 0;
        }
        samples++;
        if (nonzero == (w != 0) && even_odd == (w % 2 != 0)) continue;
        if (boundary_distance(c.shape, c.xmin, c.xmax, c.ymin, c.ymax, px, py) < 1.0) continue;
        if (++wrong <= 5) ADD_FAILURE() << "at " << px << "," << py << ": winding " << w;
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << samples;
  }
}

// An outline that winds hundreds of times over a large area would need a
// great many exact pieces: it is filled as a fan of consecutive runs, with a
// warning, in pieces of at most 256 points.
TEST(LargePolygon, ManyTimesWindingStarBecomesAFan) {
  Shape star;
  for (int i = 0; i <= 601; i++) {
    double a = 2 * M_PI * ((i * 250) % 601) / 601;
    star.x.push_back(static_cast<int>(std::lround(16000 + 11000 * std::cos(a))));
    star.y.push_back(static_cast<int>(std::lround(12000 + 11000 * std::sin(a))));
  }
  pieces.clear();
  CaptureStderr();
  vxP_clip_polygon(star.x.data(), star.y.data(), static_cast<int>(star.x.size()), 0, 32767, 0,
                   24575, collect_piece);
  EXPECT_NE(GetCapturedStderr().find("filled as a fan"), std::string::npos);
  ASSERT_EQ(pieces.size(), 3u);
  size_t points = 0;
  for (const Shape& p : pieces) {
    EXPECT_LE(p.x.size(), 256u);
    EXPECT_EQ(p.x[0], star.x[0]);
    points += p.x.size() - 1;
  }
  EXPECT_EQ(points, 600u + 2);  // every point but the first once, shared ends twice
}

// vxfill hands a polygon of any size to the driver whole, in pieces.
TEST_F(FillTest, LargePolygonsAreFilledWholeWithoutWarning) {
  start(1);
  std::vector<float> x, y;
  for (int i = 0; i < 5000; i++) {
    double a = 2 * M_PI * i / 5000;
    x.push_back(static_cast<float>(500 + 300 * std::cos(a)));
    y.push_back(static_cast<float>(500 + 200 * std::sin(a)));
  }
  CaptureStderr();
  fill(x, y);
  EXPECT_EQ(GetCapturedStderr(), "");
  auto calls = rec.of(RecordedCall::Escape);
  double area = 0;
  int n = 0;
  for (const auto& c : calls) {
    if (c.code != ESC_FILL) continue;
    n++;
    EXPECT_LE(c.x.size(), 256u);
    for (size_t i = 0, j = c.x.size() - 1; i < c.x.size(); j = i++)
      area += 0.5 * (static_cast<double>(c.x[j]) * c.y[i] - static_cast<double>(c.x[i]) * c.y[j]);
  }
  EXPECT_GT(n, 1);
  // Device = world here; the ellipse's area within its rounding.
  EXPECT_NEAR(std::fabs(area), M_PI * 300 * 200, 0.01 * M_PI * 300 * 200);
}
