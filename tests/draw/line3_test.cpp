// Lines, polygon sides, fills and point markers in 3-D: clipped to the box
// at its faces, projected, the orientation test of vxpoly3, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/coords.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/fill.h"
#include "draw/line.h"
#include "draw/plot3d.h"
#include "support/recorder.h"

namespace {

using Point = std::pair<int, int>;

// Gives each test a recording device and a 3-D box of 0..1 on all three axes. Expected points come
// from phys, drawn ones from lines, refusals from aborted.
class Line3Test : public testing::Test {
 protected:
  Recorder rec;
  int abort_code = 0;
  // Starts empty, and aborted looks at it only once abort_code is non-zero.
  char abort_text[VX_ABORT_MESSAGE_SIZE] = "";

  void SetUp() override {
    reset_streams();
    rec.config.solid_fill = 1;
    set_device(&rec, 10000, 10000, 40);
    start_world(&rec, 0, 1, 0, 1, -1, 1, -1, 2);
    vxP_set_abort_buffers(&abort_code, abort_text);
    vxw3d(1.4f, 1.4f, 1.0f, 0, 1, 0, 1, 0, 1, 35, 25);
    // Comes last so that calls recorded during setup don't count: tests compare exact numbers of
    // lines and fills.
    rec.clear();
  }
  // The stream was handed rec and the abort buffers, which are members of this fixture, so it is
  // reset before they are destroyed.
  void TearDown() override { reset_streams(); }
  // Uses the library's own projection for the expected positions, so the tests check clipping and
  // selection of sides, not the projection formula itself.
  Point phys(float x, float y, float z) const {
    int u, v;
    vxP_3d_to_phys(x, y, z, &u, &v);
    return {u, v};
  }
  std::vector<std::pair<Point, Point>> lines() const {
    std::vector<std::pair<Point, Point>> out;
    for (const RecordedCall& c : rec.of(RecordedCall::Line))
      out.push_back({{c.x[0], c.y[0]}, {c.x[1], c.y[1]}});
    return out;
  }
  // The added comma makes the whole message match, not just its beginning. Clearing the code means
  // the next check needs a new abort; the old text stays but is then not compared.
  bool aborted(const std::string& message) {
    bool same = abort_code && std::string(abort_text).rfind(message + ",", 0) == 0;
    abort_code = 0;
    return same;
  }
};

// Allows one device unit per axis, since a computed cut point may round to a neighbouring integer.
testing::AssertionResult Near(Point a, Point b) {
  if (std::abs(a.first - b.first) <= 1 && std::abs(a.second - b.second) <= 1)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << a.first << "," << a.second << " is not near " << b.first
                                     << "," << b.second;
}

TEST_F(Line3Test, LinesAreCutAtTheFacesOfTheBox) {
  // Out through x = 0, through y = 1 and through z = 1; one wholly outside.
  std::vector<float> x = {-1, 0.5f, 0.5f, 0.5f, 2}, y = {0.5f, 0.5f, 2, 0.5f, 2},
                     z = {0.5f, 0.5f, 0.5f, 0.5f, 3};
  // Three points make two segments: the first enters at x = 0 and ends at (0.5, 0.5, 0.5), the
  // second leaves from there through y = 1.
  vxline3(3, x.data(), y.data(), z.data());
  auto l = lines();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_TRUE(Near(l[0].first, phys(vxsc->dom_xmin, 0.5f, 0.5f)));
  EXPECT_TRUE(Near(l[0].second, phys(0.5f, 0.5f, 0.5f)));
  EXPECT_TRUE(Near(l[1].second, phys(0.5f, vxsc->dom_ymax, 0.5f)));
  rec.clear();
  // A slanted segment through z = 1: its other coordinates interpolated.
  std::vector<float> sx = {0.2f, 0.6f}, sy = {0.2f, 0.6f}, sz = {0.6f, 1.4f};
  vxline3(2, sx.data(), sy.data(), sz.data());
  l = lines();
  ASSERT_EQ(l.size(), 1u);
  // The fraction of the segment below the top face. With z_max at 1 it is 0.4 / 0.8 = 0.5, which
  // puts the cut at x = y = 0.4.
  float t = (vxsc->z_max - 0.6f) / 0.8f;
  EXPECT_TRUE(Near(l[0].second, phys(0.2f + 0.4f * t, 0.2f + 0.4f * t, vxsc->z_max)));
  rec.clear();
  // Beyond the box, and points that are not numbers: nothing.
  std::vector<float> fx = {1.5f, 2, NAN}, fy = {0.5f, 0.5f, 0.5f}, fz = {0.5f, 0.5f, 0.5f};
  vxline3(3, fx.data(), fy.data(), fz.data());
  EXPECT_TRUE(lines().empty());
  // A single point has no segment to draw, and it is not refused either.
  vxline3(1, fx.data(), fy.data(), fz.data());
  EXPECT_TRUE(lines().empty());
}

TEST_F(Line3Test, PolygonIsDrawnForOneOrientationOnly) {
  // A triangle in the plane z = 0.5, closed by repeating its first point.
  std::vector<float> x = {0.2f, 0.8f, 0.5f, 0.2f}, y = {0.2f, 0.2f, 0.8f, 0.2f},
                     z = {0.5f, 0.5f, 0.5f, 0.5f};
  // One flag per side, so one fewer than the points passed.
  std::vector<int> all = {1, 1, 1};
  int drawn[2];
  for (int ifcc = 0; ifcc < 2; ifcc++) {
    rec.clear();
    vxpoly3(4, x.data(), y.data(), z.data(), all.data(), ifcc);
    drawn[ifcc] = int(lines().size());
  }
  // Together these two say that one flag value draws all three sides and the other none, before
  // the next check fixes which is which.
  EXPECT_EQ(std::min(drawn[0], drawn[1]), 0);
  EXPECT_EQ(std::max(drawn[0], drawn[1]), 3);
  // Seen from above this triangle turns counter-clockwise.
  EXPECT_EQ(drawn[1], 3);
  // Reversed, the other flag draws it; draw selects the sides.
  std::reverse(x.begin(), x.end());
  // z is the same at every point and needs no reversal.
  std::reverse(y.begin(), y.end());
  std::vector<int> some = {1, 0, 1};
  rec.clear();
  vxpoly3(4, x.data(), y.data(), z.data(), some.data(), 0);
  // The zero in the middle leaves out the side from point 1 to point 2, so the remaining lines
  // start at point 0 and end at point 3.
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_TRUE(Near(lines()[0].first, phys(x[0], y[0], 0.5f)));
  EXPECT_TRUE(Near(lines()[1].second, phys(x[3], y[3], 0.5f)));
  // Collinear first points (one above the other): drawn either way.
  std::vector<float> cx = {0.3f, 0.3f, 0.3f, 0.6f}, cy = {0.3f, 0.3f, 0.3f, 0.9f},
                     cz = {0.1f, 0.5f, 0.9f, 0.5f};
  for (int ifcc = 0; ifcc < 2; ifcc++) {
    rec.clear();
    vxpoly3(4, cx.data(), cy.data(), cz.data(), all.data(), ifcc);
    // The fourth point differs from the first, yet there are three lines and not four: no closing
    // side is added.
    EXPECT_EQ(lines().size(), 3u) << ifcc;
  }
  rec.clear();
  vxpoly3(2, x.data(), y.data(), z.data(), all.data(), 0);
  EXPECT_TRUE(aborted("vxpoly3: Must specify at least 3 points"));
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Line3Test, FillIsCutAtTheFloorBeforeProjection) {
  // An upright square in the plane y = 0.5 reaching below z = 0.
  std::vector<float> x = {0.2f, 0.8f, 0.8f, 0.2f}, y(4, 0.5f), z = {-0.5f, -0.5f, 0.5f, 0.5f};
  // The upright sides cross the floor at x = 0.2 and x = 0.8, so the part left is again a
  // four-cornered shape, with its lower corners on z_min.
  vxfill3(4, x.data(), y.data(), z.data());
  auto fills = rec.of(RecordedCall::Escape);
  ASSERT_EQ(fills.size(), 1u);
  const RecordedCall& f = fills[0];
  ASSERT_EQ(f.code, ESC_FILL);
  // A set ignores the starting corner, the direction and a repeated closing point, none of which
  // matter here.
  std::set<Point> got;
  for (size_t k = 0; k < f.x.size(); k++) got.insert({f.x[k], f.y[k]});
  std::vector<Point> want = {phys(0.2f, 0.5f, vxsc->z_min), phys(0.8f, 0.5f, vxsc->z_min),
                             phys(0.8f, 0.5f, 0.5f), phys(0.2f, 0.5f, 0.5f)};
  EXPECT_EQ(got.size(), want.size());
  for (Point p : want) {
    bool found = false;
    for (Point q : got) found = found || Near(p, q);
    EXPECT_TRUE(found) << p.first << "," << p.second;
  }
  // Wholly outside the box: nothing.
  rec.clear();
  std::vector<float> far = {2, 3, 3};
  // Only x puts this triangle outside; its y and z are the first three values used above.
  vxfill3(3, far.data(), y.data(), z.data());
  EXPECT_TRUE(rec.of(RecordedCall::Escape).empty());
  vxfill3(2, x.data(), y.data(), z.data());
  EXPECT_TRUE(aborted("vxfill3: Not enough points in object"));
}

TEST_F(Line3Test, PointsOnlyInsideTheBoxFacesIncluded) {
  std::vector<float> x = {0.5f, 0, 1.5f, 0.5f}, y = {0.5f, 1, 0.5f, 0.5f},
                     z = {0.5f, 0, 0.5f, -0.1f};
  vxpoin3(4, x.data(), y.data(), z.data(), -1);
  auto l = lines();
  // The second point sits on three faces at once and counts as inside. The third is beyond x = 1
  // and the fourth below z = 0.
  ASSERT_EQ(l.size(), 2u);
  // Compared exactly, without Near, because a marker is projected from its given position and no
  // cut point is computed.
  EXPECT_EQ(l[0].first, phys(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(l[0].second, l[0].first) << "a dot";
  EXPECT_EQ(l[1].first, phys(0, 1, 0));
  rec.clear();
  vxpoin3(4, x.data(), y.data(), z.data(), 2);
  EXPECT_GT(lines().size(), 2u) << "a glyph at each of the two points";
  vxpoin3(1, x.data(), y.data(), z.data(), 128);
  EXPECT_TRUE(aborted("vxpoin3: Invalid code"));
  // One below -1, the code accepted above for dots.
  vxpoin3(1, x.data(), y.data(), z.data(), -2);
  EXPECT_TRUE(aborted("vxpoin3: Invalid code"));
}

TEST_F(Line3Test, EveryCallNeedsTheWindow) {
  reset_streams();
  use_recorder(&rec);
  // Initialises a stream but sets up no window, so the calls below get as far as the window check.
  vxinit();
  vxP_set_abort_buffers(&abort_code, abort_text);
  // One array serves as x, y and z, giving three points on the box's diagonal. That is enough
  // points for each call, so the missing window is the reason for refusal.
  float v[3] = {0, 0.5f, 1};
  int draw[2] = {1, 1};
  vxline3(3, v, v, v);
  EXPECT_TRUE(aborted("vxline3: Please set up window first"));
  vxpoly3(3, v, v, v, draw, 0);
  EXPECT_TRUE(aborted("vxpoly3: Please set up window first"));
  vxfill3(3, v, v, v);
  EXPECT_TRUE(aborted("vxfill3: Please set up window first"));
  vxpoin3(3, v, v, v, 1);
  EXPECT_TRUE(aborted("vxpoin3: Please set up window first"));
}

}  // namespace
