// Text in outline fonts on the cairo devices: what the measuring function
// returns for the markup, which streams measure in outline fonts, and the
// pictures on png pages read back pixel by pixel (size, place, the markup's
// characters against their UTF-8 twins).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/driver.h"
#include "core/files.h"
#include "core/options.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/hershey.h"
#include "draw/line.h"
#include "support/raster.h"
#include "support/recorder.h"
#include "support/scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Families to try: the two generic ones, and Latin Modern (CFF outlines)
// where it is installed.
std::vector<std::string> families() {
  std::vector<std::string> out = {"sans", "serif"};
  if (run("fc-list 'Latin Modern Roman' family | grep -q .").status == 0)
    out.push_back("Latin Modern Roman");
  return out;
}

// png pages of 1 mm of the device: 720 points for its 256 mm.
constexpr double POINTS_PER_MM = 720.0 / 256.0;

class OutlineTest : public testing::Test {
 protected:
  void SetUp() override { reset_streams(); }
  void TearDown() override { reset_streams(); }

  // A stream on device writing to a file of the scratch directory, white
  // ground, black pen, the whole page as viewport and world 0..1.
  void start(const char* device, const char* family, const std::string& name = "page") {
    vxscolbg(255, 255, 255);
    vxsdev(device);
    vxsfnam(dir_.file(name + "." + device).c_str());
    CaptureStderr();
    vxinit();
    GetCapturedStderr();
    vxadv(0);
    vxscol0(1, 0, 0, 0);
    vxcol0(1);
    vxvpor(0, 1, 0, 1);
    vxwind(0, 1, 0, 1);
    vxsfontfam(family);
  }

  static VxTextExtent extent(const char* text) {
    VxTextExtent e;
    vxP_text_extent(text, &e);
    return e;
  }

  ScratchDir dir_;
};

// Strings the markup writes two ways, and what they measure.
TEST_F(OutlineTest, MarkupMeasuresAsTheCharactersItStandsFor) {
  start("pdf", "sans");
  vxschr(4.0f, 1.0f);
  struct Same {
    const char* markup;
    const char* plain;
  } same[] = {
      {"#ga#gb#gW", "\u03b1\u03b2\u03a9"},  // Greek letters
      {"#gs#gS", "\u03c3\u03a3"},           // past the gap of final sigma
      {"20#(4664)C", "20\u00b0C"},          // a sign by its glyph number
      {"3#(229)4", "3\u00d74"},
      {"a#qb", "ab"},                       // an unknown escape draws nothing
      {"H#bH", "H"},                        // backspace
      {"#+H#+#-e#-", "He"},                 // lines take no room
      {"-2.5", "\u22122.5"},                 // a number's sign is a minus
      {"10#u-3", "10#u\u22123"},
      {"(-.5)", "(\u2212.5)"},
      {"e#u-#d", "e#u\u2212#d"},            // a charge alone in its level
  };
  for (const Same& s : same) {
    SCOPED_TRACE(s.markup);
    EXPECT_NEAR(extent(s.markup).length, extent(s.plain).length, 1e-4);
  }
  // Within words and after a number the hyphen stays.
  EXPECT_NEAR(extent("a-2").length, extent("a").length + extent("-").length + extent("2").length,
              1e-4);
  EXPECT_NEAR(extent("3-4").length, extent("3").length + extent("-").length + extent("4").length,
              1e-4);
  // In a raised word the hyphen stays: only a charge alone is a minus.
  EXPECT_LT(extent("#ua-b#d").length, extent("#ua\u2212b#d").length - 1e-3);
  EXPECT_GT(extent("\u2212").length, extent("-").length);
  // The doubled escape is the character; so is an escape that ends a text.
  EXPECT_NEAR(extent("a##b").length, extent("a#").length + extent("b").length, 1e-4);
  EXPECT_GT(extent("a#").length, extent("a").length);

  // A level up or down is three quarters of the size.
  EXPECT_NEAR(extent("#uH#d").length, 0.75f * extent("H").length, 1e-4);
  EXPECT_NEAR(extent("#d#dH#u#u").length, 0.5625f * extent("H").length, 1e-4);
  EXPECT_NEAR(extent("HH").length, 2 * extent("H").length, 1e-4);
  VxTextExtent empty = extent("");
  EXPECT_EQ(empty.length, 0.0f);
  EXPECT_EQ(empty.above, 0.0f);
  EXPECT_EQ(empty.below, 0.0f);
  // A glyph number the fonts have no character for is a stroke glyph as
  // long as in the stroke fonts.
  EXPECT_NEAR(extent("#(101)").length, vxP_hershey_length("#(101)"), 1e-4);
}

// Capitals stand one character height tall on the base line, which lies
// half a height below the reference line, as with the stroke fonts.
TEST_F(OutlineTest, CapitalsAreOneCharacterHeightTall) {
  for (const std::string& family : families()) {
    SCOPED_TRACE(family);
    reset_streams();
    start("pdf", family.c_str());
    vxschr(3.0f, 1.0f);
    VxTextExtent h = extent("H");
    EXPECT_NEAR(h.above, 1.5f, 0.03f);
    EXPECT_NEAR(h.below, 1.5f, 0.03f);
    EXPECT_GT(extent("Hg").below, h.below + 0.3f);  // a descender
    EXPECT_GT(extent("H#u2").above, h.above + 0.5f);     // a superscript
    EXPECT_GT(extent("H#d2").below, h.below + 0.5f);
    EXPECT_GT(h.length, 1.5f);
    EXPECT_LT(h.length, 4.5f);
  }
}

