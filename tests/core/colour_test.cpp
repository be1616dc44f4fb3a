// Colour maps and the pen colour.
#include <gtest/gtest.h>

#include <algorithm>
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

// ---- Named maps ----

namespace {

struct VxNamedMap {
  const char* name;
  int n;
  const float (*rgb)[3];
};
#include "core/colourmaps.inc"

// 0..1 to a byte as the library turns map 1's colours into bytes.
int byte(float v) {
  int c = static_cast<int>(v * 256);
  return c > 255 ? 255 : c < 0 ? 0 : c;
}

// The table's colour at position t, linear in RGB between its values.
void table_at(const VxNamedMap& m, double t, int out[3]) {
  double x = t * (m.n - 1);
  int k = std::min(static_cast<int>(x), m.n - 2);
  double f = x - k;
  for (int c = 0; c < 3; c++)
    out[c] = byte(static_cast<float>((1 - f) * m.rgb[k][c] + f * m.rgb[k + 1][c]));
}

}  // namespace

TEST_F(ColourTest, NamedMapsHaveTheirPublishedColours) {
  // The first, middle and last values of the published tables.
  struct Case {
    const char* name;
    int entry;
    float r, g, b;
  } cases[] = {
      {"viridis", 0, 0.267004f, 0.004874f, 0.329415f},
      {"viridis", 128, 0.127568f, 0.566949f, 0.550556f},
      {"viridis", 255, 0.993248f, 0.906157f, 0.143936f},
      {"magma", 0, 0.001462f, 0.000466f, 0.013866f},
      {"magma", 255, 0.987053f, 0.991438f, 0.749504f},
      {"inferno", 255, 0.988362f, 0.998364f, 0.644924f},
      {"plasma", 0, 0.050383f, 0.029803f, 0.527975f},
      {"plasma", 255, 0.940015f, 0.975158f, 0.131326f},
      {"cividis", 0, 0.0f, 0.135112f, 0.304751f},
      {"cividis", 255, 0.995737f, 0.909344f, 0.217772f},
      // ColorBrewer RdBu: #053061 at the blue end, #f7f7f7 in the middle,
      // #67001f at the red end.
      {"bluered", 0, 5 / 255.0f, 48 / 255.0f, 97 / 255.0f},
      {"bluered", 125, 247 / 255.0f, 247 / 255.0f, 247 / 255.0f},
      {"bluered", 250, 103 / 255.0f, 0, 31 / 255.0f},
  };
  start();
  for (const Case& c : cases) {
    vxscmap1n(std::string(c.name) == "bluered" ? 251 : 256);
    vxscmap1name(c.name, 0);
    const VxColour& e = vxsc->cmap1[c.entry];
    EXPECT_EQ(e.r, byte(c.r)) << c.name << " " << c.entry;
    EXPECT_EQ(e.g, byte(c.g)) << c.name << " " << c.entry;
    EXPECT_EQ(e.b, byte(c.b)) << c.name << " " << c.entry;
  }
}

TEST_F(ColourTest, NamedMapsFollowTheirTablesAtAnySize) {
  // At the table's size every entry is a value of the table; at other
  // sizes (and after a resize) entries between values are within one level
  // of the straight RGB line between them: no sweep through other hues.
  start();
  for (const VxNamedMap& m : NAMED_MAPS) {
    for (int size : {m.n, 128, 37}) {
      for (int reverse : {0, 1}) {
        vxscmap1n(size == 37 ? 128 : size);
        vxscmap1name(m.name, reverse);
        if (size == 37) vxscmap1n(37);
        int worst = 0;
        for (int i = 0; i < vxsc->ncol1; i++) {
          double t = static_cast<double>(i) / (vxsc->ncol1 - 1);
          int want[3];
          table_at(m, reverse ? 1 - t : t, want);
          const VxColour& e = vxsc->cmap1[i];
          int got[3] = {e.r, e.g, e.b};
          for (int c = 0; c < 3; c++) worst = std::max(worst, std::abs(got[c] - want[c]));
        }
        EXPECT_LE(worst, size == m.n ? 0 : 1)
            << m.name << " size " << size << " reverse " << reverse;
      }
    }
  }
}

TEST_F(ColourTest, NamedMapsByAnyCaseAndUnknownNames) {
  start();
  vxscmap1n(256);
  vxscmap1name("Viridis", 0);
  EXPECT_EQ(vxsc->cmap1[0].r, 68);
  int points = vxsc->cmap1_npts;
  VxColour first = vxsc->cmap1[0];
  for (const char* name : {"jet", "", "viridis_r"}) {
    CaptureStderr();
    vxscmap1name(name, 0);
    EXPECT_EQ(GetCapturedStderr(),
              abort_text(std::string("vxscmap1name: Unknown color map: ") + name +
                         " (one of viridis cividis magma inferno plasma bluered)"));
  }
  EXPECT_EQ(vxsc->cmap1_npts, points) << "an unknown name leaves the map";
  EXPECT_EQ(vxsc->cmap1[0].g, first.g);
}
