// Driver-interface transforms: their setters, their coefficients against the
// formulas, and what reaches the driver and the plot buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/coords.h"
#include "core/driver.h"
#include "core/page.h"
#include "core/transform.h"
#include "core/vxstream.h"
#include "core/plotbuf.h"
#include "draw/line.h"
#include "support/recorder.h"

namespace {

class TransformTest : public testing::Test {
 protected:
  Recorder rec;
  // A 4:3 device of 800 x 600 units at 10 units per millimetre.
  void SetUp() override {
    reset_streams();
    set_device(&rec, 800, 600, 10);
  }
  void TearDown() override { reset_streams(); }
  void start() { start_world(&rec, 0, 1, 0, 1, 0, 800, 0, 600); }
};

TEST_F(TransformTest, PlotWindowOfUnitBoxSwitchesItOff) {
  start();
  vxsdiplt(0.25f, 0.25f, 0.75f, 0.75f);
  EXPECT_TRUE(vxsc->di_flags & DI_PLOT_WINDOW);
  vxsdiplt(0, 0, 1, 1);
  EXPECT_FALSE(vxsc->di_flags & DI_PLOT_WINDOW);
}

TEST_F(TransformTest, ZoomTwiceIsRelativeToTheCurrentWindow) {
  start();
  vxsdiplz(0.25f, 0.25f, 0.75f, 0.75f);
  vxsdiplz(0.25f, 0.25f, 0.75f, 0.75f);
  float xmin, ymin, xmax, ymax;
  vxgdiplt(&xmin, &ymin, &xmax, &ymax);
  EXPECT_FLOAT_EQ(xmin, 0.375f);
  EXPECT_FLOAT_EQ(ymin, 0.375f);
  EXPECT_FLOAT_EQ(xmax, 0.625f);
  EXPECT_FLOAT_EQ(ymax, 0.625f);
}

// Zooms in stop at a millionth of the page, about the middle of the box;
// limits that are not numbers are refused and leave the window as it was.
TEST_F(TransformTest, PlotWindowHasASmallestSide) {
  start();
  for (int i = 0; i < 60; i++) vxsdiplz(0.25f, 0.25f, 0.75f, 0.75f);
  float xmin, ymin, xmax, ymax;
  vxgdiplt(&xmin, &ymin, &xmax, &ymax);
  EXPECT_GE(xmax - xmin, 0.9e-6f);  // within the rounding of floats near 0.5
  EXPECT_GE(ymax - ymin, 0.9e-6f);
  EXPECT_NEAR(xmin + xmax, 1.0f, 1e-6f);
  for (float bad : {NAN, INFINITY}) {
    testing::internal::CaptureStderr();
    vxsdiplt(bad, 0, 1, 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("vxsdiplt: Invalid limits"),
              std::string::npos);
    float a, b, c, d;
    vxgdiplt(&a, &b, &c, &d);
    EXPECT_EQ(a, xmin);
    EXPECT_EQ(d, ymax);
  }
  vxsdiplt(0, 0, 1, 1);
  EXPECT_FALSE(vxsc->di_flags & DI_PLOT_WINDOW);
}

TEST_F(TransformTest, QuarterTurnFitsTheRotatedAspect) {
  start();
  vxsdiori(1);
  EXPECT_TRUE(vxsc->di_flags & DI_DEVICE_WINDOW);
  EXPECT_FLOAT_EQ(vxsc->rotated_aspect, 0.75f);
  EXPECT_EQ(vxsc->dev_mar, 0.0f);
  // A 3:4 box fitted into 800 x 600: 450 x 600, centred.
  EXPECT_EQ(vxsc->di_clip_xmin, 175);
  EXPECT_EQ(vxsc->di_clip_xmax, 625);
  EXPECT_EQ(vxsc->di_clip_ymin, 0);
  EXPECT_EQ(vxsc->di_clip_ymax, 600);
  // The bottom edge of the page becomes the left edge of the fitted box.
  vxjoin(0, 0, 800, 0);
  auto strokes = rec.strokes();
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0], "175,600 175,0");
}

TEST_F(TransformTest, FreeAspectKeepsTheDeviceAspectWhenTurned) {
  use_recorder(&rec);
  vxsc->free_aspect = 1;
  vxinit();
  vxsdiori(1);
  EXPECT_FLOAT_EQ(vxsc->rotated_aspect, 800.0f / 600.0f);
}

TEST_F(TransformTest, DeviceWindowKeepValueAndClamping) {
  start();
  vxsdidev(0.2f, 1.5f, 0.1f, -0.1f);
  vxsdidev(0.1f, KEEP_VALUE, KEEP_VALUE, KEEP_VALUE);
  float mar, aspect, jx, jy;
  vxgdidev(&mar, &aspect, &jx, &jy);
  EXPECT_FLOAT_EQ(mar, 0.1f);
  EXPECT_FLOAT_EQ(aspect, 1.5f);
  EXPECT_FLOAT_EQ(jx, 0.1f);
  EXPECT_FLOAT_EQ(jy, -0.1f);
  vxsdidev(0.7f, KEEP_VALUE, KEEP_VALUE, KEEP_VALUE);
  vxgdidev(&mar, &aspect, &jx, &jy);
  EXPECT_FLOAT_EQ(mar, 0.5f);
  vxsdidev(0, 0, 0, 0);
  EXPECT_FALSE(vxsc->di_flags & DI_DEVICE_WINDOW);
}

