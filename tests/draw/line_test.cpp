// Lines: chunking, clipping into runs, dashes, and points that do not map
// into the device range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/coords.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/line.h"
#include "support/recorder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A 1000 x 1000 device at 10 units per millimetre with the world window
// equal to device coordinates over the clip box 100..900.
class LineTest : public testing::Test {
 protected:
  Recorder rec;

  void SetUp() override {
    reset_streams();
    set_device(&rec, 1000, 1000, 10);
    start_world(&rec, 0.1f, 0.9f, 0.1f, 0.9f, 100, 900, 100, 900);
  }
  void TearDown() override { reset_streams(); }

  void line(std::vector<float> x, std::vector<float> y) {
    vxline(static_cast<int>(x.size()), x.data(), y.data());
  }
};

TEST_F(LineTest, WorldWindowMapsOntoTheViewport) {
  EXPECT_EQ(vxsc->clp_xmin, 100);
  EXPECT_EQ(vxsc->clp_xmax, 900);
  EXPECT_EQ(vxP_world_to_phys_x(100), 100);
  EXPECT_EQ(vxP_world_to_phys_x(900), 900);
  EXPECT_EQ(vxP_world_to_phys_y(500), 500);
}

TEST_F(LineTest, InsidePolylineIsOneCallAndTwoPointsGoAsLine) {
  line({200, 300, 400}, {200, 300, 200});
  line({200, 300}, {500, 500});
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].op, RecordedCall::Polyline);
  EXPECT_EQ(points(rec.calls[0].x, rec.calls[0].y), "200,200 300,300 400,200");
  EXPECT_EQ(rec.calls[1].op, RecordedCall::Line);
  EXPECT_EQ(points(rec.calls[1].x, rec.calls[1].y), "200,500 300,500");
}

TEST_F(LineTest, LeavingAndReenteringGivesTwoRuns) {
  line({500, 1000, 500, 600}, {500, 500, 600, 600});
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"500,500 900,500", "900,520 500,600 600,600"}));
}

TEST_F(LineTest, OnePointDrawsNothingAndMovesThePen) {
  line({300}, {400});
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(vxsc->pen_x, 300);
  EXPECT_EQ(vxsc->pen_y, 400);
}

TEST_F(LineTest, LongPolylinesGoInChunksSharingAPoint) {
  std::vector<float> x, y;
  for (int i = 0; i < 257; i++) {
    x.push_back(200 + i);
    y.push_back(200 + (i % 2));
  }
  line(x, y);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].x.size(), 256u);
  EXPECT_EQ(rec.calls[0].x.back(), 455);
  EXPECT_EQ(rec.calls[1].op, RecordedCall::Line);
  EXPECT_EQ(points(rec.calls[1].x, rec.calls[1].y), "455,201 456,200");
  EXPECT_EQ(vxsc->pen_x, 456);
}

// Every point of a line reaches the driver as the world conversion rounds
// it, halves away from zero on both sides of zero; a line inside the clip
// box keeps all its points.
TEST(LineRounding, PointsRoundAsTheWorldConversion) {
  reset_streams();
  Recorder rec;
  rec.config.xmin = rec.config.ymin = -1000;
  set_device(&rec, 1000, 1000, 10);
  start_world(&rec, 0, 1, 0, 1, -1000, 1000, -1000, 1000);
  // World is device, so that halves of a world unit are halves of a device
  // unit (the world window is a little wider than asked for).
  vxsc->wp_xscl = vxsc->wp_yscl = 1;
  vxsc->wp_xoff = vxsc->wp_yoff = 0;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> half_units(-2 * 900, 2 * 900);
  std::uniform_real_distribution<float> any(-900, 900);
  std::vector<float> x, y;
  for (int i = 0; i < 3000; i++) {
    bool halves = i % 3 != 0;
    x.push_back(halves ? half_units(rng) * 0.5f : any(rng));
    y.push_back(halves ? half_units(rng) * 0.5f : any(rng));
  }
  vxline(static_cast<int>(x.size()), x.data(), y.data());
  std::vector<int> got_x, got_y;
  for (const RecordedCall& c : rec.calls) {
    size_t from = got_x.empty() ? 0 : 1;  // chunks share a point
    got_x.insert(got_x.end(), c.x.begin() + static_cast<long>(from), c.x.end());
    got_y.insert(got_y.end(), c.y.begin() + static_cast<long>(from), c.y.end());
  }
  ASSERT_EQ(got_x.size(), x.size());
  int negative_halves = 0;
  for (size_t i = 0; i < x.size(); i++) {
    ASSERT_EQ(got_x[i], vxP_world_to_phys_x(x[i])) << "point " << i << ": " << x[i];
    ASSERT_EQ(got_y[i], vxP_world_to_phys_y(y[i])) << "point " << i << ": " << y[i];
    double fx = vxsc->wp_xscl * x[i] + vxsc->wp_xoff;
    negative_halves += fx < 0 && fx == std::floor(fx) + 0.5;
  }
  EXPECT_GT(negative_halves, 100);  // the case that tells the two roundings apart
  reset_streams();
}

