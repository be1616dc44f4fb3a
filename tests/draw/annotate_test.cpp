// Symbols, point markers, arrows and the placement of margin and world text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/coords.h"
#include "core/driver.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/hershey.h"
#include "draw/line.h"
#include "support/recorder.h"
#include "text_capture.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

std::string abort_text(const std::string& msg) {
  return "\n*** VURDEX ERROR ***\n" + msg + ", aborting operation\n";
}

// A 2 m square page at 10 units per millimetre; the viewport is its middle
// half (500..1500 mm, device 5000..15000), the window 0..100 both ways.
// Characters are 20 mm high, so the letter L (17 units wide) is 17 mm long.
class AnnotateTest : public testing::Test {
 protected:
  Recorder rec;
  std::vector<DrawnText> texts;

  void start(int driver_text) {
    start_square_page(&rec, &texts, driver_text);
    vxadv(0);
    vxvpor(0.25f, 0.75f, 0.25f, 0.75f);
    vxwind(0, 100, 0, 100);
    vxschr(20, 1);
    vxssym(20, 1);
    rec.clear();
  }
  void SetUp() override { start(1); }
  void TearDown() override {
    capture_text(nullptr);
    reset_streams();
  }
};

// ---- Margin text ----

TEST_F(AnnotateTest, MtexPlacesTextByEdge) {
  struct Case {
    const char* side;
    float disp, pos, just;
    int x, y, refx, refy;
    bool vertical;
  } cases[] = {
      {"b", 2.0f, 0.5f, 0.0f, 10000, 4600, 10000, 4600, false},
      {"B", 2.0f, 0.5f, 0.5f, 10000, 4600, 9915, 4600, false},
      {"t", 1.0f, 0.0f, 1.0f, 5000, 15200, 4830, 15200, false},
      {"lv", 2.0f, 0.5f, 1.0f, 4600, 10000, 4430, 10000, false},
      {"RV", 0.5f, 1.0f, 0.0f, 15100, 15000, 15100, 15000, false},
      {"l", 2.0f, 0.5f, 0.5f, 4600, 10000, 4600, 9915, true},
      {"Lv", 2.0f, 0.5f, 0.5f, 4600, 10000, 4600, 9915, true},  // mixed case: "l"
      {"r", -1.0f, 0.25f, 0.0f, 14800, 7500, 14800, 7500, true},  // inside the viewport
      {"bt", 2.0f, 0.5f, 0.0f, 10000, 4600, 10000, 4600, false},  // b comes first
  };
  for (const Case& c : cases) {
    texts.clear();
    vxmtex(c.side, c.disp, c.pos, c.just, "L");
    ASSERT_EQ(texts.size(), 1u) << c.side;
    const DrawnText& t = texts[0];
    EXPECT_EQ(t.text, "L");
    EXPECT_FLOAT_EQ(t.just, c.just);
    EXPECT_EQ(t.x, c.x) << c.side;
    EXPECT_EQ(t.y, c.y) << c.side;
    EXPECT_EQ(t.refx, c.refx) << c.side;
    EXPECT_EQ(t.refy, c.refy) << c.side;
    std::vector<float> m(t.xform, t.xform + 4);
    std::vector<float> up = {0, -1, 1, 0}, across = {1, 0, 0, 1};
    EXPECT_EQ(m, c.vertical ? up : across) << c.side;
  }
  texts.clear();
  vxmtex("x", 2.0f, 0.5f, 0.5f, "L");
  vxmtex(nullptr, 2.0f, 0.5f, 0.5f, "L");
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(vxsc->clp_xmin, 5000);
  EXPECT_EQ(vxsc->clp_ymax, 15000);
}

TEST_F(AnnotateTest, MtexStrokesOutsideTheViewportAndRestoresTheClip) {
  start(0);
  // Below the viewport: visible only because the clip is the subpage.
  vxmtex("b", 3.0f, 0.5f, 0.0f, "L");
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"10040,4510 10040,4300", "10040,4300 10160,4300"}));
  EXPECT_EQ(vxsc->clp_xmin, 5000);
  EXPECT_EQ(vxsc->clp_xmax, 15000);
  EXPECT_EQ(vxsc->clp_ymin, 5000);
  EXPECT_EQ(vxsc->clp_ymax, 15000);
  // Drawn from the start point after justification.
  rec.clear();
  vxmtex("b", 3.0f, 0.5f, 1.0f, "L");
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"9870,4510 9870,4300", "9870,4300 9990,4300"}));
}

