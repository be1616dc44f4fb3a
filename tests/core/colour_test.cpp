// Colour maps and the pen colour.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "core/colour.h"
#include "core/vxstream.h"
#include "support/recorder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

std::string abort_text(const std::string& msg) {
  return "\n*** VURDEX ERROR ***\n" + msg + ", aborting operation\n";
}

class ColourTest : public testing::Test {
 protected:
  Recorder rec;
  void SetUp() override { reset_streams(); }
  void TearDown() override { reset_streams(); }
  void start() {
    use_recorder(&rec);
    vxinit();
    rec.clear();
  }
};

TEST_F(ColourTest, FreshStreamHasTheDefaultMaps) {
  start();
  EXPECT_EQ(vxsc->ncol0, 16);
  EXPECT_EQ(vxsc->ncol1, 128);
  int r, g, b;
  vxgcol0(0, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  vxgcol0(15, &r, &g, &b);
  EXPECT_EQ(r + g + b, 3 * 255);
  vxgcol0(4, &r, &g, &b);
  EXPECT_EQ(r, 127);
  EXPECT_EQ(b, 212);
  EXPECT_STREQ(vxsc->cmap0[10].name, "BlueViolet");
  // Map 1 runs from blue to red, darkest in the middle on a black background.
  EXPECT_EQ(vxsc->cmap1[0].b, 255);
  EXPECT_EQ(vxsc->cmap1[127].r, 255);
  EXPECT_LT(vxsc->cmap1[64].r + vxsc->cmap1[64].g + vxsc->cmap1[64].b, 20);
}

TEST_F(ColourTest, GrowingMapZeroKeepsEntriesAndAddsRed) {
  start();
  vxscol0(3, 1, 2, 3);
  vxscmap0n(20);
  EXPECT_EQ(vxsc->cmap0[3].r, 1);
  for (int i = 16; i < 20; i++) {
    EXPECT_EQ(vxsc->cmap0[i].r, 255);
    EXPECT_EQ(vxsc->cmap0[i].g, 0);
  }
  EXPECT_EQ(rec.calls.size(), 1u);  // the set announced STATE_CMAP0; the resize nothing
}

TEST_F(ColourTest, PenFromMapOne) {
  start();
  vxcol1(1.0f);
  EXPECT_EQ(vxsc->icol1, 127);
  EXPECT_EQ(vxsc->current_map, 1);
  CaptureStderr();
  vxcol1(1.5f);
  EXPECT_EQ(GetCapturedStderr(), abort_text("vxcol1: Invalid color map position: 1.500000"));
  EXPECT_EQ(vxsc->icol1, 127);
}

TEST_F(ColourTest, AbortsAndTheirTexts) {
  start();
  int r, g, b;
  CaptureStderr();
  vxgcol0(16, &r, &g, &b);
  vxscol0(16, 0, 0, 0);
  vxscol0(1, 0, 256, 0);
  vxrgb1(0, 0, -1);
  vxcol0(16);
  int pr[2] = {0, 0}, pg[2] = {0, 300}, pb[2] = {0, 0};
  vxscmap0(pr, pg, pb, 2);
  float pos[2] = {0.1f, 1}, c[2] = {0, 0};
  vxscmap1l(0, 2, pos, c, c, c, nullptr);
  vxscmap1l(0, 1, pos, c, c, c, nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            abort_text("vxgcol0: Invalid color index: 16") +
                abort_text("vxscol0: Illegal color table value: 16") +
                abort_text("vxscol0: Invalid RGB color: 0, 256, 0") +
                abort_text("vxrgb1: Invalid color") +
                abort_text("vxcol0: Invalid color map entry: 16") +
                abort_text("vxscmap0: Invalid RGB color: 0, 300, 0") +
                abort_text("vxscmap1l: First, last control points must lie on boundary") +
                abort_text("vxscmap1l: Must specify at least two control points"));
  EXPECT_EQ(r, -1);
  EXPECT_EQ(g, -1);
  EXPECT_EQ(vxsc->ncol0, 2);  // the resize came before the bad entry
}

TEST_F(ColourTest, DirectColours) {
  start();
  vxrgb(1, 0, 0.5f);
  EXPECT_EQ(vxsc->icol0, 128);
  EXPECT_EQ(vxsc->current_colour.r, 255);
  EXPECT_EQ(vxsc->current_colour.g, 0);
  EXPECT_EQ(vxsc->current_colour.b, 128);
  vxhls(120, 0.5f, 1);
  EXPECT_EQ(vxsc->current_colour.g, 255);
  EXPECT_EQ(vxsc->current_colour.r, 0);
  auto states = rec.of(RecordedCall::State);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].code, STATE_COLOR0);
  EXPECT_EQ(states[0].colour.b, 128);
}