TEST_F(LineTest, SegmentsOnTheBoundaryAndOutsideIt) {
  vxjoin(100, 100, 900, 100);  // lies on the bottom edge: drawn unchanged
  vxjoin(100, 50, 100, 500);   // x equal to xmin with one end outside: invisible
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"100,100 900,100"}));
}

TEST_F(LineTest, ReverseSegmentClipsToTheSameEndPoints) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> coord(-500, 1500);
  for (int i = 0; i < 2000; i++) {
    int a[4] = {coord(rng), coord(rng), coord(rng), coord(rng)};
    int f[4] = {a[0], a[1], a[2], a[3]};
    int r[4] = {a[2], a[3], a[0], a[1]};
    int hf = vxP_clip_segment(&f[0], &f[1], &f[2], &f[3], 100, 900, 100, 900);
    int hr = vxP_clip_segment(&r[0], &r[1], &r[2], &r[3], 100, 900, 100, 900);
    ASSERT_EQ(hf, hr);
    if (hf == 0) {
      EXPECT_EQ(f[0], r[2]);
      EXPECT_EQ(f[1], r[3]);
      EXPECT_EQ(f[2], r[0]);
      EXPECT_EQ(f[3], r[1]);
    }
  }
}

// The polyline clipper against the plain rule applied segment by segment:
// each visible segment, clipped with vxP_clip_segment when an end is
// outside, continues the run when it starts where the run ends, else starts
// a new one. Lines mostly inside, mostly outside, and along the edges.
std::vector<std::vector<int>> collected_runs;
void collect_run(short* x, short* y, int n) {
  std::vector<int> run;
  for (int i = 0; i < n; i++) {
    run.push_back(x[i]);
    run.push_back(y[i]);
  }
  collected_runs.push_back(run);
}

std::vector<std::vector<int>> reference_runs(const std::vector<int>& x, const std::vector<int>& y,
                                             int xmin, int xmax, int ymin, int ymax) {
  auto in = [&](int px, int py) {
    return px >= std::min(xmin, xmax) && px <= std::max(xmin, xmax) &&
           py >= std::min(ymin, ymax) && py <= std::max(ymin, ymax);
  };
  std::vector<std::vector<int>> runs;
  std::vector<int> run;
  for (size_t i = 0; i + 1 < x.size(); i++) {
    int c[4] = {x[i], y[i], x[i + 1], y[i + 1]};
    if (!(in(c[0], c[1]) && in(c[2], c[3])) &&
        vxP_clip_segment(&c[0], &c[1], &c[2], &c[3], xmin, xmax, ymin, ymax))
      continue;
    size_t k = run.size();
    if (k > 0 && run[k - 2] == c[0] && run[k - 1] == c[1]) {
      run.push_back(c[2]);
      run.push_back(c[3]);
      continue;
    }
    if (k > 0) runs.push_back(run);
    run = {c[0], c[1], c[2], c[3]};
  }
  if (!run.empty()) runs.push_back(run);
  return runs;
}

