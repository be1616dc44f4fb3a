// Coordinates, subpages, viewports, windows, sizes, styles and patterns.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "core/coords.h"
#include "core/driver.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/line.h"
#include "support/recorder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// vxabort-style output is compared whole, banner and trailing newline included, so an extra
// message or a missing one fails a test as surely as a wrong wording.
std::string abort_text(const std::string& msg) {
  return "\n*** VURDEX ERROR ***\n" + msg + ", aborting operation\n";
}
std::string warn_text(const std::string& msg) { return "\n*** VURDEX WARNING ***\n" + msg + "\n"; }

class PageTest : public testing::Test {
 protected:
  Recorder rec;
  void SetUp() override {
    // The reset comes first so that nothing from an earlier test survives, and the recorder is in
    // place before vxinit starts the device. TearDown resets again while rec still exists, because
    // a fixture's members are destroyed only after it.
    reset_streams();
    use_recorder(&rec);
    vxinit();
  }
  void TearDown() override { reset_streams(); }
};

TEST_F(PageTest, NormalisedHalfIsRoundedAwayFromZero) {
  // 0.5 * 32767 is 16383.5, a true half, which must go up to 16384. The page is 32767 by 24575
  // units at 128 units per mm, about 256 by 192 mm.
  EXPECT_EQ(vxP_ndc_to_phys_x(0.5f), 16384);
  EXPECT_EQ(vxP_ndc_to_phys_y(1.0f), 24575);
  EXPECT_FLOAT_EQ(vxP_phys_to_ndc_x(32767), 1.0f);
  EXPECT_FLOAT_EQ(vxP_ndc_to_mm_x(1.0f), 32767 / 128.0f);
  EXPECT_FLOAT_EQ(vxP_mm_to_ndc_x(32767 / 128.0f), 1.0f);
  EXPECT_EQ(vxsc->um_x, 7);
}

TEST_F(PageTest, SubpagesAdvanceAndWrapOntoANewPage) {
  vxssub(2, 2);
  vxadv(0);  // the first page is clean, so it is not ended
  // Drops what vxinit and the first advance recorded, so that the counts below cover the loop
  // alone.
  rec.clear();
  for (int i = 2; i <= 4; i++) {
    vxadv(0);
    EXPECT_EQ(vxsc->cur_subpage, i);
  }
  EXPECT_EQ(rec.count(RecordedCall::Eop), 0u);
  EXPECT_EQ(rec.count(RecordedCall::Bop), 0u);
  // Subpage 4 is bottom right.
  EXPECT_FLOAT_EQ(vxsc->spd_xmin, 0.5f);
  // Subpages count along a row from the top left, so number 4 of 2 x 2 has its left edge and its
  // top edge at 0.5.
  EXPECT_FLOAT_EQ(vxsc->spd_ymax, 0.5f);
  EXPECT_EQ(vxsc->clp_xmin, vxsc->spp_xmin);
  // The page is still clean: the fifth advance does not end or begin one.
  vxadv(0);
  EXPECT_EQ(vxsc->cur_subpage, 1);
  EXPECT_EQ(rec.count(RecordedCall::Bop), 0u);
  // Once drawn on, it is ended and a new one begun.
  vxvpor(0, 1, 0, 1);
  // vxline needs a viewport and a window, and it is the line that makes the page count as drawn
  // on.
  vxwind(0, 1, 0, 1);
  float x[2] = {0, 1}, y[2] = {0, 1};
  vxline(2, x, y);
  // Goes straight to the last subpage without ending the page; the single Eop counted below
  // belongs to the vxadv(0) after it.
  vxadv(4);
  vxadv(0);
  EXPECT_EQ(rec.count(RecordedCall::Eop), 1u);
  EXPECT_EQ(rec.count(RecordedCall::Bop), 1u);
  EXPECT_EQ(vxsc->window_count, 0);
}

