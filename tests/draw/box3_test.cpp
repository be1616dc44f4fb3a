// The 3-D box: which edges carry the axes in each quadrant, ticks, labels
// and their margins, text directions, digit settings, the back-grid
// request and the level check.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/colour.h"
#include "core/coords.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/box3.h"
#include "draw/plot3d.h"
#include "support/recorder.h"
#include "text_capture.h"

namespace {

using Point = std::pair<int, int>;

class Box3Test : public testing::Test {
 protected:
  Recorder rec;
  std::vector<DrawnText> texts;
  int abort_code = 0;
  char abort_text[VX_ABORT_MESSAGE_SIZE] = "";

  void SetUp() override {
    start_square_page(&rec, &texts, 1);
    vxadv(0);
    vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
    vxwind(-1, 1, -1, 2);
    vxP_set_abort_buffers(&abort_code, abort_text);
  }
  void TearDown() override {
    capture_text(nullptr);
    reset_streams();
  }
  void view(float az) {
    vxw3d(1.4f, 1.4f, 1.0f, 0, 1, 0, 1, 0, 1, 35, az);
    rec.clear();
    texts.clear();
  }
  Point base(float x, float y) const {
    return {vxP_world_to_phys_x(vxP_3d_to_world_x(x, y)),
            vxP_world_to_phys_y(vxP_3d_to_world_y(x, y, vxsc->z_min))};
  }
  Point top(float x, float y) const {
    return {vxP_world_to_phys_x(vxP_3d_to_world_x(x, y)),
            vxP_world_to_phys_y(vxP_3d_to_world_y(x, y, vxsc->z_max))};
  }
  std::vector<std::pair<Point, Point>> lines() const {
    std::vector<std::pair<Point, Point>> out;
    for (const RecordedCall& c : rec.of(RecordedCall::Line))
      out.push_back({{c.x[0], c.y[0]}, {c.x[1], c.y[1]}});
    return out;
  }
  std::vector<std::string> label_texts() const {
    std::vector<std::string> out;
    for (const DrawnText& t : texts) out.push_back(t.text);
    return out;
  }
};

TEST_F(Box3Test, AxesSitOnTheFrontEdgesInEveryQuadrant) {
  // With only the axis lines asked for: the first base axis, the right
  // vertical axis at its end, the second base axis, the left vertical axis
  // at its start.
  struct Case {
    float az;
    float first[4], second[4];  // base corners (x, y) from and to
  };
  const float lo = 0, hi = 1;
  const Case cases[] = {
      {0, {lo, lo, hi, lo}, {lo, hi, lo, lo}},    // on a boundary: the earlier case
      {30, {lo, lo, hi, lo}, {lo, hi, lo, lo}},   // x from its minimum, y towards it
      {120, {lo, hi, lo, lo}, {hi, hi, lo, hi}},  // y first, then x from its maximum
      {210, {hi, hi, lo, hi}, {hi, lo, hi, hi}},
      {300, {hi, lo, hi, hi}, {lo, lo, hi, lo}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("az " + std::to_string(c.az));
    view(c.az);
    auto at = [](float v) { return v == 0 ? vxsc->dom_xmin : vxsc->dom_xmax; };
    auto aty = [](float v) { return v == 0 ? vxsc->dom_ymin : vxsc->dom_ymax; };
    vxbox3("b", "", 0, 0, "b", "", 0, 0, "bc", "", 0, 0);
    auto l = lines();
    ASSERT_EQ(l.size(), 4u);
    Point f1 = base(at(c.first[0]), aty(c.first[1])), f2 = base(at(c.first[2]), aty(c.first[3]));
    Point s1 = base(at(c.second[0]), aty(c.second[1])),
          s2 = base(at(c.second[2]), aty(c.second[3]));
    EXPECT_EQ(l[0], std::make_pair(f1, f2));
    EXPECT_EQ(l[1], std::make_pair(f2, top(at(c.first[2]), aty(c.first[3]))));
    EXPECT_EQ(l[2], std::make_pair(s1, s2));
    EXPECT_EQ(l[3], std::make_pair(s1, top(at(c.second[0]), aty(c.second[1]))));
    EXPECT_EQ(f1, s2) << "the two axes share the front corner";
    EXPECT_GT(f2.first, s1.first) << "the first axis ends on the right";
  }
}

TEST_F(Box3Test, LabelsTicksTitlesAndDigits) {
  view(30);
  vxbox3("bnstu", "x title", 0, 0, "bnstu", "y title", 0, 0, "bcmnstuv", "z title", 0, 0);
  // Base labels within a tenth of a spacing of an end are left out; the
  // vertical axes label both ends. The right axis writes its labels first.
  std::vector<std::string> want = {"x title", "0.2", "0.4", "0.6", "0.8", "z title",
                                   "0.0", "0.2", "0.4", "0.6", "0.8", "1.0",
                                   "y title", "0.2", "0.4", "0.6", "0.8", "z title",
                                   "0.0", "0.2", "0.4", "0.6", "0.8", "1.0"};
  EXPECT_EQ(label_texts(), want);
  // x labels run along the x axis as drawn, their strokes upright; the
  // left z title runs up the axis.
  float c = vxsc->wm_xscl * vxsc->cxx, s = vxsc->wm_yscl * vxsc->cyx;
  float d = std::sqrt(c * c + s * s);
  const DrawnText& x02 = texts[1];
  EXPECT_NEAR(x02.xform[0], c / d, 1e-5);
  EXPECT_NEAR(x02.xform[2], s / d, 1e-5);
  EXPECT_EQ(x02.xform[1], 0.0f);
  EXPECT_EQ(x02.xform[3], 1.0f);
  const DrawnText& left_title = texts[17];
  EXPECT_EQ(left_title.xform[0], 0.0f);
  EXPECT_EQ(left_title.xform[2], 1.0f);
  // The label 0.2 of x sits 1.5 character heights under its place on the
  // axis, centred.
  Point p = base(0.2f, vxsc->dom_ymin);
  EXPECT_NEAR(x02.x, p.first, 2);
  EXPECT_NEAR(x02.y, p.second - vxsc->ypmm * 1.5f * vxsc->chr_ht, 2);
  EXPECT_FLOAT_EQ(x02.just, 0.5f);
  // Major ticks up from the x axis at 0.2 .. 1.0 and minor ones between.
  int up_major = 0, up_minor = 0;
  int major = int(std::lround(vxsc->maj_ht * vxsc->ypmm)), minor = int(std::lround(vxsc->min_ht * vxsc->ypmm));
  for (const auto& l : lines()) {
    if (l.first.first != l.second.first) continue;
    int rise = l.second.second - l.first.second;
    up_major += rise == major;
    up_minor += rise == minor;
  }
  EXPECT_GE(up_major, 10);  // five on each base axis
  EXPECT_GE(up_minor, 30);
  EXPECT_EQ(vxsc->xdigits, 2);
  EXPECT_EQ(vxsc->ydigits, 2);
  EXPECT_EQ(vxsc->zdigits, 3) << "the widest z label";
}

TEST_F(Box3Test, NarrowRangesFarFromZeroLabelEveryTickApart) {
  // x over 1000.0..1000.5 and z over 1.709e9..+600 s: the fixed precision
  // alone labels every tick "1000" or "1.709"; so far from zero in steps of
  // 200 the z ticks used to be lost altogether.
  vxw3d(1.4f, 1.4f, 1.0f, 1000.0f, 1000.5f, 0, 1, 1.709e9f, 1.709e9f + 600, 35, 30);
  auto labels = [&](const char* xopt, const char* zopt) {
    texts.clear();
    vxbox3(xopt, "", 0, 0, "", "", 0, 0, zopt, "", 0, 0);
    std::vector<std::string> out;
    for (const DrawnText& t : texts)
      if (t.text.find("x10") == std::string::npos) out.push_back(t.text);  // not the factor
    return out;
  };
  std::vector<std::string> x = labels("bnst", ""), z = labels("", "bnst");
  ASSERT_GE(x.size(), 3u);
  ASSERT_GE(z.size(), 2u);
  EXPECT_EQ(x[0], "1000.1");
  for (const auto* axis : {&x, &z})
    EXPECT_EQ(std::set<std::string>(axis->begin(), axis->end()).size(), axis->size())
        << testing::PrintToString(*axis);
}

TEST_F(Box3Test, BackGridRequestFollowsTheLetterD) {
  view(30);
  vxcol0(3);
  vxbox3("", "", 0, 0, "", "", 0, 0, "Db", "", 0.25f, 0);
  EXPECT_EQ(vxsc->back_grid, 1);
  EXPECT_EQ(vxsc->back_grid_colour, 3);
  EXPECT_EQ(vxsc->back_grid_spacing, 0.25f);
  vxbox3("", "", 0, 0, "", "", 0, 0, "b", "", 0.5f, 0);
  EXPECT_EQ(vxsc->back_grid, 0);
  EXPECT_EQ(vxsc->back_grid_spacing, 0.25f) << "kept while off";
}

TEST_F(Box3Test, NeedsTheWindow) {
  reset_streams();
  use_recorder(&rec);
  vxinit();
  vxP_set_abort_buffers(&abort_code, abort_text);
  vxbox3("b", "", 0, 0, "b", "", 0, 0, "b", "", 0, 0);
  EXPECT_EQ(std::string(abort_text), "vxbox3: Please set up window first, aborting operation\n");
}

}  // namespace
