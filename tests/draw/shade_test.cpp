// Shade plots: blocks and cells, band polygons against an exact reference,
// the defined-region cut, several bands over colour map 1, limit and
// contour lines, values that are not numbers, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/vxstream.h"
#include "draw/shade.h"
#include "support/grid.h"
#include "support/recorder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// What a fill received: the world polygon and the pen's map 1 index.
struct Filled {
  std::vector<float> x, y;
  int icol1;
  int map;
};

// It lives at file scope because a fill callback gets only a count and two arrays, with no pointer
// to pass the fixture through. SetUp empties it, and a test that shades more than once must clear
// it in between or the earlier polygons count again.
std::vector<Filled> filled;

// The points are copied during the call, and the colour index and map are read from the current
// stream at that moment, so each entry holds the pen state its polygon was filled under.
void record_fill(int n, const float* x, const float* y) {
  filled.push_back({std::vector<float>(x, x + n), std::vector<float>(y, y + n), vxsc->icol1,
                    vxsc->current_map});
}

double area(const std::vector<double>& x, const std::vector<double>& y) {
  double a = 0;
  // Shoelace sum: the last vertex wraps round to the first, so the outline need not be closed, and
  // the absolute value makes its direction irrelevant. For the unit square the cross terms add up
  // to 2, which gives area 1.
  for (size_t k = 0; k < x.size(); k++) {
    size_t l = (k + 1) % x.size();
    a += x[k] * y[l] - x[l] * y[k];
  }
  return std::fabs(a) / 2;
}

// An overlap between polygons raises this total and a gap lowers it, so comparing it with the
// expected area checks for both.
double filled_area() {
  double total = 0;
  for (const Filled& f : filled)
    total += area(std::vector<double>(f.x.begin(), f.x.end()),
                  std::vector<double>(f.y.begin(), f.y.end()));
  return total;
}

// Keeps the part of a polygon where a * x + b * y + c >= 0.
void clip_half(std::vector<double>& x, std::vector<double>& y, double a, double b, double c) {
  std::vector<double> ox, oy;
  size_t n = x.size();
  for (size_t k = 0; k < n; k++) {
    size_t l = (k + 1) % n;
    double sk = a * x[k] + b * y[k] + c, sl = a * x[l] + b * y[l] + c;
    if (sk >= 0) ox.push_back(x[k]), oy.push_back(y[k]);
    // One end is kept and the other is not, so sk and sl differ and the division is defined. With
    // a = 1, b = 0, c = -0.5 and an edge from x = 0 to x = 2, sk = -0.5 and sl = 1.5, so t = 0.25
    // and the new point is at x = 0.5.
    if ((sk >= 0) != (sl >= 0)) {
      double t = sk / (sk - sl);
      ox.push_back(x[k] + t * (x[l] - x[k]));
      oy.push_back(y[k] + t * (y[l] - y[k]));
    }
  }
  // The result replaces the caller's polygon, so cuts can be chained. It may end up empty, and an
  // empty input passes through untouched because the loop does not run.
  x.swap(ox);
  y.swap(oy);
}

// A transform that is there, so that rectangular is not forced on.
void identity(float x, float y, float* tx, float* ty, void*) {
  *tx = x;
  *ty = y;
}
// Only its address matters: it gives the transform a data pointer that is not null, and identity
// ignores it.
int some_data;

class ShadeTest : public testing::Test {
 protected:
  Recorder rec;
  int abort_code = 0;
  char abort_text[VX_ABORT_MESSAGE_SIZE] = "";

  void SetUp() override {
    reset_streams();
    filled.clear();
  }
  void TearDown() override { reset_streams(); }
  void start(float wx0, float wx1, float wy0, float wy1) {
    set_device(&rec, 1000, 1000, 10);
    rec.config.solid_fill = 1;
    start_world(&rec, 0, 1, 0, 1, wx0, wx1, wy0, wy1);
    vxP_set_abort_buffers(&abort_code, abort_text);
  }
  // One band of g over 0..nx-1 by 0..ny-1, into record_fill.
  void shade(Grid& g, float lo, float hi, int rect, bool transform = false) {
    // The world range equals the index range, so each cell is a unit square and an area reads as a
    // number of cells. The four zeros are the colours and widths of the limit lines, which are
    // therefore not drawn.
    vxshade(g.data(), g.nx, g.ny, nullptr, 0, float(g.nx - 1), 0, float(g.ny - 1), lo, hi, 1, 0.5f,
            1, 0, 0, 0, 0, record_fill, rect, transform ? identity : nullptr,
            transform ? &some_data : nullptr);
  }
};