TEST_F(AnnotateTest, LabAndLevels) {
  vxlab("x", "y", "title");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "title");
  EXPECT_EQ(texts[0].y, 15000 + 400);
  EXPECT_EQ(texts[1].text, "x");
  EXPECT_EQ(texts[1].y, 5000 - 640);
  EXPECT_EQ(texts[2].text, "y");
  EXPECT_EQ(texts[2].x, 5000 - 1000);
  EXPECT_EQ(texts[2].xform[1], -1.0f);

  reset_streams();
  use_recorder(&rec);
  vxinit();
  struct Case {
    void (*call)();
    const char* message;
  } cases[] = {
      {[] { vxlab("x", "y", "t"); }, "vxlab: Please set up viewport first"},
      {[] { vxmtex("b", 1, 0.5f, 0.5f, "t"); }, "vxmtex: Please set up viewport first"},
      {[] { vxptex(0, 0, 1, 0, 0, "t"); }, "vxptex: Please set up window first"},
      {[] { float v = 0; vxsym(1, &v, &v, 1); }, "vxsym: Please set up window first"},
      {[] { float v = 0; vxpoin(1, &v, &v, 1); }, "vxpoin: Please set up window first"},
  };
  for (const Case& c : cases) {
    CaptureStderr();
    c.call();
    EXPECT_EQ(GetCapturedStderr(), abort_text(c.message));
  }
}

// ---- World text ----

TEST_F(AnnotateTest, PtexFollowsTheDirectionAsDrawn) {
  vxptex(50, 50, 0, 0, 0.0f, "L");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(std::vector<float>(texts[0].xform, texts[0].xform + 4), (std::vector<float>{1, 0, 0, 1}));
  EXPECT_EQ(texts[0].x, 10000);
  EXPECT_EQ(texts[0].y, 10000);
  EXPECT_EQ(texts[0].refx, 10000);

  // On a window twice as tall in millimetres per unit in y, (1, 1) is
  // drawn at atan(2).
  vxwind(0, 100, 0, 50);
  texts.clear();
  vxptex(50, 25, 1, 1, 1.0f, "L");
  ASSERT_EQ(texts.size(), 1u);
  float c = 1 / std::sqrt(5.0f), s = 2 / std::sqrt(5.0f);
  EXPECT_NEAR(texts[0].xform[0], c, 1e-6);
  EXPECT_NEAR(texts[0].xform[1], -s, 1e-6);
  EXPECT_NEAR(texts[0].xform[2], s, 1e-6);
  EXPECT_NEAR(texts[0].xform[3], c, 1e-6);
  // just 1: the string ends at the point, 17 mm back along the direction.
  EXPECT_EQ(texts[0].x, 10000);
  EXPECT_EQ(texts[0].y, 10000);
  EXPECT_EQ(texts[0].refx, 10000 - static_cast<int>(std::lround(170 * c)));
  EXPECT_EQ(texts[0].refy, 10000 - static_cast<int>(std::lround(170 * s)));
  int clip[4] = {vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin, vxsc->clp_ymax};
  EXPECT_EQ(clip[0], 5000);
}

// ---- Symbols and points ----

TEST_F(AnnotateTest, SymAndPoinDrawCentredGlyphs) {
  float x[] = {50, 0}, y[] = {50, 100};
  vxsym(2, x, y, 512);  // L; at the corner the viewport clips it
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"9940,10110 9940,9900", "9940,9900 10060,9900",
                                                     "5000,14900 5060,14900"}));
  rec.clear();
  vxpoin(1, x, y, 5);  // the square marker
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"9940,10060 9940,9940 10060,9940 10060,10060 9940,10060"}));
  rec.clear();
  vxpoin(2, x, y, -1);  // dots
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"10000,10000 10000,10000", "5000,15000 5000,15000"}));
  rec.clear();
  CaptureStderr();
  vxsym(1, x, y, 32000);  // no glyph: no message, the pen goes to the point
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_TRUE(rec.strokes().empty());
  EXPECT_EQ(vxsc->pen_x, 10000);
  struct Case {
    int code;
    bool sym;
    const char* message;
  } cases[] = {
      {-1, true, "vxsym: Invalid code"},
      {128, false, "vxpoin: Invalid code"},
      {-2, false, "vxpoin: Invalid code"},
  };
  for (const Case& c : cases) {
    CaptureStderr();
    if (c.sym)
      vxsym(1, x, y, c.code);
    else
      vxpoin(1, x, y, c.code);
    EXPECT_EQ(GetCapturedStderr(), abort_text(c.message)) << c.code;
  }
  EXPECT_TRUE(rec.strokes().empty());
  // Symbols keep their size whatever the window.
  vxwind(0, 1, 0, 1);
  float half = 0.5f;
  vxpoin(1, &half, &half, 5);
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"9940,10060 9940,9940 10060,9940 10060,10060 9940,10060"}));
}