TEST_F(TransformTest, MapOfTheDevicesOwnExtentStaysOff) {
  start();
  vxsdimap(0, 800, 0, 600, 10, 10);
  EXPECT_FALSE(vxsc->di_flags & DI_MAP);
  vxsdimap(0, 1600, 0, 1200, 20, 20);
  EXPECT_TRUE(vxsc->di_flags & DI_MAP);
  EXPECT_FLOAT_EQ(vxsc->map_xscale, 0.5f);
  vxjoin(0, 0, 800, 600);  // a world window of 0..800 now spans half the map
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"0,0 400,300"}));
}

// The filter against its formulas, over random settings and points, one
// point at a time and many in one call.
TEST_F(TransformTest, FilterAgreesWithTheFormulas) {
  start();
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> rel(0.05f, 0.95f);
  std::uniform_int_distribution<int> coord(0, 800);
  for (int round = 0; round < 50; round++) {
    float a = rel(rng), b = rel(rng);
    if (round % 3 == 0) vxsdimap(0, 1600, 0, 1200, 20, 20);
    vxsdiplt(std::fmin(a, b), 0.2f, std::fmax(a, b) + 0.01f, 0.8f);
    vxsdiori(static_cast<float>(round % 4));
    vxsdidev(rel(rng) * 0.4f, KEEP_VALUE, rel(rng) - 0.5f, rel(rng) - 0.5f);
    const VxStream* s = vxsc;
    std::vector<int> xs, ys, want_x, want_y;
    for (int i = 0; i < 37; i++) {
      int x = coord(rng) * (round % 3 == 0 ? 2 : 1), y = coord(rng) * 3 / 4;
      double ex = x, ey = y;
      if (s->di_flags & DI_MAP) {
        ex = std::trunc(ex * s->map_xscale + s->map_xoffset);
        ey = std::trunc(ey * s->map_yscale + s->map_yoffset);
      }
      if (s->di_flags & DI_ROTATE) {
        double ox = ex, oy = ey;
        ex = std::trunc(ox * s->ori_xx + oy * s->ori_xy + s->ori_x0);
        ey = std::trunc(ox * s->ori_yx + oy * s->ori_yy + s->ori_y0);
      }
      ex = std::trunc(ex * s->pw_xscale + s->pw_xoffset);
      ey = std::trunc(ey * s->pw_yscale + s->pw_yoffset);
      ex = std::trunc(ex * s->dev_xscale + s->dev_xoffset);
      ey = std::trunc(ey * s->dev_yscale + s->dev_yoffset);
      int px = x, py = y, c0, c1, c2, c3;
      vxP_di_filter(&px, &py, 1, &c0, &c1, &c2, &c3);
      EXPECT_EQ(px, static_cast<int>(ex));
      EXPECT_EQ(py, static_cast<int>(ey));
      EXPECT_EQ(c0, s->di_clip_xmin);
      xs.push_back(x);
      ys.push_back(y);
      want_x.push_back(static_cast<int>(ex));
      want_y.push_back(static_cast<int>(ey));
    }
    int c0, c1, c2, c3;
    vxP_di_filter(xs.data(), ys.data(), static_cast<int>(xs.size()), &c0, &c1, &c2, &c3);
    EXPECT_EQ(xs, want_x) << "round " << round;
    EXPECT_EQ(ys, want_y) << "round " << round;
    EXPECT_EQ(c3, s->di_clip_ymax);
  }
}

TEST_F(TransformTest, RotatePointMatchesItsQuarterTurns) {
  struct Case {
    int rot, x, y, ex, ey;
  } cases[] = {
      {0, 3, 4, 3, 4},  {1, 3, 4, 4, 7},  {2, 3, 4, 7, 6},
      {3, 3, 4, 6, 3},  {5, 3, 4, 4, 7},  {-1, 3, 4, 3, 4},
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    vxP_rotate_point(c.rot, 0, 0, 10, 10, &x, &y);
    EXPECT_EQ(x, c.ex) << c.rot;
    EXPECT_EQ(y, c.ey) << c.rot;
  }
}

TEST_F(TransformTest, LineLeavingTheDeviceWindowIsClippedBeforeTheDriver) {
  start();
  vxsdidev(0.25f, KEEP_VALUE, KEEP_VALUE, KEEP_VALUE);
  EXPECT_EQ(vxsc->di_clip_xmin, 200);
  EXPECT_EQ(vxsc->di_clip_xmax, 600);
  // The viewport covers the whole device, so the line reaches the filter
  // unclipped and the device window scales it to the middle half.
  vxjoin(0, 300, 800, 300);
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"200,300 600,300"}));
  rec.clear();
  vxsdiplt(0.5f, 0, 1, 1);  // zoomed onto the right half: the left end leaves
  vxjoin(200, 300, 800, 300);
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"200,300 600,300"}));
}