// Outline metrics where the stream draws outline text: its device can and
// it has a family. Elsewhere the stroke fonts' metrics, as before.
TEST_F(OutlineTest, OnlyStreamsThatDrawOutlineTextMeasureIt) {
  struct Case {
    const char* device;
    const char* family;
    bool outline;
  } cases[] = {
      {"pdf", "sans", true},     {"svg", "serif", true}, {"png", "sans", true},
      {"pdf", "stroke", false},  {"null", "sans", false}, {"psc", "sans", false},
      {"vxmeta", "sans", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.family);
    reset_streams();
    start(c.device, c.family);
    EXPECT_EQ(vxP_outline_text(), c.outline);
    const char* text = "Decay of #ga particles, 10#u-3#d m#u2";
    float stroke = vxP_hershey_length(text);
    if (c.outline)
      EXPECT_GT(std::fabs(vxP_text_length(text) - stroke), 0.05f * stroke);
    else
      EXPECT_EQ(vxP_text_length(text), stroke);
  }
}

TEST_F(OutlineTest, AFamilyThatIsNotInstalledWarnsOnceAndDrawsInAnother) {
  start("pdf", "No Such Family Anywhere");
  CaptureStderr();
  float first = vxP_text_length("Hello");
  float second = vxP_text_length("Hello");
  std::string err = GetCapturedStderr();
  EXPECT_GT(first, 0.0f);
  EXPECT_EQ(first, second);
  EXPECT_NE(err.find("vxsfontfam: No font of family \"No Such Family Anywhere\"; text is drawn in "),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("vxsfontfam", err.find("vxsfontfam") + 1), std::string::npos) << err;
}

// ---- Pictures ----

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
};

Box ink_box(const Image& img) {
  std::vector<bool> m = ink(img);
  Box b;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++)
      if (m[static_cast<size_t>(y) * img.w + x]) {
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

class OutlinePictureTest : public OutlineTest {
 protected:
  // One text at the middle of a 300 dpi png page; its picture.
  Image page(const char* family, const char* text, float height, float just,
             const std::string& name) {
    reset_streams();
    vxSetOpt("dpi", "300");
    start("png", family, name);
    vxschr(height, 1.0f);
    vxptex(0.5f, 0.5f, 1, 0, just, text);
    reset_streams();
    Image img;
    EXPECT_TRUE(load_png(dir_.file(name + ".png"), &img));
    return img;
  }
  static constexpr double DPI = 300;
  static double pixels(double mm) { return mm * POINTS_PER_MM * DPI / 72; }
};

// A label's capitals are as tall as the height asked for, and it is centred
// on its point when justified by half its length: the page shows the
// metrics the measuring function gives.
TEST_F(OutlinePictureTest, ALabelIsAsTallAsAskedAndSitsWhereItsMetricsSay) {
  const double cx = 392 * DPI / 72, cy = 302 * DPI / 72;  // the page's middle
  for (const std::string& family : families()) {
    for (float height : {2.0f, 3.5f}) {
      SCOPED_TRACE(family + " " + std::to_string(height));
      Image img = page(family.c_str(), "HHHH", height, 0.5f, "label");
      Box b = ink_box(img);
      ASSERT_FALSE(b.empty());
      double tall = b.y1 - b.y0 + 1;
      EXPECT_NEAR(tall / pixels(height), 1.0, 0.05);
      EXPECT_NEAR((b.x0 + b.x1 + 1) / 2.0, cx, 1.5);
      EXPECT_NEAR((b.y0 + b.y1 + 1) / 2.0, cy, 1.5);
      // The ink is the advance less the side bearings of the outer H's.
      reset_streams();
      start("pdf", family.c_str());
      vxschr(height, 1.0f);
      double advance = pixels(vxP_text_length("HHHH"));
      double wide = b.x1 - b.x0 + 1;
      EXPECT_LT(wide, advance);
      EXPECT_GT(wide, 0.85 * advance);
    }
  }
}

// The markup's Greek letters and signs draw as the characters they stand
// for, pixel for pixel; an italic font change draws another face.
TEST_F(OutlinePictureTest, MarkupDrawsTheSameGlyphsAsUtf8) {
  struct Pair {
    const char* markup;
    const char* plain;
  } pairs[] = {{"#gl = 2#gp/k", "\u03bb = 2\u03c0/k"}, {"20 #(4664)C", "20 \u00b0C"}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.markup);
    Image a = page("sans", p.markup, 3, 0, "markup");
    Image b = page("sans", p.plain, 3, 0, "plain");
    ASSERT_FALSE(ink_box(a).empty());
    EXPECT_EQ(a.rgb, b.rgb);
  }
  Image upright = page("sans", "xyz", 3, 0, "upright");
  Image italic = page("sans", "#fixyz", 3, 0, "italic");
  EXPECT_NE(upright.rgb, italic.rgb);
}

// A superscript sits above the line at three quarters of the size, a
// subscript below it, as in the stroke fonts.
TEST_F(OutlinePictureTest, SuperscriptsAndSubscriptsLeaveTheLine) {
  Box base = ink_box(page("sans", "H", 3, 0, "base"));
  Box up = ink_box(page("sans", "#uH", 3, 0, "up"));
  Box down = ink_box(page("sans", "#dH", 3, 0, "down"));
  double h = base.y1 - base.y0 + 1;
  EXPECT_NEAR((up.y1 - up.y0 + 1) / h, 0.75, 0.05);
  EXPECT_NEAR((down.y1 - down.y0 + 1) / h, 0.75, 0.05);
  // Raised by 0.8 of a height, lowered by 0.8 of the smaller one, each
  // with its base line half its own height below the raised line: the base
  // lines move by 0.925 and 0.475 of the height.
  EXPECT_NEAR(base.y1 - up.y1, 0.925 * h, 0.05 * h);
  EXPECT_NEAR(down.y1 - base.y1, 0.475 * h, 0.05 * h);
}

}  // namespace