TEST_F(ShadeTest, InsideGridIsOneRectangleOrOneFillPerCell) {
  start(0, 2, 0, 2);
  Grid g(3, 3, [](int, int) { return 1; });
  shade(g, 0, 2, 1);
  ASSERT_EQ(filled.size(), 1u);
  // The comparison is exact, so it fixes the starting corner and the order of the corners as well
  // as the extent.
  EXPECT_EQ(filled[0].x, (std::vector<float>{0, 0, 2, 2}));
  EXPECT_EQ(filled[0].y, (std::vector<float>{0, 2, 2, 0}));

  filled.clear();
  shade(g, 0, 2, 0, true);
  ASSERT_EQ(filled.size(), 4u);
  for (const Filled& f : filled)
    EXPECT_DOUBLE_EQ(area({f.x.begin(), f.x.end()}, {f.y.begin(), f.y.end()}), 1.0);
  EXPECT_DOUBLE_EQ(filled_area(), 4.0);

  // Without a transform the blocks are always allowed.
  filled.clear();
  shade(g, 0, 2, 0);
  EXPECT_EQ(filled.size(), 1u);
}

TEST_F(ShadeTest, ValuesOnTheLimitsAreInside) {
  start(0, 2, 0, 2);
  // A checkerboard of exactly 0 and 2, the two limits of the band: a strict comparison at either
  // end would lose corners and break up the single rectangle.
  Grid g(3, 3, [](int i, int j) { return (i + j) % 2 ? 0.0 : 2.0; });
  shade(g, 0, 2, 1);
  EXPECT_EQ(filled.size(), 1u);
  EXPECT_DOUBLE_EQ(filled_area(), 4.0);
}

TEST_F(ShadeTest, CellsWhollyOutsideAreLeftEmpty) {
  start(0, 3, 0, 2);
  for (double value : {-1.0, 3.0}) {
    filled.clear();
    Grid g(3, 3, [&](int, int) { return value; });
    shade(g, 0, 2, 1);
    EXPECT_TRUE(filled.empty()) << value;
  }
  // Rows 0 and 1 below the band: only the part from x = 1.5 on is filled.
  filled.clear();
  Grid ramp(4, 3, [](int i, int) { return i; });
  // The value equals x and peaks at 3, so the upper limit of 10 cuts nothing. What remains is x
  // from 1.5 to 3 over a height of 2, an area of 3.
  shade(ramp, 1.5f, 10, 1);
  for (const Filled& f : filled)
    for (float x : f.x) EXPECT_GE(x, 1.5f - 1e-6f);
  EXPECT_NEAR(filled_area(), 1.5 * 2, 1e-5);
}

TEST_F(ShadeTest, BandOfALinearFieldCoversExactlyItsArea) {
  start(0, 1, 0, 1);
  // The fixed seed makes each run draw the same trials, so a trial number in a failure message can
  // be reproduced.
  std::mt19937 rng(31337);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 200; trial++) {
    int nx = 2 + int(u(rng) * 8), ny = 2 + int(u(rng) * 8);
    double a = u(rng) * 4 - 2, b = u(rng) * 4 - 2, c = u(rng) - 0.5;
    // On a linear field, interpolation along the cell edges is exact and the band's borders are
    // straight lines, which is why two half-plane cuts can serve as the reference.
    Grid g(nx, ny, [&](int i, int j) { return a * i + b * j + c; });
    double lo = u(rng) * 6 - 3, hi = lo + 0.1 + u(rng) * 3;
    filled.clear();
    CaptureStderr();
    shade(g, float(lo), float(hi), int(u(rng) * 2));
    EXPECT_EQ(GetCapturedStderr(), "") << "consistency message in trial " << trial;
    // The reference: the grid's rectangle cut by lo <= f <= hi.
    std::vector<double> x = {0, 0, double(nx - 1), double(nx - 1)};
    std::vector<double> y = {0, double(ny - 1), double(ny - 1), 0};
    clip_half(x, y, a, b, c - lo);
    clip_half(x, y, -a, -b, hi - c);
    double expected = x.size() >= 3 ? area(x, y) : 0;
    // The 1 in the tolerance keeps an absolute margin of 1e-4 when the band misses the grid and
    // the expected area is 0.
    ASSERT_NEAR(filled_area(), expected, 1e-4 * (1 + expected)) << "trial " << trial;
  }
}

