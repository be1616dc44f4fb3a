// Tick spacing, label precision and format, boxes with their ticks, grids
// and labels, error bars and vxenv.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/coords.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/axes.h"
#include "draw/line.h"
#include "support/child.h"
#include "support/recorder.h"
#include "text_capture.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Wraps a message in the exact text an abort prints, banner and ending included, so stderr can be
// compared whole. Two refusals in a row are expected as two of these joined.
std::string abort_text(const std::string& msg) {
  return "\n*** VURDEX ERROR ***\n" + msg + ", aborting operation\n";
}

// ---- Tick spacing ----

TEST(TickSpacing, ChosenByTheFractionOfTheDecade) {
  // The size comes from the whole part of log10 of the range, the step from its fraction. For
  // -0.003..0.001 the range is 0.004 and log10 is about -2.4, so the fraction 0.6 lies past log10
  // 3 (0.477) and the tick is 1 times 0.001 with 5 parts.
  struct Case {
    float vmin, vmax, tick;
    int nsub;
  } cases[] = {
      {0, 10, 2, 4},       // log10 10 = 1: fraction 0
      {0, 1, 0.2f, 4},
      {0, 1000000, 200000, 4},
      {0, 7, 2, 4},        // past log10 6
      {0, 5, 1, 5},        // past log10 3
      {0, 2, 0.5f, 5},     // past log10 1.5
      {0, 1.4f, 0.2f, 4},
      {3, -2, 1, 5},       // the order of the limits does not matter
      {-0.003f, 0.001f, 0.001f, 5},
  };
  for (const Case& c : cases) {
    // Zero asks vxdtik to choose. Both must be zeroed again for each case, because a value left
    // from the last one would be kept as given.
    float tick = 0;
    int nsub = 0;
    vxdtik(c.vmin, c.vmax, &tick, &nsub);
    EXPECT_FLOAT_EQ(tick, c.tick) << c.vmin << ".." << c.vmax;
    EXPECT_EQ(nsub, c.nsub) << c.vmin << ".." << c.vmax;
  }
  // Given values are kept, made positive.
  float tick = -3;
  int nsub = -7;
  vxdtik(0, 10, &tick, &nsub);
  EXPECT_FLOAT_EQ(tick, 3);
  EXPECT_EQ(nsub, 7);
  // An empty range does not fail.
  tick = 0;
  nsub = 0;
  // log10 of a zero range is minus infinity, so the test asks just for a usable positive spacing
  // and fixes no value.
  vxdtik(5, 5, &tick, &nsub);
  EXPECT_GT(tick, 0);
}