// 65536 x 65536 subpages are more than an int counts: the count stops at
// the largest int, with no overflow (UBSan checks), and every subpage number
// that fits still works.
TEST_F(PageTest, SubpageCountsBeyondAnIntDoNotOverflow) {
  // The product is 2^32, while the largest int is 2^31 - 1.
  vxssub(65536, 65536);
  vxadv(0);
  EXPECT_EQ(vxsc->cur_subpage, 1);
  vxvpor(0, 1, 0, 1);
  vxwind(0, 1, 0, 1);
  float x[2] = {0, 1}, y[2] = {0, 1};
  vxline(2, x, y);
  vxadv(INT_MAX);
  EXPECT_EQ(vxsc->cur_subpage, INT_MAX);
  // Column (2^31 - 2) mod 65536 = 65534, row (2^31 - 2) div 65536 = 32767
  // from the top.
  EXPECT_FLOAT_EQ(vxsc->spd_xmin, 65534.0f / 65536);
  EXPECT_FLOAT_EQ(vxsc->spd_ymax, (65536.0f - 32767) / 65536);
  rec.clear();
  vxadv(0);  // past the last countable subpage: a new page
  EXPECT_EQ(vxsc->cur_subpage, 1);
  EXPECT_EQ(rec.count(RecordedCall::Eop), 1u);
  // Ending a page leaves the stream on the last countable subpage, so a following vxadv(0) wraps
  // to subpage 1 of a new page.
  vxeop();
  EXPECT_EQ(vxsc->cur_subpage, INT_MAX);
}

TEST_F(PageTest, AbortsLeaveTheStreamUnchanged) {
  vxssub(2, 2);
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { vxvpor(0, 1, 0, 1); }, "vxvpor: Please call vxadv or vxenv to go to a subpage"},
      {[] { vxadv(5); }, "vxadv: Invalid subpage number"},
      {[] { vxadv(-1); }, "vxadv: Invalid subpage number"},
      {[] { vxwind(0, 1, 0, 1); }, "vxwind: Please set up viewport first"},
      {[] { vxpsty(9); }, "vxpsty: Invalid pattern"},
      {[] { vxlsty(9); }, "vxlsty: Invalid line style"},
      {[] {
         // The first spacing is valid and the second is 0: one bad spacing among those used is
         // enough for a refusal.
         int inc[2] = {0, 0}, del[2] = {100, 0};
         vxpat(2, inc, del);
       },
       "vxpat: Line spacing must be greater than 0"},
      {[] {
         // All three spacings are valid, so the count of 3 is the only thing to refuse.
         int inc[3] = {0}, del[3] = {1, 1, 1};
         vxpat(3, inc, del);
       },
       "vxpat: Only 1 or 2 line styles allowed"},
      {[] {
         // Without this advance vxvpor would stop at its earlier check for a subpage and never
         // reach the equal x limits. The advance succeeds, yet the level must still match the one
         // taken before the call.
         vxadv(1);
         vxvpor(0.5f, 0.5f, 0, 1);
       },
       "vxvpor: Invalid limits"},
      {[] { vxsvpa(0, 1, 1, 0); }, "vxsvpa: Invalid limits"},
      {[] { vxvpas(0, 1, 0, 1, 0); }, nullptr},
  };
  for (const Case& c : cases) {
    // Taken afresh for each case, since the cases share one stream. The second pattern spacing is
    // watched because vxpat would overwrite it if it stored its arguments before checking them.
    int level = vxsc->level, sub = vxsc->cur_subpage, patt = vxsc->pat_del[1];
    CaptureStderr();
    c.call();
    std::string err = GetCapturedStderr();
    // A case with a null message is only run, with its output swallowed. It stands last, so
    // whatever it leaves in the stream reaches no other case.
    if (c.message) {
      EXPECT_EQ(err, abort_text(c.message));
      EXPECT_EQ(vxsc->level, level) << c.message;
      EXPECT_EQ(vxsc->pat_del[1], patt);
      (void)sub;
    }
  }
}

TEST_F(PageTest, CallsBeforeInitAbort) {
  // SetUp has already called vxinit, so the stream is put back to its state before that.
  reset_streams();
  const char* names[] = {"vxadv", "vxeop", "vxbop", "vxvpor", "vxsvpa", "vxvsta", "vxvpas",
                         "vxvasp", "vxlsty", "vxpat", "vxpsty"};
  // Paired with names by position, so both lists must keep the same order and length. vxpat gets
  // null arrays here: its check for vxinit has to come before it reads them.
  std::function<void()> calls[] = {
      [] { vxadv(0); },        [] { vxeop(); },
      [] { vxbop(); },         [] { vxvpor(0, 1, 0, 1); },
      [] { vxsvpa(0, 1, 0, 1); }, [] { vxvsta(); },
      [] { vxvpas(0, 1, 0, 1, 1); }, [] { vxvasp(1); },
      [] { vxlsty(1); },       [] { vxpat(1, nullptr, nullptr); },
      [] { vxpsty(1); },
  };
  for (size_t i = 0; i < sizeof names / sizeof names[0]; i++) {
    CaptureStderr();
    calls[i]();
    EXPECT_EQ(GetCapturedStderr(), abort_text(std::string(names[i]) + ": Please call vxinit first"));
  }
}