// Colour words that are not finite are refused before anything changes;
// huge hues are reduced in one step (they once took repeated subtraction,
// which never ends for 1e10 in single precision).
TEST_F(ColourTest, NonFiniteColoursAbortAndHugeHuesReduce) {
  start();
  vxcol0(2);
  const float inf = INFINITY, nan = NAN;
  CaptureStderr();
  vxhls(inf, 0.5f, 0.5f);
  vxhls(120, nan, 1);
  vxrgb(0, -inf, 0);
  float pos[2] = {0, 1}, h[2] = {0, nan}, one[2] = {1, 1};
  vxscmap1l(0, 2, pos, h, one, one, nullptr);
  float mid[3] = {0, nan, 1}, hue3[3] = {0, 0, 0}, one3[3] = {1, 1, 1};
  vxscmap1l(0, 3, mid, hue3, one3, one3, nullptr);
  EXPECT_EQ(GetCapturedStderr(), abort_text("vxhls: Invalid color") + abort_text("vxhls: Invalid color") +
                                     abort_text("vxrgb: Invalid color") +
                                     abort_text("vxscmap1l: Invalid control point") +
                                     abort_text("vxscmap1l: Invalid control point"));
  EXPECT_EQ(vxsc->icol0, 2);
  EXPECT_EQ(vxsc->cmap1_npts, 6);  // the default points stay

  // 1e10 degrees is 1e10 mod 360 = 280 (1e10 is exact in a float).
  vxhls(1e10f, 0.5f, 1);
  VxColour a = vxsc->current_colour;
  vxhls(std::fmod(1e10f, 360.0f), 0.5f, 1);
  EXPECT_EQ(a.r, vxsc->current_colour.r);
  EXPECT_EQ(a.g, vxsc->current_colour.g);
  EXPECT_EQ(a.b, vxsc->current_colour.b);
  vxhls(-1e30f, 0.5f, 1);
  float huge[2] = {0, 3e38f};
  vxscmap1l(0, 2, pos, huge, one, one, nullptr);
  EXPECT_EQ(vxsc->cmap1_npts, 2);
}

// A count of 0 keeps the map's size and reads none of the arrays: they may
// hold fewer colours than the map (ASan checks the reads).
TEST_F(ColourTest, MapOfNoColoursReadsNothing) {
  start();
  std::unique_ptr<int[]> one(new int[1]{7});
  vxscmap0(one.get(), one.get(), one.get(), 0);
  vxscmap1(one.get(), one.get(), one.get(), -5);
  EXPECT_EQ(vxsc->ncol0, 16);
  EXPECT_EQ(vxsc->ncol1, 128);
  EXPECT_EQ(vxsc->cmap0[0].r, 0);
  vxscmap0(one.get(), one.get(), one.get(), 1);
  EXPECT_EQ(vxsc->ncol0, 1);
  EXPECT_EQ(vxsc->cmap0[0].r, 7);
}

TEST_F(ColourTest, SharpStepFromControlPoints) {
  start();
  float pos[4] = {0, 0.5f, 0.5f, 1};
  float r[4] = {0, 0, 1, 1}, z[4] = {0, 0, 0, 0};
  vxscmap1l(1, 4, pos, r, z, z, nullptr);  // black to black, then red to red
  vxscmap1n(11);
  for (int i = 0; i < 11; i++) EXPECT_EQ(vxsc->cmap1[i].r, i < 5 ? 0 : 255) << i;
}

TEST_F(ColourTest, ReverseFlagTurnsTheHueTheOtherWay) {
  start();
  vxscmap1n(3);
  float pos[2] = {0, 1}, h[2] = {0, 240}, l[2] = {0.5f, 0.5f}, s[2] = {1, 1};
  int rev[2] = {1, 0};
  vxscmap1l(0, 2, pos, h, l, s, rev);
  // Half way from 0 to 240 the long way round is hue 300 (magenta), not 120.
  EXPECT_EQ(vxsc->cmap1[1].r, 255);
  EXPECT_EQ(vxsc->cmap1[1].g, 0);
  EXPECT_EQ(vxsc->cmap1[1].b, 255);
}

TEST_F(ColourTest, WhiteBackgroundMakesMapOneLightInTheMiddle) {
  vxscolbg(255, 255, 255);
  start();
  const VxColour& mid = vxsc->cmap1[64];
  EXPECT_GT(mid.r + mid.g + mid.b, 3 * 235);
}

TEST(HlsConversion, RoundTripsOverRandomColours) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0, 1);
  for (int i = 0; i < 1000; i++) {
    float r = u(rng), g = u(rng), b = u(rng), h, l, s, r2, g2, b2;
    vxP_rgb_to_hls(r, g, b, &h, &l, &s);
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 360);
    vxP_hls_to_rgb(h, l, s, &r2, &g2, &b2);
    EXPECT_NEAR(r, r2, 1e-4);
    EXPECT_NEAR(g, g2, 1e-4);
    EXPECT_NEAR(b, b2, 1e-4);
  }
  float h, l, s;
  vxP_rgb_to_hls(0.5f, 0.5f, 0.5f, &h, &l, &s);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_FLOAT_EQ(l, 0.5f);
}

TEST_F(ColourTest, InterpolationForDriversWithFewerColours) {
  start();
  VxColour out = {};
  vxP_cmap1_interp(vxsc, &out, 0, 5);
  EXPECT_EQ(out.b, vxsc->cmap1[0].b);
  vxP_cmap1_interp(vxsc, &out, 4, 5);
  EXPECT_EQ(out.r, vxsc->cmap1[127].r);
  // A driver holding a single colour gets the first entry, not a division
  // by zero.
  out = {};
  vxP_cmap1_interp(vxsc, &out, 0, 1);
  EXPECT_EQ(out.b, vxsc->cmap1[0].b);
  CaptureStderr();
  vxP_cmap1_interp(vxsc, &out, 9, 5);
  EXPECT_EQ(GetCapturedStderr(), "Invalid color\n");
}

}  // namespace