TEST(TickSpacing, MuchTooSmallATickEndsTheProgram) {
  // vxdtik ends the process here, which would take the test runner with it, so the call runs in a
  // child. A tick of 1e-5 over 0..10 would mean a million ticks.
  ChildResult r = run_in_child([] {
    float tick = 1e-5f;
    int nsub = 0;
    vxdtik(0, 10, &tick, &nsub);
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("vxdtik: magnitude of specified tick spacing is much too small\n"),
            std::string::npos)
      << r.err;
}

// ---- Label precision and format ----

TEST(Labels, Precision) {
  // The whole digits of the larger limit, plus a sign if negative, are held against digmax.
  // 1000010 has 7 digits, more than 4, so scale is 6; the tick becomes 200000 / 10^6 = 0.2 and
  // needs one decimal. With limits 0..999999 and scale 5 the tick is 2, so prec is 0.
  struct Case {
    float vmin, vmax, tick;
    int fixed, digmax;
    int mode, prec, scale;
  } cases[] = {
      {-0.0001f, 10.0001f, 2, 0, 4, 0, 0, 0},
      {-0.00001f, 1.00001f, 0.2f, 0, 4, 0, 1, 0},
      {-10, 1000010, 200000, 0, 4, 1, 1, 6},  // scaled: 0.0 .. 1.0
      {-10, 1000010, 200000, 1, 4, 0, 0, 0},  // "f": fixed whatever the size
      {0, 99999, 20000, 0, 0, 0, 0, 0},       // digmax 0 means 5
      {0, 999999, 200000, 0, 0, 1, 0, 5},
      {-100, -1, 20, 0, 4, 0, 0, 0},          // 3 digits and a sign fit in 4
      {-1000, -1, 200, 0, 4, 1, 1, 3},        // 4 digits and a sign do not
      {-10000, -1, 2000, 0, 4, 1, 1, 4},
      {0.001f, 0.002f, 0.0002f, 0, 4, 1, 1, -3},  // small values are scaled
      {0.1f, 0.9f, 0.2f, 0, 4, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // Left unset because vxP_label_precision has to fill in all three for each case, also when no
    // scaling is needed.
    int mode, prec, scale;
    vxP_label_precision(c.vmin, c.vmax, c.tick, c.fixed, &mode, &prec, c.digmax, &scale);
    EXPECT_EQ(mode, c.mode) << c.vmin << ".." << c.vmax;
    EXPECT_EQ(prec, c.prec) << c.vmin << ".." << c.vmax;
    EXPECT_EQ(scale, c.scale) << c.vmin << ".." << c.vmax;
  }
}

// Label formatting also depends on the vxprec setting, which is stream state. Resetting the
// streams on both sides keeps a precision set in one test from changing the labels of another.
class LabelFormat : public testing::Test {
 protected:
  void SetUp() override { reset_streams(); }
  void TearDown() override { reset_streams(); }
  // Runs the formatter on a buffer of the size it expects and returns a string, so the result
  // outlives the local array.
  std::string format(float value, int scale, int prec, int log, int fixed) {
    char text[VX_LABEL_SIZE];
    vxP_label_format(value, scale, prec, text, log, fixed);
    return text;
  }
};

TEST_F(LabelFormat, FixedScaledAndLog) {
  // The value is divided by ten to the scale: 600000 with scale 6 gives 0.6. With log set it is an
  // exponent, rounded to a whole one, so 2.9999 gives 10#u3. 0.35f is stored just below 0.35 and
  // plain one-decimal formatting would give 0.3, yet 0.4 is expected; -0.04 must not come out as
  // "-0.0". The longest plain label is 39 characters: 37 decimals after "0." fit, 38 do not.
  struct Case {
    float value;
    int scale, prec, log, fixed;
    const char* text;
  } cases[] = {
      {4, 0, 0, 0, 0, "4"},
      {0.6000001f, 0, 1, 0, 0, "0.6"},
      {0.35f, 0, 1, 0, 0, "0.4"},
      {-0.04f, 0, 1, 0, 0, "0.0"},
      {600000, 6, 1, 0, 0, "0.6"},
      {0.0015f, -3, 1, 0, 0, "1.5"},
      {-2, 0, 0, 1, 0, "10#u-2"},
      {2.9999f, 0, 0, 1, 0, "10#u3"},
      {-2, 0, 0, 1, 1, "0.01"},
      {0, 0, 0, 1, 1, "1"},
      {3, 0, 0, 1, 1, "1000"},
      {12, 0, 0, 1, 1, "1000000000000"},  // past the int range, still exact
      {-37, 0, 0, 1, 1, "0.0000000000000000000000000000000000001"},
      {-38, 0, 0, 1, 1, "10#u-38"},       // too long to write out
      {60, 0, 0, 1, 1, "10#u60"},
      {1e38f, 0, 2, 0, 0, "99999996802856924650656260769173209088"},  // decimals dropped
      {-3.4e38f, 0, 0, 0, 0, "-3e+38"},  // 40 characters: written with an exponent
  };
  for (const Case& c : cases)
    EXPECT_EQ(format(c.value, c.scale, c.prec, c.log, c.fixed), c.text) << c.value << " " << c.prec;
  // Too many decimals: as many as the label holds.
  EXPECT_EQ(format(0.5f, 0, 200, 0, 0), "0.5" + std::string(36, '0'));
  // Both results fill 39 characters; the sign and the extra digit of -12.5 cost two of the zeros
  // that 0.5 gets.
  EXPECT_EQ(format(-12.5f, 0, 60, 0, 0), "-12.5" + std::string(34, '0'));
}

TEST_F(LabelFormat, FixedPrecisionSettingWins) {
  Recorder rec;
  use_recorder(&rec);
  vxinit();
  vxprec(1, 3);
  EXPECT_EQ(format(2, 0, 0, 0, 0), "2.000");
  // A negative setting counts as no decimals and still overrides the prec argument, which asks for
  // one here.
  vxprec(1, -2);
  EXPECT_EQ(format(2, 0, 1, 0, 0), "2");
  vxprec(1, 1000);
  std::string s = format(2, 0, 0, 0, 0);
  // Strictly less, since the terminating zero needs a place in the buffer too.
  EXPECT_LT(s.size(), static_cast<size_t>(VX_LABEL_SIZE));
  EXPECT_EQ(s.substr(0, 4), "2.00");
  // A first argument of 0 switches the setting off: the 3 has no effect and the prec argument of 0
  // counts again.
  vxprec(0, 3);
  EXPECT_EQ(format(2, 0, 0, 0, 0), "2");
}

// ---- Boxes ----

// A 2 m square page at 10 units per millimetre with the viewport in its
// middle half (device 5000..15000); characters 40 mm high, major ticks
// 30 mm (300 units), minor ticks 15 mm (150 units).
class BoxTest : public testing::Test {
 protected:
  Recorder rec;
  std::vector<DrawnText> texts;

  // Window 0..10 by 0..1 on device 5000..15000 makes one x unit, or 0.1 in y, 1000 device units;
  // the numbers in the tests below follow from this. The recorder is cleared last so that calls
  // made while setting up are not counted.
  void SetUp() override {
    start_square_page(&rec, &texts, 1);
    vxadv(0);
    vxvpor(0.25f, 0.75f, 0.25f, 0.75f);
    vxwind(0, 10, 0, 1);
    rec.clear();
  }
  void TearDown() override {
    // Capturing is switched off while texts still exists, since the fixture's members are
    // destroyed after TearDown.
    capture_text(nullptr);
    reset_streams();
  }

  std::vector<std::string> label_texts() const {
    std::vector<std::string> out;
    for (const DrawnText& t : texts) out.push_back(t.text);
    return out;
  }
  // Segments leaving (x, y) vertically or horizontally: the ticks.
  std::set<std::string> ticks_from(int y_edge, int dy) const {
    // A set counts a tick drawn twice at one place once, so sizes are numbers of distinct
    // positions. The start and the signed length must match exactly, which keeps the 300 unit
    // major ticks apart from the 150 unit minor ones.
    std::set<std::string> out;
    for (const RecordedCall& c : rec.of(RecordedCall::Line))
      if (c.y[0] == y_edge && c.x[0] == c.x[1] && c.y[1] == y_edge + dy)
        out.insert(std::to_string(c.x[0]));
    return out;
  }
  // Converts through the window in force at the time of the call, so it has to be called after any
  // vxwind whose ticks are being checked.
  std::set<std::string> xs(std::vector<float> values) const {
    std::set<std::string> out;
    for (float v : values) out.insert(std::to_string(vxP_world_to_phys_x(v)));
    return out;
  }
};

TEST_F(BoxTest, StandardBoxLabelsAndTicks) {
  // Zero spacings leave the choice to the box: 2 with 4 parts on x, 0.2 with 4 parts on y. The x
  // labels are written before the y labels, and the indices below rely on that.
  vxbox("bcnst", 0, 0, "bcnstv", 0, 0);
  EXPECT_EQ(label_texts(), (std::vector<std::string>{"0", "2", "4", "6", "8", "10", "0.0", "0.2",
                                                     "0.4", "0.6", "0.8", "1.0"}));
  // x labels 1.5 character heights below the bottom edge, centred on their
  // tick; y labels half a height left of the edge, ending there.
  for (int i = 0; i < 6; i++) {
    const DrawnText& t = texts[i];
    EXPECT_NEAR(t.x, vxP_world_to_phys_x(2.0f * i), 1) << t.text;
    EXPECT_EQ(t.y, 5000 - 600) << t.text;
    EXPECT_FLOAT_EQ(t.just, 0.5f);
    // A centred text reaches to both sides of its place, so it has to begin left of it.
    EXPECT_LT(t.refx, t.x);
  }
  for (int i = 6; i < 12; i++) {
    const DrawnText& t = texts[i];
    EXPECT_EQ(t.x, 5000 - 200) << t.text;
    EXPECT_NEAR(t.y, vxP_world_to_phys_y(0.2f * (i - 6)), 1) << t.text;
    EXPECT_FLOAT_EQ(t.just, 1.0f);
    EXPECT_EQ(t.xform[0], 1.0f) << "written across";
  }
  // The digit counts are the widths of the widest labels: "10" on x and "0.0" on y.
  EXPECT_EQ(vxsc->xdigits, 2);
  EXPECT_EQ(vxsc->ydigits, 3);
  // Major ticks every 2 point up from the bottom edge, minor ones every 0.5.
  EXPECT_EQ(ticks_from(5000, 300), xs({0, 2, 4, 6, 8, 10}));
  // Five gaps of 2, each cut into 4 parts by 3 minor ticks, give 15; places with a major tick get
  // no minor one as well.
  EXPECT_EQ(ticks_from(5000, 150).size(), 15u);
  EXPECT_EQ(ticks_from(15000, -300), xs({0, 2, 4, 6, 8, 10})) << "top edge, pointing down";
  EXPECT_EQ(vxsc->clp_xmin, 5000) << "the clip is restored";
}

TEST_F(BoxTest, ScaledLabelsAndTheirFactor) {
  // Limits of 0..1000000 are too long to write out, so the labels are divided by 10^6 and the
  // factor follows as one more text.
  vxwind(0, 1000000, 0, 1);
  texts.clear();
  vxbox("bnst", 0, 0, "", 0, 0);
  EXPECT_EQ(label_texts(), (std::vector<std::string>{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0",
                                                     "(x10#u6#d)"}));
  const DrawnText& scale = texts.back();
  EXPECT_EQ(scale.x, 15000);
  EXPECT_EQ(scale.y, 5000 - 1280);  // 3.2 character heights down
  // On the y axis the factor goes above the top edge, at its left end.
  vxwind(0, 1, 0, 1000000);
  texts.clear();
  vxbox("", 0, 0, "bnst", 0, 0);
  // Six labels and the factor, which is written last.
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts.back().text, "(x10#u6#d)");
  // Two character heights of 400 units above the top edge.
  EXPECT_EQ(texts.back().y, 15000 + 800);
  EXPECT_EQ(texts.back().x, 5000 - 200);  // 0.02 of the width left
  EXPECT_FLOAT_EQ(texts.back().just, 1.0f);
}

TEST_F(BoxTest, ReversedWindowLabelsFromTheRight) {
  // With the limits swapped, labels still come in rising order of value, so the first, 0, now lies
  // at the right edge and the last, 10, at the left.
  vxwind(10, 0, 1, 0);
  texts.clear();
  vxbox("bnst", 0, 0, "bnst", 0, 0);
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts[0].text, "0");
  EXPECT_EQ(texts[0].x, 15000);
  EXPECT_EQ(texts[5].text, "10");
  EXPECT_EQ(texts[5].x, 5000);
  EXPECT_EQ(texts[6].text, "0.0");
  EXPECT_EQ(texts[6].y, 15000);
  EXPECT_EQ(ticks_from(5000, 300), xs({0, 2, 4, 6, 8, 10}));
}