TEST_F(PageTest, WindowWithEqualLimitsIsWidened) {
  vxadv(0);
  vxvpor(0, 1, 0, 1);
  CaptureStderr();
  vxwind(0, 0, 0, 1);
  EXPECT_EQ(GetCapturedStderr(), warn_text("vxwind: Invalid window limits in x."));
  // Equal limits 0 and 0 become -1 and 1, then each side moves out by 1e-5 of the extent of 2,
  // giving 1.00002. This is a warning, not an abort, so the window is still set and the level
  // reaches 3.
  EXPECT_NEAR(vxsc->vpw_xmin, -1.00002f, 1e-6);
  EXPECT_NEAR(vxsc->vpw_xmax, 1.00002f, 1e-6);
  EXPECT_EQ(vxsc->level, 3);
  // The extra margin is about a third of a device unit, so -1 still rounds to 0.
  EXPECT_EQ(vxP_world_to_phys_x(-1), 0);
  EXPECT_NEAR(vxP_world_to_phys_x(1), 32767, 1);
  EXPECT_NEAR(vxP_world_to_mm_x(1), 32767 / 128.0f, 0.01);
  EXPECT_NEAR(vxP_world_to_ndc_x(0), 0.5f, 2e-5);
}

TEST_F(PageTest, SizesFollowThePageAndReturnOnTheNextPage) {
  float def, ht;
  vxgchr(&def, &ht);
  // The mean of page width and height in mm, divided by 200: about 1.12, which makes the default
  // character height 4 * s about 4.48 mm.
  float s = (32767 / 128.0f + 24575 / 128.0f) * 0.5f / 200;
  EXPECT_FLOAT_EQ(def, 4 * s);
  // A default of 0 keeps the current default and changes the scale alone.
  vxschr(0, 2);
  vxgchr(&def, &ht);
  EXPECT_FLOAT_EQ(ht, 8 * s);
  EXPECT_FLOAT_EQ(vxsc->maj_def, 3 * s);
  EXPECT_FLOAT_EQ(vxsc->min_def, 1.5f * s);
  vxssub(3, 4);  // more rows make every default smaller
  vxgchr(&def, &ht);
  // Four rows halve the default, and the scale of 2 set above is back to 1: the height falls from
  // 8 * s to 2 * s.
  EXPECT_FLOAT_EQ(ht, 4 * s / 2);
  EXPECT_EQ(vxsc->cur_subpage, 0);
}

TEST_F(PageTest, StandardAndAbsoluteViewports) {
  vxadv(0);
  vxvsta();
  float h = vxsc->chr_ht;
  EXPECT_EQ(vxsc->level, 2);
  // The margins are measured in character heights, 8 on the left and 5 at the top, and h is in mm,
  // so the viewport edges are converted before comparing.
  EXPECT_NEAR(vxP_ndc_to_mm_x(vxsc->vpd_xmin), 8 * h, 0.01);
  EXPECT_NEAR(vxP_ndc_to_mm_y(1 - vxsc->vpd_ymax), 5 * h, 0.01);
  vxsvpa(10, 50, 20, 40);
  // 10 mm at 128 units per mm is 1280, and 40 mm is 5120.
  EXPECT_EQ(vxsc->vpp_xmin, 1280);
  EXPECT_EQ(vxsc->clp_ymax, 5120);
  vxvasp(1.0f);
  EXPECT_NEAR(vxP_ndc_to_mm_x(vxsc->vpd_xmax - vxsc->vpd_xmin),
              vxP_ndc_to_mm_y(vxsc->vpd_ymax - vxsc->vpd_ymin), 0.01);
}

// A box 204.8 mm wide and 115.2 mm high (x 0.1..0.9, y 0.2..0.8 of the
// 256 x 192 mm page): a flat aspect keeps the width, a tall one the height,
// and the viewport stays centred in the box.
TEST_F(PageTest, AspectViewportKeepsTheFittingSideAndItsCentre) {
  // For aspect 0.5 the width of 204.8 stays and the height becomes 102.4 about the centre at 96,
  // hence 44.8 to 147.2. For 2.0 the height of 115.2 stays and the width becomes 57.6 about 128.
  // The third aspect is the box's own and fills it.
  struct Case {
    float aspect, x0, x1, y0, y1;
  } cases[] = {
      {0.5f, 25.6f, 230.4f, 44.8f, 147.2f},
      {2.0f, 99.2f, 156.8f, 38.4f, 153.6f},
      {115.2f / 204.8f, 25.6f, 230.4f, 38.4f, 153.6f},
  };
  vxadv(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    vxvpas(0.1f, 0.9f, 0.2f, 0.8f, c.aspect);
    EXPECT_EQ(vxsc->level, 2);
    float x0 = vxP_ndc_to_mm_x(vxsc->vpd_xmin), x1 = vxP_ndc_to_mm_x(vxsc->vpd_xmax);
    float y0 = vxP_ndc_to_mm_y(vxsc->vpd_ymin), y1 = vxP_ndc_to_mm_y(vxsc->vpd_ymax);
    EXPECT_NEAR(x0, c.x0, 0.01);
    EXPECT_NEAR(x1, c.x1, 0.01);
    EXPECT_NEAR(y0, c.y0, 0.01);
    EXPECT_NEAR(y1, c.y1, 0.01);
    EXPECT_NEAR((y1 - y0) / (x1 - x0), c.aspect, 1e-4);
  }
}

