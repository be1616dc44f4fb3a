// Polygon clipping and fills, hardware and software.
#include <gtest/gtest.h>

#include <algorithm>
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