TEST_F(BoxTest, LogAxes) {
  // On a log axis the window holds exponents: -2..3 stands for 0.01 to 1000, with major ticks at
  // the whole exponents.
  vxwind(-2, 3, 0, 1);
  texts.clear();
  vxbox("blnst", 0, 0, "", 0, 0);
  EXPECT_EQ(label_texts(),
            (std::vector<std::string>{"10#u-2", "10#u-1", "10#u0", "10#u1", "10#u2", "10#u3"}));
  // Eight minor ticks in each of the five decades.
  EXPECT_EQ(ticks_from(5000, 150).size(), 40u);
  EXPECT_EQ(ticks_from(5000, 300), xs({-2, -1, 0, 1, 2, 3}));
  texts.clear();
  // Adding "f" writes the same powers out as plain decimals.
  vxbox("bflnst", 0, 0, "", 0, 0);
  EXPECT_EQ(label_texts(), (std::vector<std::string>{"0.01", "0.1", "1", "10", "100", "1000"}));
}

// Ranges narrow for their distance from zero: the labels the fixed
// precision gives would repeat ("1000" five times), so they get the
// decimals that tell the ticks apart; each still stands within half a
// spacing of its tick, and they rise along the axis.
TEST_F(BoxTest, NarrowRangesFarFromZeroLabelEveryTickApart) {
  struct Case {
    double lo, hi;
    const char* first;
    const char* factor;
  } cases[] = {
      {1000.0, 1000.5, "1000.1", nullptr},
      {12345.0, 12345.4, "1.23451", "(x10#u4#d)"},
      {1.709e9, 1.709e9 + 600, "1.7090002", "(x10#u9#d)"},
      {-2000.3, -2000.0, "-2.0002", "(x10#u3#d)"},
  };
  for (const Case& c : cases) {
    for (bool y_axis : {false, true}) {
      float lo = static_cast<float>(c.lo), hi = static_cast<float>(c.hi);
      if (y_axis)
        vxwind(0, 1, lo, hi);
      else
        vxwind(lo, hi, 0, 1);
      texts.clear();
      vxbox(y_axis ? "" : "bnst", 0, 0, y_axis ? "bnstv" : "", 0, 0);
      std::string where = std::to_string(c.lo) + (y_axis ? " y" : " x");
      ASSERT_GE(texts.size(), 3u) << where;
      int scale = 0;
      if (c.factor) {
        EXPECT_EQ(texts.back().text, c.factor) << where;
        scale = std::atoi(texts.back().text.c_str() + 6);
        texts.pop_back();
      }
      EXPECT_EQ(texts[0].text, c.first) << where;
      float tick = 0;
      int nsub = 0;
      vxdtik(lo, hi, &tick, &nsub);
      double last = -HUGE_VAL;
      for (const DrawnText& t : texts) {
        double value = std::atof(t.text.c_str()) * std::pow(10.0, scale);
        double at = y_axis ? vxsc->vpw_ymin + (t.y - 5000) / 1e4 * (vxsc->vpw_ymax - vxsc->vpw_ymin)
                           : vxsc->vpw_xmin + (t.x - 5000) / 1e4 * (vxsc->vpw_xmax - vxsc->vpw_xmin);
        EXPECT_GT(value, last) << where << ": " << t.text;
        EXPECT_NEAR(value, at, tick / 2) << where << ": " << t.text;
        last = value;
      }
    }
  }
}