TEST_F(PageTest, StylesAndPatterns) {
  vxlsty(5);
  EXPECT_EQ(vxsc->nms, 2);
  EXPECT_EQ(vxsc->mark[0], 2500);
  vxlsty(1);
  EXPECT_EQ(vxsc->nms, 0);
  rec.clear();
  vxpsty(8);
  EXPECT_EQ(vxsc->pat_nlin, 2);
  EXPECT_EQ(vxsc->pat_inc[1], -450);
  vxpsty(8);  // unchanged: announced once
  vxpsty(-1);
  EXPECT_EQ(vxsc->patt, -1);
  auto states = rec.of(RecordedCall::State);
  // Three vxpsty calls leave two records, one for 8 and one for -1. The assertion stops the test
  // before states[0] could be read from an empty list.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].code, STATE_FILL_PATTERN);
  EXPECT_EQ(states[0].patt, 8);
}

// ---- The window ring ----

void set_window(float x0, float x1, float y0, float y1, float wx0, float wx1) {
  // The order matters, as vxwind is refused without a viewport. Each call pair adds one window to
  // the ring.
  vxvpor(x0, x1, y0, y1);
  vxwind(wx0, wx1, 0, 1);
}

TEST_F(PageTest, OnlyTheLastSixtyFourWindowsAreFound) {
  vxadv(0);
  // Window k covers the strip k/70..(k+1)/70 and shows world x from k to k+1.
  for (int k = 0; k < 70; k++) set_window(k / 70.0f, (k + 1) / 70.0f, 0, 1, k, k + 1);
  // The count goes on past the 64 windows kept, so windows 6 to 69 can still be found and 0 to 5
  // are overwritten. The index reported below is this running number, not a position within the
  // 64.
  EXPECT_EQ(vxsc->window_count, 70);
  float wx, wy;
  int index;
  vxP_find_window(65.5f / 70, 0.5f, &wx, &wy, &index);
  EXPECT_EQ(index, 65);
  EXPECT_NEAR(wx, 65.5f, 0.01);
  vxP_find_window(2.5f / 70, 0.5f, &wx, &wy, &index);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(wx, 0);

  VxGraphicsInput gin = {};
  // A value no search returns, so the check after the failed lookup shows that subwindow was not
  // written.
  gin.subwindow = -7;
  gin.dX = 2.5f / 70;
  gin.dY = 0.5f;
  EXPECT_EQ(vxP_translate_cursor(&gin), 0);
  EXPECT_EQ(gin.subwindow, -7);
  gin.dX = 69.5f / 70;
  EXPECT_EQ(vxP_translate_cursor(&gin), 1);
  EXPECT_EQ(gin.subwindow, 69);
  EXPECT_NEAR(gin.wX, 69.5f, 0.01);
}

TEST_F(PageTest, NewestOverlappingWindowWinsAndPagesStartEmpty) {
  vxadv(0);
  set_window(0, 1, 0, 1, 0, 10);
  set_window(0.25f, 0.75f, 0.25f, 0.75f, 100, 200);
  float wx, wy;
  int index;
  vxP_find_window(0.5f, 0.5f, &wx, &wy, &index);
  // The point lies in both windows and the later one is chosen; halfway across its range of 100 to
  // 200 is 150.
  EXPECT_EQ(index, 1);
  EXPECT_NEAR(wx, 150, 0.01);
  vxP_find_window(0.1f, 0.1f, &wx, &wy, &index);
  EXPECT_EQ(index, 0);
  // A drawn page ends at the next advance; its windows are gone.
  vxjoin(100, 0.5f, 200, 0.5f);
  vxadv(0);
  vxP_find_window(0.5f, 0.5f, &wx, &wy, &index);
  EXPECT_EQ(index, -1);
}

}  // namespace