TEST_F(ShadeTest, SaddleCellJoinsTheCornersTheSlopePairs) {
  start(0, 1, 0, 1);
  // Equal diagonals: slope 1 pairs (0, 0) with (1, 1). Inside there, the
  // band is one hexagon; below there, two corner triangles.
  for (double inside_first : {1.0, 0.0}) {
    // The band's limit of 0.5 crosses all four edges at their midpoints, so each corner cut off is
    // a triangle of area 0.125. With the diagonal inside, two are missing and 0.75 is left; with
    // it outside, the two triangles are all there is, 0.25.
    Grid g(2, 2, [&](int i, int j) { return (i + j) % 2 ? 1 - inside_first : inside_first; });
    filled.clear();
    shade(g, 0.5f, 1.5f, 1);
    EXPECT_EQ(filled.size(), inside_first == 1 ? 1u : 2u);
    EXPECT_DOUBLE_EQ(filled_area(), inside_first == 1 ? 0.75 : 0.25);
  }
}

int left_of_1_3(float x, float) { return x < 1.3f; }

TEST_F(ShadeTest, DefinedRegionCutsPolygonsAtItsBoundary) {
  start(0, 2, 0, 2);
  Grid g(3, 3, [](int, int) { return 1; });
  vxshade(g.data(), 3, 3, left_of_1_3, 0, 2, 0, 2, 0, 2, 1, 0.5f, 1, 0, 0, 0, 0, record_fill, 1,
          nullptr, nullptr);
  ASSERT_EQ(filled.size(), 1u);
  const Filled& f = filled[0];
  ASSERT_EQ(f.x.size(), 4u);
  int cut = 0;
  for (size_t k = 0; k < f.x.size(); k++) {
    EXPECT_LT(f.x[k], 1.3f) << "outside the defined region";
    if (f.x[k] > 0) {
      // On the boundary to 1/1024 of the edge of length 2.
      EXPECT_GT(f.x[k], 1.3f - 2.0f / 1024);
      cut++;
    }
  }
  // The boundary crosses the bottom and the top edge of the merged rectangle once each; the other
  // two points are its corners at x = 0.
  EXPECT_EQ(cut, 2);
}

TEST_F(ShadeTest, SeveralBandsSpreadOverColourMapOne) {
  start(0, 4, 0, 1);
  Grid g(5, 2, [](int i, int) { return i * 0.75; });  // 0 .. 3
  float levels[4] = {0, 1, 2, 3};
  vxshades(g.data(), 5, 2, nullptr, 0, 4, 0, 1, levels, 4, 1, 0, 0, record_fill, 1, nullptr,
           nullptr);
  std::set<int> seen;
  for (const Filled& f : filled) {
    EXPECT_EQ(f.map, 1);
    seen.insert(f.icol1);
  }
  int n = vxsc->ncol1;
  // The three bands sit at positions 0, 0.5 and 1 of the map. Position 1 would give n, one past
  // the last entry, hence the limit to n - 1.
  auto index = [&](float p) { return std::min(int(p * n), n - 1); };
  EXPECT_EQ(seen, (std::set<int>{index(0), index(0.5f), index(1)}));
  EXPECT_NEAR(filled_area(), 4.0, 1e-5);

  // One band: the first colour of map 1, no refusal from vxcol1.
  filled.clear();
  // Cleared so that a code found afterwards can only come from the call with two levels, which
  // make a single band.
  abort_code = 0;
  vxshades(g.data(), 5, 2, nullptr, 0, 4, 0, 1, levels, 2, 1, 0, 0, record_fill, 1, nullptr,
           nullptr);
  EXPECT_EQ(abort_code, 0) << abort_text;
  ASSERT_FALSE(filled.empty());
  for (const Filled& f : filled) EXPECT_EQ(f.icol1, 0);
}

TEST_F(ShadeTest, ContourLinesOfTheBandsFollowTheirMapping) {
  // The window starts at 10 while grid indices start at 0, so lines left in index coordinates
  // would not land where expected. Level 0.5 lies at x = 10 + 0.5 * 5 = 12.5.
  start(10, 20, 10, 20);
  Grid g(3, 3, [](int i, int) { return i; });
  float levels[2] = {0.5f, 1.5f};
  vxshades(g.data(), 3, 3, nullptr, 10, 20, 10, 20, levels, 2, 1, 2, 1, record_fill, 1, nullptr,
           nullptr);
  // World x 12.5 and 17.5 are device x 250 and 750.
  std::set<int> xs;
  for (const auto& c : rec.of(RecordedCall::Line))
    for (int x : c.x) xs.insert(x);
  EXPECT_EQ(xs, (std::set<int>{250, 750}));
}