// A log axis over less than two decades labels minor ticks, as many as
// fit without touching: below one decade from all of them down to 2 and
// 5, below two 2 and 5.
TEST_F(BoxTest, NarrowLogAxesLabelMinorTicks) {
  struct Case {
    float lo, hi, height;  // window in decades, character height (mm)
    const char* opt;
    std::vector<std::string> labels;
  } cases[] = {
      {2.0792f, 2.8451f, 10, "blnst",
       {"2#(229)10#u2", "3#(229)10#u2", "4#(229)10#u2", "5#(229)10#u2", "6#(229)10#u2",
        "7#(229)10#u2"}},
      {2.0792f, 2.8451f, 10, "bflnst", {"200", "300", "400", "500", "600", "700"}},
      {2.0792f, 2.8451f, 40, "blnst", {"2#(229)10#u2", "3#(229)10#u2", "5#(229)10#u2"}},
      // About a widget's character on its axis: four of them.
      {2.0792f, 2.8451f, 22, "blnst",
       {"2#(229)10#u2", "3#(229)10#u2", "4#(229)10#u2", "5#(229)10#u2"}},
      {1.0f, 2.4771f, 10, "blnst",
       {"10#u1", "2#(229)10#u1", "5#(229)10#u1", "10#u2", "2#(229)10#u2"}},
      {-2.5f, -1.0f, 10, "bflnst", {"0.005", "0.01", "0.02", "0.05", "0.1"}},
  };
  for (const Case& c : cases) {
    vxschr(c.height, 1);
    vxwind(c.lo, c.hi, 0, 1);
    texts.clear();
    vxbox(c.opt, 0, 0, "", 0, 0);
    EXPECT_EQ(label_texts(), c.labels) << c.lo << ".." << c.hi << " " << c.opt;
    for (const DrawnText& t : texts) {
      double v = std::atof(t.text.c_str());
      if (t.text.find("10#u") != std::string::npos) {
        size_t up = t.text.find("#u");
        v = (t.text[0] == '1' && t.text[1] == '0' ? 1 : v) * std::pow(10.0, std::atoi(t.text.c_str() + up + 2));
      }
      float at = vxsc->vpw_xmin + (t.x - 5000) / 10000.0f * (vxsc->vpw_xmax - vxsc->vpw_xmin);
      EXPECT_NEAR(std::log10(v), at, 0.002) << t.text;
    }
  }
}