TEST_F(AnnotateTest, PointMarkersAreCentredAndDistinct) {
  // Each marker's box holds the point near its middle (triangles are
  // centred on their centroid), and no two markers are alike.
  std::vector<std::string> seen;
  for (int code = 0; code < 32; code++) {
    rec.clear();
    float x = 50, y = 50;
    vxpoin(1, &x, &y, code);
    ASSERT_FALSE(rec.calls.empty()) << code;
    int xmin = 1 << 30, xmax = -xmin, ymin = xmin, ymax = -xmin;
    for (const RecordedCall& c : rec.calls) {
      for (size_t i = 0; i < c.x.size(); i++) {
        xmin = std::min(xmin, c.x[i]);
        xmax = std::max(xmax, c.x[i]);
        ymin = std::min(ymin, c.y[i]);
        ymax = std::max(ymax, c.y[i]);
      }
    }
    EXPECT_LE(std::abs(xmin + xmax - 20000), (xmax - xmin) / 2) << code;
    EXPECT_LE(std::abs(ymin + ymax - 20000), (ymax - ymin) / 2) << code;
    EXPECT_LE(xmax - xmin, 200) << code;
    EXPECT_LE(ymax - ymin, 200) << code;
    std::string all;
    for (const std::string& s : rec.strokes()) all += s + ";";
    for (const std::string& other : seen) EXPECT_NE(all, other) << code;
    seen.push_back(all);
  }
}

TEST_F(AnnotateTest, FilledMarkersAreFilledPolygonsWhereTheDeviceFills) {
  // The filled markers (circle, square, two triangles, diamond, star) and
  // an open circle, on a device that fills and one that does not, under the
  // solid pattern and a hatch pattern.
  struct Case {
    int code;
    bool filled;
  } cases[] = {{9, true}, {10, true}, {11, true}, {13, true}, {19, true}, {20, true}, {3, false}};
  for (int solid : {1, 0}) {
    for (int pattern : {0, 3}) {
      rec.config.solid_fill = solid;
      start(1);
      vxpsty(pattern);
      for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " solid " + std::to_string(solid) +
                     " pattern " + std::to_string(pattern));
        rec.clear();
        float x = 50, y = 50;
        vxpoin(1, &x, &y, c.code);
        std::vector<RecordedCall> fills;
        for (const RecordedCall& call : rec.calls)
          if (call.op == RecordedCall::Escape && call.code == ESC_FILL) fills.push_back(call);
        std::vector<std::string> strokes = rec.strokes();
        if (solid && c.filled) {
          // One polygon, solid whatever the pattern, and its outline stroked
          // on the same points; the pattern is the stream's again after it.
          ASSERT_EQ(fills.size(), 1u);
          EXPECT_EQ(fills[0].patt, 0);
          ASSERT_EQ(strokes.size(), 1u);
          EXPECT_EQ(points(fills[0].x, fills[0].y), strokes[0]);
          EXPECT_GE(fills[0].x.size(), 4u);
          EXPECT_EQ(vxsc->patt, pattern);
        } else {
          // Strokes only: the outline and, for a filled marker, its hatch.
          EXPECT_TRUE(fills.empty());
          EXPECT_EQ(strokes.size() > 3, c.filled);
        }
      }
    }
  }
}

// ---- Arrows ----

TEST_F(AnnotateTest, ArrowsFitTheLongestVectorToTheGrid) {
  float x[] = {50, 50, 50}, y[] = {50, 50, 20};
  float u[] = {3, 0, 0}, v[] = {0, 0, 1};
  int step = vxP_world_to_phys_x(60) - vxP_world_to_phys_x(50);  // one grid spacing
  vxarrows(u, v, x, y, 3, 0.0f, 10, 10);
  // The zero vector is skipped; the vertical one is drawn.
  std::vector<RecordedCall> lines = rec.of(RecordedCall::Line);
  ASSERT_EQ(lines.size(), 4u);
  const RecordedCall& shaft = lines[0];
  EXPECT_EQ(shaft.y[0], 10000);
  EXPECT_EQ(shaft.y[1], 10000);
  EXPECT_NEAR(shaft.x[0] - shaft.x[1], step, 1);
  EXPECT_NEAR(shaft.x[0], 10000 + step / 2, 1);
  // The barb: from 0.27 back along the shaft to its end, on the left side.
  const RecordedCall& barb = lines[1];
  EXPECT_EQ(barb.x[1], shaft.x[1]);
  EXPECT_GT(barb.y[1], 10000);
  EXPECT_EQ(lines[2].x[0], lines[2].x[1]) << "the vertical vector";

  rec.clear();
  vxarrows(u, v, x, y, 3, -2.0f, 10, 10);
  lines = rec.of(RecordedCall::Line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NEAR(lines[0].x[0] - lines[0].x[1], 2 * step, 2);

  rec.clear();
  float zero[] = {0, 0};
  vxarrows(zero, zero, x, y, 2, 0.0f, 10, 10);
  vxarrows(u, v, x, y, 0, 0.0f, 10, 10);
  EXPECT_TRUE(rec.calls.empty());
}

}  // namespace