TEST_F(LineTest, PolylineClipperAgreesWithTheSegmentRule) {
  std::mt19937 rng(11);
  for (int round = 0; round < 400; round++) {
    int spread = round % 4 == 0 ? 3000 : round % 4 == 1 ? 1200 : 900;
    std::uniform_int_distribution<int> coord(500 - spread / 2, 500 + spread / 2);
    std::uniform_int_distribution<int> edge(0, 3);
    int n = 1 + static_cast<int>(rng() % 256);
    std::vector<int> x, y;
    for (int i = 0; i < n; i++) {
      int px = coord(rng), py = coord(rng);
      if (edge(rng) == 0) px = (rng() & 1) ? 100 : 900;  // on an edge
      x.push_back(px);
      y.push_back(py);
    }
    bool reversed = round % 5 == 0;  // bounds given the other way round
    int xmin = reversed ? 900 : 100, xmax = reversed ? 100 : 900;
    collected_runs.clear();
    auto want = reference_runs(x, y, xmin, xmax, 100, 900);
    vxP_clip_polyline(x.data(), y.data(), n, xmin, xmax, 100, 900, collect_run);
    ASSERT_EQ(collected_runs, want) << "round " << round;
    EXPECT_EQ(vxsc->pen_x, x.back());
    EXPECT_EQ(vxsc->pen_y, y.back());
  }
}

// A clipped segment must lie on the box and on the original line, within the
// rounding of one unit, and must be visible exactly when the exact line is.
TEST_F(LineTest, ClippedSegmentsAgreeWithExactGeometry) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-2000, 3000);
  for (int i = 0; i < 5000; i++) {
    int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    // Exact visible parameter interval (Liang-Barsky in double).
    double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
    double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1 - 100.0, 900.0 - x1, y1 - 100.0, 900.0 - y1};
    bool visible = true;
    for (int k = 0; k < 4 && visible; k++) {
      if (p[k] == 0) {
        visible = q[k] >= 0;
        continue;
      }
      double t = q[k] / p[k];
      if (p[k] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
    visible = visible && t1 - t0 > 1e-9;
    int c[4] = {x1, y1, x2, y2};
    int hidden = vxP_clip_segment(&c[0], &c[1], &c[2], &c[3], 100, 900, 100, 900);
    if (visible && (t1 - t0) * std::hypot(dx, dy) > 2) {
      ASSERT_EQ(hidden, 0) << x1 << "," << y1 << " " << x2 << "," << y2;
      for (int e = 0; e < 2; e++) {
        int cx = c[2 * e], cy = c[2 * e + 1];
        EXPECT_GE(cx, 100);
        EXPECT_LE(cx, 900);
        EXPECT_GE(cy, 100);
        EXPECT_LE(cy, 900);
        double dist = std::fabs(dy * (cx - x1) - dx * (cy - y1)) / std::hypot(dx, dy);
        EXPECT_LE(dist, 1.0) << x1 << "," << y1 << " " << x2 << "," << y2;
      }
    }
    if (!visible) {
      EXPECT_EQ(hidden, 1) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
  }
}

// ---- Dashes ----

TEST_F(LineTest, StyleTwoGivesTenUnitDashesAtTenUnitsPerMillimetre) {
  vxlsty(2);
  line({200, 260}, {300, 300});
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"200,300 210,300", "220,300 230,300",
                                                      "240,300 250,300"}));
}

TEST_F(LineTest, DashPhaseRunsOnAcrossVerticesAndChunks) {
  vxlsty(2);
  // 258 points one unit apart: the chunks 0..255 and 255..257.
  std::vector<float> x, y;
  for (int i = 0; i < 258; i++) {
    x.push_back(200 + i);
    y.push_back(400);
  }
  line(x, y);
  auto strokes = rec.of(RecordedCall::Line);
  // Every mark is 10 units long and starts 20 units after the previous one,
  // as if the line were one straight segment.
  // Pieces of one mark follow each other; collect the marks.
  std::vector<std::pair<int, int>> marks;
  for (const auto& s : strokes) {
    if (!marks.empty() && marks.back().second == s.x[0])
      marks.back().second = s.x[1];
    else
      marks.push_back({s.x[0], s.x[1]});
  }
  ASSERT_EQ(marks.size(), 13u);  // 13 marks in 257 units
  for (size_t i = 0; i < marks.size(); i++) {
    EXPECT_EQ(marks[i].first, 200 + 20 * static_cast<int>(i));
    EXPECT_EQ(marks[i].second, 210 + 20 * static_cast<int>(i));
  }
}