TEST_F(BoxTest, InvertedTicksMoveTheLabelsOut) {
  vxbox("bnsti", 0, 0, "bnstiv", 0, 0);
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts[0].y, 5000 - 700);  // 1.75 character heights
  EXPECT_EQ(texts[6].x, 5000 - 400);  // 1.0 for labels written across
  EXPECT_EQ(ticks_from(5000, -300), xs({0, 2, 4, 6, 8, 10}));
  // The ticks have to move outside, not be drawn on both sides.
  EXPECT_TRUE(ticks_from(5000, 300).empty());
  texts.clear();
  // Without "v" the y labels run along the axis, and outward ticks then put them 1.75 character
  // heights away (700 units) instead of 1.0.
  vxbox("", 0, 0, "bnsti", 0, 0);
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0].x, 5000 - 700);
  EXPECT_EQ(texts[0].xform[1], -1.0f) << "along the axis";
  texts.clear();
  // "m" puts the labels on the far side: 600 units above the top edge, and half a height right of
  // the right edge, where they start rather than end.
  vxbox("cmst", 0, 0, "cmstv", 0, 0);
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts[0].y, 15000 + 600);
  EXPECT_EQ(texts[6].x, 15000 + 200);
  EXPECT_FLOAT_EQ(texts[6].just, 0.0f);
}