// Polylines through the driver interface under random zooms, device
// windows, maps and turns reach the driver as the transformed points cut by
// the polyline clipper: lines wholly outside, wholly inside, crossing, and
// along the edges of the clip box.
std::vector<std::string> clipped_runs;
void collect_clipped(short* x, short* y, int n) {
  clipped_runs.push_back(points(std::vector<int>(x, x + n), std::vector<int>(y, y + n)));
}

TEST_F(TransformTest, TransformedPolylinesAreClippedLikeTheirTransformedPoints) {
  start();
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> rel(0.0f, 1.0f);
  for (int round = 0; round < 60; round++) {
    float a = rel(rng) * 0.8f, b = rel(rng) * 0.8f;
    vxsdiplt(a, b, a + 0.05f + rel(rng) * 0.2f, b + 0.05f + rel(rng) * 0.2f);
    vxsdidev(round % 3 == 0 ? 0.1f : 0.0f, KEEP_VALUE, KEEP_VALUE, KEEP_VALUE);
    vxsdiori(round % 5 == 0 ? 1.0f : 0.0f);
    int c0, c1, c2, c3;
    {
      int px = 0, py = 0;
      vxP_di_filter(&px, &py, 1, &c0, &c1, &c2, &c3);
    }
    // Device x and y that land on an edge of the clip box.
    std::vector<int> edge_x, edge_y;
    for (int v = 0; v <= 800; v++) {
      int px = v, py = v, d0, d1, d2, d3;
      vxP_di_filter(&px, &py, 1, &d0, &d1, &d2, &d3);
      if (px == c0 || px == c1) edge_x.push_back(v);
      if (py == c2 || py == c3) edge_y.push_back(v);
    }
    for (int line = 0; line < 8; line++) {
      int n = 2 + static_cast<int>(rng() % 255);
      std::vector<short> x, y;
      int cx = static_cast<int>(rng() % 801), cy = static_cast<int>(rng() % 601);
      int spread = line % 2 ? 40 : 400;
      bool along_x = line == 3 && !edge_x.empty(), along_y = line == 5 && !edge_y.empty();
      int ex = along_x ? edge_x[rng() % edge_x.size()] : 0;
      int ey = along_y ? edge_y[rng() % edge_y.size()] : 0;
      for (int i = 0; i < n; i++) {
        int px = cx + static_cast<int>(rng() % (2 * spread + 1)) - spread;
        int py = cy + static_cast<int>(rng() % (2 * spread + 1)) - spread;
        x.push_back(static_cast<short>(along_x ? ex : std::max(0, std::min(800, px))));
        y.push_back(static_cast<short>(along_y ? ey : std::max(0, std::min(600, py))));
      }
      std::vector<int> tx(x.begin(), x.end()), ty(y.begin(), y.end());
      int b0, b1, b2, b3;
      vxP_di_filter(tx.data(), ty.data(), n, &b0, &b1, &b2, &b3);
      clipped_runs.clear();
      int pen_x = vxsc->pen_x, pen_y = vxsc->pen_y;
      vxP_clip_polyline(tx.data(), ty.data(), n, b0, b1, b2, b3, collect_clipped);
      vxsc->pen_x = pen_x;
      vxsc->pen_y = pen_y;
      rec.clear();
      vxP_driver_polyline(x.data(), y.data(), n);
      ASSERT_EQ(rec.strokes(), clipped_runs) << "round " << round << ", line " << line;
    }
  }
}

TEST_F(TransformTest, RecordingSeesUntransformedPointsAndReplayUsesNewTransforms) {
  rec.config.recording = 1;
  start();
  vxjoin(100, 100, 700, 500);
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"100,100 700,500"}));
  rec.clear();

  vxsdiplt(0, 0, 0.5f, 0.5f);
  vxreplot();
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"200,200 800,600"}));
  rec.clear();
  // Replaying again with the zoom off gives the original points, so the
  // buffer still holds what was drawn, untransformed.
  vxsdiplt(0, 0, 1, 1);
  vxreplot();
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"100,100 700,500"}));
}

TEST_F(TransformTest, DeviceAndPlotBoxConversionsAreInverse) {
  start();
  vxsdidev(0.1f, KEEP_VALUE, KEEP_VALUE, KEEP_VALUE);
  float x0 = 0.2f, y0 = 0.3f, x1 = 0.6f, y1 = 0.7f;
  vxdid2pc(&x0, &y0, &x1, &y1);
  EXPECT_NEAR(x0, (0.2f - 0.1f) / 0.8f, 0.003);
  EXPECT_NEAR(x1, (0.6f - 0.1f) / 0.8f, 0.003);
  vxdip2dc(&x0, &y0, &x1, &y1);
  EXPECT_NEAR(x0, 0.2f, 0.003);
  EXPECT_NEAR(y1, 0.7f, 0.003);
  float a = 0.0f, b = 0.0f, c = 1.0f, d = 1.0f;
  vxdid2pc(&a, &b, &c, &d);
  EXPECT_EQ(a, 0.0f);  // kept inside 0..1
  EXPECT_EQ(d, 1.0f);
}

}  // namespace