TEST_F(ShadeTest, LimitLinesNeedAColourAndAWidth) {
  start(0, 2, 0, 2);
  Grid g(3, 3, [](int i, int) { return i; });
  // A known width that differs from the limit line's 3, so the check at the end of the loop would
  // notice a width left changed.
  vxwid(1);
  struct Case {
    int colour, width;
    bool drawn;
  } cases[] = {{0, 3, false}, {2, 0, false}, {2, 3, true}};
  for (const Case& k : cases) {
    rec.clear();
    vxshade(g.data(), 3, 3, nullptr, 0, 2, 0, 2, 0.5f, 5, 1, 0.5f, 1, k.colour, k.width, 0, 0,
            record_fill, 1, nullptr, nullptr);
    std::vector<RecordedCall> lines = rec.of(RecordedCall::Line);
    EXPECT_EQ(!lines.empty(), k.drawn);
    // The lines lie where the value is 0.5: world x 0.5, device 250.
    for (const auto& c : lines) EXPECT_EQ(c.x, (std::vector<int>{250, 250}));
    EXPECT_EQ(vxsc->width, 1) << "the pen width is restored";
  }
}

TEST_F(ShadeTest, CellsWithValuesThatAreNotNumbersAreLeftEmpty) {
  start(0, 10, 0, 10);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int trial = 0; trial < 100; trial++) {
    // One draw decides each point: about 10% are NaN, 2.5% are plus infinity and 2.5% minus
    // infinity.
    Grid g(8, 8, [&](int i, int j) {
      double r = u(rng);
      return r < 0.1 ? nan : r < 0.15 ? (r < 0.125 ? inf : -inf) : std::sin(i + 0.5 * j);
    });
    filled.clear();
    shade(g, -0.3f, 0.4f, trial % 2, trial % 3 == 0);
    // Comparisons with NaN are false, so the range check also fails for a coordinate that is not a
    // number.
    for (const Filled& f : filled)
      for (size_t k = 0; k < f.x.size(); k++)
        ASSERT_TRUE(f.x[k] >= 0 && f.x[k] <= 7 && f.y[k] >= 0 && f.y[k] <= 7);
  }
  // A cell with one such corner is not filled at all.
  Grid one(2, 2, [&](int i, int j) { return i + j == 2 ? nan : 0.0; });
  filled.clear();
  // The other three corners are 0, well inside the band, so only the NaN corner can keep the cell
  // empty.
  shade(one, -1, 1, 1);
  EXPECT_TRUE(filled.empty());
}

TEST_F(ShadeTest, Refusals) {
  Grid g(3, 3, [](int i, int) { return i; });
  // Registered here because the first refusal is tested before start(), which otherwise does it.
  vxP_set_abort_buffers(&abort_code, abort_text);
  vxshade(g.data(), 3, 3, nullptr, 0, 2, 0, 2, 0, 1, 1, 0.5f, 1, 0, 0, 0, 0, record_fill, 1,
          nullptr, nullptr);
  EXPECT_STREQ(abort_text, "vxfshade: window must be set up first, aborting operation\n");
  start(0, 2, 0, 2);
  struct Case {
    int nx;
    float lo, hi;
    int cmap;
    const char* message;
  } cases[] = {
      {0, 0, 1, 1, "vxfshade: nx and ny must be positive"},
      {3, 1, 1, 1, "vxfshade: shade_max must exceed shade_min"},
      {3, std::numeric_limits<float>::quiet_NaN(), 1, 1, "vxfshade: shade_max must exceed shade_min"},
      {3, 0, 1, 2, "vxfshade: invalid color map selection"},
  };
  for (const Case& k : cases) {
    // Two neighbouring cases expect the same message, so the text alone could be left over from
    // the case before; the cleared code shows that this call was refused.
    abort_code = 0;
    filled.clear();
    vxshade(g.data(), k.nx, 3, nullptr, 0, 2, 0, 2, k.lo, k.hi, k.cmap, 0.5f, 1, 0, 0, 0, 0,
            record_fill, 1, nullptr, nullptr);
    EXPECT_EQ(abort_code, 1);
    EXPECT_EQ(std::string(abort_text), std::string(k.message) + ", aborting operation\n");
    EXPECT_TRUE(filled.empty());
  }
}

}  // namespace