TEST_F(BoxTest, GridKeepsATenthOfASpacingFromTheEdges) {
  // Lines at 0 and 10 would fall on the window's edges and are left out, which leaves the four in
  // between.
  vxbox("g", 0, 0, "", 0, 0);
  std::set<std::string> lines;
  for (const RecordedCall& c : rec.of(RecordedCall::Line)) {
    EXPECT_EQ(c.x[0], c.x[1]);
    EXPECT_EQ(c.y[0], 5000);
    EXPECT_EQ(c.y[1], 15000);
    lines.insert(std::to_string(c.x[0]));
  }
  EXPECT_EQ(lines, xs({2, 4, 6, 8}));
  rec.clear();
  vxbox("gh", 0, 0, "", 0, 0);
  // "h" adds the minor positions to the grid: 3 in each of the 5 gaps, 15 more lines.
  EXPECT_EQ(rec.count(RecordedCall::Line), 4u + 15u);
  // A window edge 0.15 of a spacing from a grid line keeps it; 0.05 not.
  vxwind(0.3f, 9.9f, 0, 1);
  rec.clear();
  vxbox("g", 0, 0, "", 0, 0);
  lines.clear();
  for (const RecordedCall& c : rec.of(RecordedCall::Line)) lines.insert(std::to_string(c.x[0]));
  // 0 and 10 lie outside the window 0.3..9.9, so the same four lines remain.
  EXPECT_EQ(lines, xs({2, 4, 6, 8}));
  // A tenth of the spacing 2 is 0.2. The line at 0 is 0.3 from the left edge and stays; the one at
  // 10 is only 0.1 from the right edge and goes.
  vxwind(-0.3f, 10.1f, 0, 1);
  rec.clear();
  vxbox("g", 0, 0, "", 0, 0);
  lines.clear();
  for (const RecordedCall& c : rec.of(RecordedCall::Line)) lines.insert(std::to_string(c.x[0]));
  EXPECT_EQ(lines, xs({0, 2, 4, 6, 8}));
  // "h" without "g" draws no grid.
  rec.clear();
  vxbox("h", 0, 0, "h", 0, 0);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(BoxTest, AxisLinesOnlyStrictlyInside) {
  vxaxes(5, 0.5f, "a", 0, 0, "a", 0, 0);
  std::vector<RecordedCall> lines = rec.of(RecordedCall::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(points(lines[0].x, lines[0].y), "5000,10000 15000,10000");
  EXPECT_EQ(points(lines[1].x, lines[1].y), "10000,5000 10000,15000");
  rec.clear();
  // The origin now lies exactly on the right and bottom edges of the window, which does not count
  // as inside, so neither line is drawn.
  vxaxes(vxsc->vpw_xmax, vxsc->vpw_ymin, "a", 0, 0, "a", 0, 0);
  EXPECT_TRUE(rec.calls.empty());
  // Ticks on an axis line cross it.
  rec.clear();
  vxaxes(5, 0.5f, "at", 0, 0, "", 0, 0);
  EXPECT_EQ(ticks_from(10000, -300).size(), 6u);
  // A crossing tick is drawn in legs: 300 units down from the axis at 10000, then 600 up from 9700
  // to 10300.
  EXPECT_EQ(ticks_from(9700, 600).size(), 6u);
}

TEST_F(BoxTest, NeedsAWindowAndLeavesTheClip) {
  // Setting a viewport again makes the window from SetUp invalid, so vxbox has to refuse.
  vxvpor(0.1f, 0.9f, 0.1f, 0.9f);  // a viewport without window
  int clip = vxsc->clp_xmin;
  CaptureStderr();
  vxbox("bcnst", 0, 0, "bcnst", 0, 0);
  EXPECT_EQ(GetCapturedStderr(), abort_text("vxbox: Please set up window first"));
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(vxsc->clp_xmin, clip);
  // Unknown letters are ignored; empty options draw nothing.
  vxwind(0, 10, 0, 1);
  rec.clear();
  vxbox("xyz", 0, 0, "", 0, 0);
  EXPECT_TRUE(rec.calls.empty());
}

// ---- Error bars ----

TEST_F(BoxTest, ErrorBarsWithEndTicks) {
  float lo[] = {2}, hi[] = {4}, at[] = {0.5f};
  vxerrx(1, lo, hi, at);
  std::vector<std::string> s = rec.strokes();
  int x2 = vxP_world_to_phys_x(2), x4 = vxP_world_to_phys_x(4), y = 10000;
  auto seg = [](int a, int b, int c, int d) {
    return std::to_string(a) + "," + std::to_string(b) + " " + std::to_string(c) + "," +
           std::to_string(d);
  };
  // The pen path of one bar: a first segment of no length, the end tick 150 down, 300 up and 150
  // back, then the bar itself, and the same four segments at the other end. That makes nine.
  EXPECT_EQ(s, (std::vector<std::string>{seg(x2, y, x2, y), seg(x2, y, x2, y - 150),
                                         seg(x2, y - 150, x2, y + 150), seg(x2, y + 150, x2, y),
                                         seg(x2, y, x4, y), seg(x4, y, x4, y),
                                         seg(x4, y, x4, y - 150), seg(x4, y - 150, x4, y + 150),
                                         seg(x4, y + 150, x4, y)}));
  // The end ticks are at least one unit long; n = 0 draws nothing.
  vxsmin(0.01f, 1);
  rec.clear();
  float xs[] = {5}, ylo[] = {0.2f}, yhi[] = {0.4f};
  vxerry(1, xs, ylo, yhi);
  s = rec.strokes();
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(s[1], seg(10000, 7000, 9999, 7000));
  rec.clear();
  vxerrx(0, lo, hi, at);
  vxerry(0, xs, ylo, yhi);
  EXPECT_TRUE(rec.calls.empty());
  // Takes the window away again, so both calls with n = 1 must refuse, each with its own name in
  // the message.
  vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
  CaptureStderr();
  vxerrx(1, lo, hi, at);
  vxerry(1, xs, ylo, yhi);
  EXPECT_EQ(GetCapturedStderr(), abort_text("vxerrx: Please set up window first") +
                                     abort_text("vxerry: Please set up window first"));
}

// ---- vxenv ----

TEST_F(BoxTest, EnvSetsUpAGraph) {
  // Starts over without the page, viewport and window of SetUp, so that what is checked afterwards
  // was set up by vxenv itself.
  reset_streams();
  use_recorder(&rec);
  capture_text(&texts);
  vxinit();
  rec.clear();
  texts.clear();
  vxenv(0, 10, 0, 1, 0, 0);
  EXPECT_EQ(vxsc->level, 3);
  EXPECT_EQ(vxsc->cur_subpage, 1);
  EXPECT_EQ(label_texts(), (std::vector<std::string>{"0", "2", "4", "6", "8", "10", "0.0", "0.2",
                                                     "0.4", "0.6", "0.8", "1.0"}));
  // Log codes: 10 logs x, 20 logs y.
  texts.clear();
  // The tens of the code choose the log axes and the units the kind of box. x runs over exponents
  // -1..2, and the first text is an x label, the last a y label.
  vxenv(-1, 2, 0, 1, 0, 10);
  EXPECT_EQ(texts[0].text, "10#u-1");
  EXPECT_EQ(texts.back().text, "1.0");
  texts.clear();
  vxenv(0, 1, -1, 2, 0, 20);
  EXPECT_EQ(texts[0].text, "0.0");
  EXPECT_EQ(texts.back().text, "10#u2");
  // Code 2 adds the grid: more lines than code 1.
  rec.clear();
  vxenv(0, 10, 0, 1, 0, 1);
  size_t plain = rec.count(RecordedCall::Line);
  rec.clear();
  vxenv(0, 10, 0, 1, 0, 2);
  // The grid adds four upright lines at 2, 4, 6, 8 and four level ones at 0.2, 0.4, 0.6, 0.8.
  EXPECT_EQ(rec.count(RecordedCall::Line), plain + 4 + 4);
  // -2: window only; -1: the frame without ticks or labels.
  rec.clear();
  texts.clear();
  vxenv(0, 10, 0, 1, 0, -2);
  EXPECT_EQ(vxsc->level, 3);
  EXPECT_EQ(rec.count(RecordedCall::Line), 0u);
  vxenv(0, 10, 0, 1, 0, -1);
  // One line for each side; ticks would have added more.
  EXPECT_EQ(rec.count(RecordedCall::Line), 4u);
  EXPECT_TRUE(texts.empty());
}

TEST_F(BoxTest, EnvEqualScalesAndErrors) {
  vxssub(2, 1);  // tall subpages
  // With just = 1 a unit is equally long on both axes, so ranges of 10 and 5 need a viewport twice
  // as wide as high, whatever the shape of the subpage.
  vxenv(0, 10, 0, 5, 1, -2);
  EXPECT_NEAR(vxsc->wm_xscl, vxsc->wm_yscl, 1e-3 * vxsc->wm_xscl);
  // The viewport limits are fractions of the 2 m page, so 2000 turns them into millimetres.
  float w = (vxsc->vpd_xmax - vxsc->vpd_xmin) * 2000, h = (vxsc->vpd_ymax - vxsc->vpd_ymin) * 2000;
  EXPECT_NEAR(w / h, 2.0f, 1e-3);
  rec.clear();
  CaptureStderr();
  // An unknown code is found only after viewport and window are set. It gives a warning, with its
  // own banner and no "aborting operation", and draws no box.
  vxenv(0, 10, 0, 1, 0, 3);
  EXPECT_EQ(GetCapturedStderr(), "\n*** VURDEX WARNING ***\nvxenv: Invalid axis argument\n");
  EXPECT_EQ(vxsc->level, 3) << "viewport and window stay set";
  EXPECT_EQ(rec.count(RecordedCall::Line), 0u);
  struct Case {
    float xmin, xmax, ymin, ymax;
    int just;
    const char* message;
  } cases[] = {
      {1, 1, 0, 1, 0, "vxenv: Invalid xmin and xmax arguments"},
      {0, 1, 2, 2, 0, "vxenv: Invalid ymin and ymax arguments"},
      {0, 1, 0, 1, 2, "vxenv: Invalid just option"},
  };
  for (const Case& c : cases) {
    int subpage = vxsc->cur_subpage;
    CaptureStderr();
    vxenv(c.xmin, c.xmax, c.ymin, c.ymax, c.just, 0);
    EXPECT_EQ(GetCapturedStderr(), abort_text(c.message));
    // Bad limits or a bad just are refused before the page is advanced, so a failed call uses up
    // no subpage.
    EXPECT_EQ(vxsc->cur_subpage, subpage);
  }
  // With the streams reset and no vxinit, vxenv has to report that and stop, though its arguments
  // are valid.
  reset_streams();
  CaptureStderr();
  vxenv(0, 1, 0, 1, 0, 0);
  EXPECT_EQ(GetCapturedStderr(), abort_text("vxenv: Please call vxinit first"));
}

}  // namespace