TEST_F(LineTest, NewStrokeStartsWithAFullMark) {
  vxlsty(2);
  line({200, 215}, {300, 300});
  rec.clear();
  line({500, 530}, {300, 300});
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"500,300 510,300", "520,300 530,300"}));
}

TEST_F(LineTest, DashedLinesGoToADriverThatDashes) {
  reset_streams();
  rec = Recorder();
  rec.config.dash = 1;
  use_recorder(&rec);
  vxinit();
  vxadv(0);
  vxvpor(0, 1, 0, 1);
  vxwind(0, 1, 0, 1);
  vxlsty(3);
  rec.clear();
  vxjoin(0.1f, 0.1f, 0.5f, 0.5f);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].op, RecordedCall::Escape);
  EXPECT_EQ(rec.calls[0].code, ESC_DASH);
  EXPECT_EQ(rec.calls[0].x.size(), 2u);
}

TEST_F(LineTest, RefusedStylesLeaveTheOldOne) {
  vxlsty(2);
  int mark[11], space[11];
  for (int i = 0; i < 11; i++) mark[i] = space[i] = 100;
  struct Case {
    int n;
    int bad_index;
    const char* message;
  } cases[] = {
      {11, -1, "vxstyl: Broken lines cannot have <0 or >10 elements"},
      {-1, -1, "vxstyl: Broken lines cannot have <0 or >10 elements"},
      {3, 2, "vxstyl: Mark and space lengths must be > 0"},
  };
  for (const Case& c : cases) {
    if (c.bad_index >= 0) space[c.bad_index] = 0;
    CaptureStderr();
    vxstyl(c.n, mark, space);
    EXPECT_EQ(GetCapturedStderr(),
              std::string("\n*** VURDEX ERROR ***\n") + c.message + ", aborting operation\n");
    EXPECT_EQ(vxsc->nms, 1);
    EXPECT_EQ(vxsc->mark[0], 1000);
  }
  vxstyl(0, nullptr, nullptr);
  line({200, 300}, {200, 200});
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"200,200 300,200"}));
}

TEST_F(LineTest, LineBeforeWindowAborts) {
  vxvpor(0, 1, 0, 1);  // a new viewport drops the level to 2
  CaptureStderr();
  line({1, 2}, {1, 2});
  EXPECT_EQ(GetCapturedStderr(),
            "\n*** VURDEX ERROR ***\nvxline: Please set up window first, aborting operation\n");
  EXPECT_TRUE(rec.calls.empty());
}

// ---- Points that do not map into the device range ----

TEST_F(LineTest, FarPointsAreClippedAlongTheirTrueDirection) {
  // From the centre towards a point 1e12 away at a slope of 1/1e9: inside
  // the clip box the line is horizontal and ends on the right edge.
  line({500, 1e12f}, {500, 500 + 1e3f});
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"500,500 900,500"}));
  rec.clear();
  // Through two far points on either side, crossing the box diagonally.
  line({-1e15f, 1e15f}, {-1e15f, 1e15f});
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"100,100 900,900"}));
}

TEST_F(LineTest, InfiniteAndNaNPoints) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  line({500, inf}, {300, 300});
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"500,300 900,300"}));
  rec.clear();
  // A point that is not a number breaks the line; the rest is drawn.
  line({200, 300, nan, 400, 500}, {200, 200, 200, 200, 300});
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"200,200 300,200", "400,200 500,300"}));
  rec.clear();
  vxjoin(nan, nan, 300, 300);
  vxjoin(400, 400, -inf, 400);
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"400,400 100,400"}));
}

TEST(Rounding, HalvesGoAwayFromZeroAndExtremesAreClamped) {
  EXPECT_EQ(vxP_round(2.5), 3);
  EXPECT_EQ(vxP_round(-2.5), -3);
  EXPECT_EQ(vxP_round(2.49), 2);
  EXPECT_EQ(vxP_round(std::nan("")), 0);
  EXPECT_EQ(vxP_round(1e30), VX_PHYS_LIMIT);
  EXPECT_EQ(vxP_round(-1e30), -VX_PHYS_LIMIT);
}

}  // namespace
