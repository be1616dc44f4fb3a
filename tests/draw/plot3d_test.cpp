// The 3-D box and the hidden-line plots: the projection coefficients and
// their refusals, the front-to-back order of the grid lines in every
// quadrant, hidden lines against a brute-force outline of the recorded
// strokes, lines below the first, grids cut at the box, heights that are
// not numbers, colours, growing outlines and running out of memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/coords.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/plot3d.h"
#include "support/child.h"
#include "support/grid.h"
#include "support/recorder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

struct Segment {
  double x1, y1, x2, y2;  // x1 <= x2
};

// Every non-degenerate stroke the driver got, one segment per line call.
std::vector<Segment> segments_of(const Recorder& rec) {
  std::vector<Segment> out;
  for (const RecordedCall& c : rec.calls) {
    if (c.op != RecordedCall::Line && c.op != RecordedCall::Polyline) continue;
    for (size_t k = 1; k < c.x.size(); k++) {
      Segment s{double(c.x[k - 1]), double(c.y[k - 1]), double(c.x[k]), double(c.y[k])};
      if (s.x1 == s.x2 && s.y1 == s.y2) continue;
      if (s.x2 < s.x1) std::swap(s.x1, s.x2), std::swap(s.y1, s.y2);
      out.push_back(s);
    }
  }
  return out;
}

double slope(const Segment& s) { return s.x2 > s.x1 ? (s.y2 - s.y1) / (s.x2 - s.x1) : 0; }
double y_at(const Segment& s, double x) { return s.y1 + slope(s) * (x - s.x1); }

// The upper (sign 1) or lower (sign -1) envelope of the segments at x, and
// the steepest slope among those that make it; false where none covers x.
bool envelope(const std::vector<Segment>& segs, size_t count, double x, int sign, double* y,
              double* steep) {
  bool any = false;
  for (size_t k = 0; k < count; k++) {
    const Segment& s = segs[k];
    if (!(s.x1 < x && x < s.x2)) continue;
    double v = y_at(s, x);
    if (!any || sign * v > sign * *y) *y = v;
    *steep = std::max(any ? *steep : 0.0, std::fabs(slope(s)));
    any = true;
  }
  return any;
}

class Plot3dTest : public testing::Test {
 protected:
  Recorder rec;
  int abort_code = 0;
  char abort_text[VX_ABORT_MESSAGE_SIZE] = "";

  void SetUp() override { reset_streams(); }
  void TearDown() override {
    vxP_3d_fail_allocation(0);
    reset_streams();
  }
  // A 10000-unit square device showing world -1..1 by -1..2, and a unit
  // box 1.4 wide and 1 high seen at (alt, az).
  void start(float alt, float az) {
    set_device(&rec, 10000, 10000, 40);
    start_world(&rec, 0, 1, 0, 1, -1, 1, -1, 2);
    vxP_set_abort_buffers(&abort_code, abort_text);
    vxw3d(1.4f, 1.4f, 1.0f, 0, 1, 0, 1, 0, 1, alt, az);
    rec.clear();
  }
  std::pair<int, int> phys(float x, float y, float z) const {
    int u, v;
    vxP_3d_to_phys(x, y, z, &u, &v);
    return {u, v};
  }
  std::string aborted() {
    std::string s = abort_code ? abort_text : "";
    const std::string tail = ", aborting operation\n";
    if (s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0)
      s.resize(s.size() - tail.size());
    abort_code = 0;
    abort_text[0] = '\0';
    return s;
  }
};

// ---- The box and its projection ----

TEST_F(Plot3dTest, BoxCoefficientsFollowTheAngles) {
  struct Case {
    float alt, az;
  };
  for (Case c : {Case{0, 30}, Case{90, 30}, Case{30, 0}, Case{35, 250}}) {
    start(c.alt, c.az);
    SCOPED_TRACE("alt " + std::to_string(c.alt) + " az " + std::to_string(c.az));
    const double d = 1e-5;  // each range widened by this much of its extent
    EXPECT_FLOAT_EQ(vxsc->dom_xmin, float(-d));
    EXPECT_FLOAT_EQ(vxsc->dom_xmax, float(1 + d));
    EXPECT_FLOAT_EQ(vxsc->z_max, float(1 + d));
    EXPECT_FLOAT_EQ(vxsc->base_cx, 0.5f);
    double xs = 1.4 / (1 + 2 * d), zs = 1.0 / (1 + 2 * d);
    double a = c.az * M_PI / 180, e = c.alt * M_PI / 180;
    EXPECT_NEAR(vxsc->cxx, xs * std::cos(a), 1e-6);
    EXPECT_NEAR(vxsc->cxy, -xs * std::sin(a), 1e-6);
    EXPECT_NEAR(vxsc->cyx, xs * std::sin(a) * std::sin(e), 1e-6);
    EXPECT_NEAR(vxsc->cyy, xs * std::cos(a) * std::sin(e), 1e-6);
    EXPECT_NEAR(vxsc->cyz, zs * std::cos(e), 1e-6);
    EXPECT_FLOAT_EQ(vxsc->z_scale, float(zs));
  }
  start(0, 30);
  EXPECT_EQ(vxsc->cyx, 0.0f) << "from the side every point sits at its height alone";
  EXPECT_EQ(vxsc->cyy, 0.0f);
  start(30, 0);
  EXPECT_EQ(vxsc->cxy, 0.0f);
  EXPECT_FLOAT_EQ(vxsc->cxx, float(1.4 / (1 + 2e-5)));
  // A point projects through the coefficients about the centre of the base.
  start(35, 250);
  float wx = vxP_3d_to_world_x(0.25f, 0.75f), wy = vxP_3d_to_world_y(0.25f, 0.75f, 0.5f);
  EXPECT_FLOAT_EQ(wx, (0.25f - 0.5f) * vxsc->cxx + (0.75f - 0.5f) * vxsc->cxy);
  EXPECT_FLOAT_EQ(wy, (0.25f - 0.5f) * vxsc->cyx + (0.75f - 0.5f) * vxsc->cyy +
                          (0.5f - vxsc->z_min) * vxsc->cyz);
}

TEST_F(Plot3dTest, BoxRefusalsLeaveTheViewAsItWas) {
  start(30, 40);
  float cxx = vxsc->cxx, cyz = vxsc->cyz;
  struct Case {
    std::vector<float> args;
    const char* message;
  };
  const Case cases[] = {
      {{0, 1, 1, 0, 1, 0, 1, 0, 1, 30, 0}, "vxw3d: Invalid world coordinate boxsize"},
      {{1, -1, 1, 0, 1, 0, 1, 0, 1, 30, 0}, "vxw3d: Invalid world coordinate boxsize"},
      {{1, 1, 0, 0, 1, 0, 1, 0, 1, 30, 0}, "vxw3d: Invalid world coordinate boxsize"},
      {{1, 1, 1, 2, 2, 0, 1, 0, 1, 30, 0}, "vxw3d: Invalid axis range"},
      {{1, 1, 1, 0, 1, 3, 3, 0, 1, 30, 0}, "vxw3d: Invalid axis range"},
      {{1, 1, 1, 0, 1, 0, 1, 5, 5, 30, 0}, "vxw3d: Invalid axis range"},
      {{1, 1, 1, 0, 1, 0, 1, 0, 1, -1, 0}, "vxw3d: Altitude must be between 0 and 90 degrees"},
      {{1, 1, 1, 0, 1, 0, 1, 0, 1, 90.5f, 0}, "vxw3d: Altitude must be between 0 and 90 degrees"},
      {{1, 1, 1, 0, 1, 0, 1, 0, 1, NAN, 0}, "vxw3d: Altitude must be between 0 and 90 degrees"},
  };
  for (const Case& c : cases) {
    const auto& a = c.args;
    vxw3d(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
    EXPECT_EQ(aborted(), c.message);
    EXPECT_EQ(vxsc->cxx, cxx);
    EXPECT_EQ(vxsc->cyz, cyz);
  }
  EXPECT_TRUE(rec.calls.empty());
  // Without a 2-D window.
  reset_streams();
  use_recorder(&rec);
  vxinit();
  vxP_set_abort_buffers(&abort_code, abort_text);
  vxw3d(1, 1, 1, 0, 1, 0, 1, 0, 1, 30, 0);
  EXPECT_EQ(aborted(), "vxw3d: Please set up 2-d window first");
}

// ---- Front to back ----

// Grid indices (1-based) of the recorded strokes, joined into the lines
// they were drawn as; points that are not grid points are left out.
std::vector<std::vector<std::pair<int, int>>> walked_lines(const Recorder& rec,
                                                           const std::map<std::pair<int, int>, std::pair<int, int>>& grid_of) {
  std::vector<std::vector<std::pair<int, int>>> lines;
  std::pair<int, int> pen{INT32_MIN, INT32_MIN};
  for (const RecordedCall& c : rec.of(RecordedCall::Line)) {
    std::pair<int, int> a{c.x[0], c.y[0]}, b{c.x[1], c.y[1]};
    if (a != pen || lines.empty()) lines.emplace_back();
    for (auto p : {a, b}) {
      auto it = grid_of.find(p);
      if (it == grid_of.end()) continue;
      if (lines.back().empty() || lines.back().back() != it->second) lines.back().push_back(it->second);
    }
    pen = b;
  }
  return lines;
}

TEST_F(Plot3dTest, GridLinesRunFromTheFrontToTheBack) {
  // Seen from straight above a flat grid hides nothing, so every line is
  // drawn whole and the strokes show the order of the walk.
  const int nx = 5, ny = 4;
  Grid g(nx, ny, [](int, int) { return 0.5; });
  struct Quadrant {
    float az;
    int front_i, front_j;  // the grid corner nearest the viewer, 1-based
  };
  for (Quadrant q : {Quadrant{30, 1, 1}, Quadrant{120, 1, ny}, Quadrant{210, nx, ny},
                     Quadrant{300, nx, 1}}) {
    for (int opt : {1, 2, 3}) {
      SCOPED_TRACE("az " + std::to_string(q.az) + " opt " + std::to_string(opt));
      start(90, q.az);
      std::map<std::pair<int, int>, std::pair<int, int>> grid_of;
      for (int i = 1; i <= nx; i++)
        for (int j = 1; j <= ny; j++) grid_of[phys(g.x[i - 1], g.y[j - 1], 0.5f)] = {i, j};
      plot3d(g.x.data(), g.y.data(), g.z(), nx, ny, opt, 0);
      auto lines = walked_lines(rec, grid_of);
      ASSERT_FALSE(lines.empty());
      std::pair<int, int> front{q.front_i, q.front_j};
      std::pair<int, int> back{nx + 1 - q.front_i, ny + 1 - q.front_j};
      auto holds = [](const std::vector<std::pair<int, int>>& l, std::pair<int, int> p) {
        return std::find(l.begin(), l.end(), p) != l.end();
      };
      EXPECT_TRUE(holds(lines.front(), front)) << "the first line passes the front corner";
      EXPECT_TRUE(holds(lines.back(), back)) << "the last line passes the back corner";
      if (opt == 3) continue;
      // Lines of constant y (opt 1) or x (opt 2): the row or column most of
      // a line's points share goes from the front edge to the back edge.
      std::vector<int> order;
      for (const auto& l : lines) {
        std::map<int, int> votes;
        for (auto p : l) votes[opt == 1 ? p.second : p.first]++;
        int best = std::max_element(votes.begin(), votes.end(), [](auto a, auto b) {
                     return a.second < b.second;
                   })->first;
        if (order.empty() || order.back() != best) order.push_back(best);
      }
      int n = opt == 1 ? ny : nx;
      int first = opt == 1 ? q.front_j : q.front_i;
      std::vector<int> expected;
      for (int k = 0; k < n; k++) expected.push_back(first == 1 ? 1 + k : n - k);
      EXPECT_EQ(order, expected);
    }
  }
}

// ---- Hidden lines against a brute-force outline ----

// Every piece drawn lies on or above the upper outline of what was drawn
// before it (for a mesh: or on or below the lower one), within the rounding
// of the intersections; and the finished drawing reaches the top of every
// grid edge.
void check_hidden_lines(const std::vector<Segment>& drawn, const std::vector<Segment>& edges,
                        bool mesh, bool complete, const std::string& what) {
  int checked = 0;
  for (size_t k = 0; k < drawn.size(); k++) {
    const Segment& s = drawn[k];
    if (s.x2 - s.x1 < 4) continue;
    for (double f : {0.2, 0.5, 0.8}) {
      double x = std::floor(s.x1 + f * (s.x2 - s.x1)) + 0.5;
      double hi, lo, steep_hi = 0, steep_lo = 0;
      if (!envelope(drawn, k, x, 1, &hi, &steep_hi)) continue;
      envelope(drawn, k, x, -1, &lo, &steep_lo);
      double y = y_at(s, x);
      double tol_hi = 2 + 2 * (steep_hi + std::fabs(slope(s)));
      double tol_lo = 2 + 2 * (steep_lo + std::fabs(slope(s)));
      bool ok = y >= hi - tol_hi || (mesh && y <= lo + tol_lo);
      checked++;
      ASSERT_TRUE(ok) << what << ": piece " << k << " (" << s.x1 << "," << s.y1 << ")-(" << s.x2
                      << "," << s.y2 << ") at x " << x << " y " << y << " under the outline " << hi;
    }
  }
  EXPECT_GT(checked, 20) << what;
  if (!complete) return;
  for (const Segment& e : edges) {
    if (e.x2 - e.x1 < 4) continue;
    double x = std::floor(0.5 * (e.x1 + e.x2)) + 0.5;
    double top, steep = 0;
    ASSERT_TRUE(envelope(drawn, drawn.size(), x, 1, &top, &steep)) << what;
    EXPECT_GE(top, y_at(e, x) - 2 - 2 * (steep + std::fabs(slope(e))))
        << what << ": the top of an edge at x " << x << " is missing";
  }
}

TEST_F(Plot3dTest, DrawnPiecesLieAboveTheOutlineOfEarlierLines) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> height(0.0, 1.0);
  const float views[][2] = {{30, 20}, {60, 110}, {45, 200}, {25, 290}, {70, 45}, {15, 330}};
  for (int trial = 0; trial < 12; trial++) {
    int nx = 4 + trial % 5, ny = 3 + (trial * 7) % 6;
    Grid g(nx, ny, [&](int, int) { return height(rng); });
    for (const auto& view : views) {
      for (int opt : {1, 2, 3}) {
        for (bool mesh : {false, true}) {
          start(view[0], view[1]);
          if (mesh)
            vxmesh(g.x.data(), g.y.data(), g.z(), nx, ny, opt);
          else
            plot3d(g.x.data(), g.y.data(), g.z(), nx, ny, opt, 0);
          std::vector<Segment> edges;
          for (int i = 0; i < nx; i++) {
            for (int j = 0; j < ny; j++) {
              auto p = phys(g.x[i], g.y[j], g.rows[i][j]);
              for (auto [di, dj] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (i + di >= nx || j + dj >= ny) continue;
                auto q = phys(g.x[i + di], g.y[j + dj], g.rows[i + di][j + dj]);
                Segment e{double(p.first), double(p.second), double(q.first), double(q.second)};
                if (e.x2 < e.x1) std::swap(e.x1, e.x2), std::swap(e.y1, e.y2);
                edges.push_back(e);
              }
            }
          }
          std::string what = "trial " + std::to_string(trial) + " alt " +
                             std::to_string(view[0]) + " az " + std::to_string(view[1]) +
                             " opt " + std::to_string(opt) + (mesh ? " mesh" : "");
          ASSERT_NO_FATAL_FAILURE(
              check_hidden_lines(segments_of(rec), edges, mesh, opt == 3 && !mesh, what));
        }
      }
    }
  }
}

TEST_F(Plot3dTest, LineWhollyBelowTheFirstIsHiddenInPlot3dButNotInAMesh) {
  // Lines of constant y: the front row high, the row behind it low enough
  // to project wholly below it.
  Grid g(5, 2, [](int, int j) { return j == 0 ? 1.0 : 0.0; });
  auto back_row_drawn = [&]() {
    auto a = phys(g.x[1], g.y[1], 0), b = phys(g.x[2], g.y[1], 0);
    for (const RecordedCall& c : rec.of(RecordedCall::Line))
      if (std::pair{c.x[0], c.y[0]} == a && std::pair{c.x[1], c.y[1]} == b) return true;
    return false;
  };
  start(30, 20);
  plot3d(g.x.data(), g.y.data(), g.z(), 5, 2, 1, 0);
  EXPECT_FALSE(back_row_drawn());
  EXPECT_FALSE(segments_of(rec).empty()) << "the front line is drawn";
  start(30, 20);
  vxmesh(g.x.data(), g.y.data(), g.z(), 5, 2, 1);
  EXPECT_TRUE(back_row_drawn());
}

// ---- Checks ----

TEST_F(Plot3dTest, RefusalsDrawNothing) {
  Grid g(3, 3, [](int i, int j) { return 0.1 * (i + j); });
  std::vector<float> bad_x = {0, 0.5f, 0.5f}, bad_y = {0, 1, NAN};
  struct Case {
    const float* x;
    const float* y;
    int nx, opt;
    const char* message;
  };
  const Case cases[] = {
      {g.x.data(), g.y.data(), 3, 0, "plot3d: Bad option"},
      {g.x.data(), g.y.data(), 3, 40, "plot3d: Bad option"},
      {g.x.data(), g.y.data(), 0, 3, "plot3d: Bad array dimensions."},
      {bad_x.data(), g.y.data(), 3, 3, "plot3d: X array must be strictly increasing"},
      {g.x.data(), bad_y.data(), 3, 3, "plot3d: Y array must be strictly increasing"},
  };
  start(30, 30);
  for (const Case& c : cases) {
    plot3d(c.x, c.y, g.z(), c.nx, 3, c.opt, 1);
    EXPECT_EQ(aborted(), c.message);
    vxmesh(c.x, c.y, g.z(), c.nx, 3, c.opt);
    EXPECT_EQ(aborted(), c.message);
  }
  EXPECT_TRUE(rec.calls.empty());
  // Options 1..39 are taken; bits without a meaning here draw no lines.
  for (int opt : {4, 8, 16, 39}) {
    plot3d(g.x.data(), g.y.data(), g.z(), 3, 3, opt, 0);
    EXPECT_EQ(aborted(), "") << opt;
  }
}

// ---- Cutting at the box ----

TEST_F(Plot3dTest, GridBeyondTheBoxIsCutAtItsFaces) {
  // x and y run 0..10 against a box of 2.5..7.5 by 0..10; z = x / 10 is
  // linear, so the values on the cut faces are exact.
  std::vector<float> x, y;
  for (int i = 0; i <= 10; i++) x.push_back(float(i)), y.push_back(float(i));
  Grid g(11, 11, [&](int i, int) { return x[i] / 10.0; });
  set_device(&rec, 10000, 10000, 40);
  start_world(&rec, 0, 1, 0, 1, -1, 1, -1, 2);
  vxw3d(1.4f, 1.4f, 1.0f, 2.5f, 7.5f, 0, 10, 0, 1, 40, 30);
  rec.clear();
  plot3d(x.data(), y.data(), g.z(), 11, 11, 1, 0);
  std::set<std::pair<int, int>> points;
  for (const RecordedCall& c : rec.of(RecordedCall::Line))
    for (int k = 0; k < 2; k++) points.insert({c.x[k], c.y[k]});
  auto near = [&](std::pair<int, int> p) {
    for (auto q : points)
      if (std::abs(q.first - p.first) <= 1 && std::abs(q.second - p.second) <= 1) return true;
    return false;
  };
  // The front row: its ends on the faces x = 2.5 and 7.5 at their heights,
  // and every grid point between, 7 included.
  for (float xv : {2.5f, 3.0f, 5.0f, 7.0f, 7.5f})
    EXPECT_TRUE(near(phys(xv, 0, xv / 10))) << "front row at x " << xv;
  float xlo = vxP_3d_to_world_x(vxsc->dom_xmin, 0), xhi = vxP_3d_to_world_x(vxsc->dom_xmax, 10);
  for (auto p : points) {
    // Nothing beyond the box: every point's x between its projected faces.
    float wx = (p.first - vxsc->wp_xoff) / vxsc->wp_xscl;
    EXPECT_GE(wx, std::min(xlo, vxP_3d_to_world_x(vxsc->dom_xmin, 10)) - 1e-3f);
    EXPECT_LE(wx, std::max(xhi, vxP_3d_to_world_x(vxsc->dom_xmax, 0)) + 1e-3f);
  }
  // A grid wholly outside the box draws nothing and says "bail".
  rec.clear();
  for (float& v : x) v += 20;
  CaptureStderr();
  plot3d(x.data(), y.data(), g.z(), 11, 11, 3, 1);
  EXPECT_EQ(GetCapturedStderr(), "bail\n");
  EXPECT_TRUE(rec.calls.empty());
}

// ---- Heights that are not numbers, flat surfaces, colour ----

TEST_F(Plot3dTest, HeightsThatAreNotNumbersLeaveGaps) {
  const double inf = std::numeric_limits<double>::infinity();
  Grid g(5, 5, [&](int i, int j) {
    if (i == 2 && j == 2) return std::nan("");
    if (i == 3 && j == 0) return inf;
    return 0.2 + 0.1 * std::sin(i + 2.0 * j);
  });
  for (bool mesh : {false, true}) {
    start(35, 25);
    if (mesh)
      vxmesh(g.x.data(), g.y.data(), g.z(), 5, 5, 3 | 4);
    else
      plot3d(g.x.data(), g.y.data(), g.z(), 5, 5, 3 | 4 | 32, 1);
    EXPECT_EQ(aborted(), "");
    auto segs = segments_of(rec);
    EXPECT_GT(segs.size(), 20u);
    // Nothing joins the two neighbours of the missing point directly, and
    // nothing reaches far off the box.
    auto a = phys(g.x[1], g.y[2], g.rows[1][2]), b = phys(g.x[3], g.y[2], g.rows[3][2]);
    for (const RecordedCall& c : rec.of(RecordedCall::Line)) {
      std::pair<int, int> p{c.x[0], c.y[0]}, q{c.x[1], c.y[1]};
      EXPECT_FALSE((p == a && q == b) || (p == b && q == a));
      for (int k = 0; k < 2; k++) {
        EXPECT_GE(c.x[k], 0);
        EXPECT_LE(c.x[k], 10000);
        EXPECT_GE(c.y[k], 0);
        EXPECT_LE(c.y[k], 10000);
      }
    }
  }
}

TEST_F(Plot3dTest, FlatSurfaceWarnsOnceAndTakesTheFirstColour) {
  Grid g(4, 4, [](int, int) { return 0.5; });
  start(30, 30);
  CaptureStderr();
  plot3d(g.x.data(), g.y.data(), g.z(), 4, 4, 3 | 4, 0);
  std::string err = GetCapturedStderr();
  const std::string warning = "plot3d: Maximum and minimum Z values are equal! \"fixing\"...";
  size_t at = err.find(warning);
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find(warning, at + 1), std::string::npos) << "warned once";
  EXPECT_EQ(aborted(), "");
  int states = 0;
  for (const RecordedCall& c : rec.of(RecordedCall::State)) {
    if (c.code != STATE_COLOR1) continue;
    states++;
    EXPECT_EQ(c.colour.r, vxsc->cmap1[0].r);
    EXPECT_EQ(c.colour.g, vxsc->cmap1[0].g);
    EXPECT_EQ(c.colour.b, vxsc->cmap1[0].b);
  }
  EXPECT_GE(states, 1);
  EXPECT_FALSE(segments_of(rec).empty());
}

TEST_F(Plot3dTest, FlatSurfaceOfLargeHeightsStillDraws) {
  // At 1000 the widening by 1e-6 is lost in float: every height takes the
  // first colour of map 1 instead of a position that is not a number.
  Grid g(4, 4, [](int, int) { return 1000.0; });
  set_device(&rec, 10000, 10000, 40);
  start_world(&rec, 0, 1, 0, 1, -1, 1, -1, 2);
  vxP_set_abort_buffers(&abort_code, abort_text);
  vxw3d(1.4f, 1.4f, 1.0f, 0, 1, 0, 1, 999, 1001, 30, 30);
  rec.clear();
  CaptureStderr();
  plot3d(g.x.data(), g.y.data(), g.z(), 4, 4, 3 | 4 | 32, 1);
  vxmesh(g.x.data(), g.y.data(), g.z(), 4, 4, 3 | 4);
  GetCapturedStderr();
  EXPECT_EQ(aborted(), "");
  EXPECT_FALSE(segments_of(rec).empty());
  for (const RecordedCall& c : rec.of(RecordedCall::State))
    if (c.code == STATE_COLOR1) {
      EXPECT_EQ(c.colour.r, vxsc->cmap1[0].r);
    }
}

TEST_F(Plot3dTest, HugeHeightsStayInTheDeviceRange) {
  // Heights far beyond the box project far off the page: the outlines and
  // their intersections work in a range that can not overflow.
  Grid g(6, 5, [](int i, int j) { return (i + j) % 2 ? 1e30 : -1e30; });
  start(35, 30);
  vxmesh(g.x.data(), g.y.data(), g.z(), 6, 5, 3);
  plot3d(g.x.data(), g.y.data(), g.z(), 6, 5, 3, 1);
  EXPECT_EQ(aborted(), "");
  for (const RecordedCall& c : rec.of(RecordedCall::Line))
    for (int k = 0; k < 2; k++) {
      EXPECT_GE(c.x[k], 0);
      EXPECT_LE(c.x[k], 10000);
      EXPECT_GE(c.y[k], 0);
      EXPECT_LE(c.y[k], 10000);
    }
}

// Colour-map-1 colour at the state call before the line call from a to b.
VxColour colour_before(const Recorder& rec, std::pair<int, int> a, std::pair<int, int> b) {
  VxColour colour = {};
  for (const RecordedCall& c : rec.calls) {
    if (c.op == RecordedCall::State) colour = c.colour;
    if (c.op == RecordedCall::Line && std::pair{c.x[0], c.y[0]} == a && std::pair{c.x[1], c.y[1]} == b)
      return colour;
  }
  ADD_FAILURE() << "no line from " << a.first << "," << a.second;
  return colour;
}

TEST_F(Plot3dTest, RiseToTheFirstPointOfALineTakesThatPointsColour) {
  start(30, 30);
  std::vector<int> u1 = {0, 1000}, v1 = {500, 500};
  vxnxtv(u1.data(), v1.data(), nullptr, 2, 1);
  // A line starting above the outline, inside its x range: the first
  // stroke rises from the outline to the line's first point.
  std::vector<int> u2 = {400, 600}, v2 = {800, 800};
  std::vector<float> c2 = {0.9f, 0.1f};
  vxnxtv(u2.data(), v2.data(), c2.data(), 2, 0);
  auto expect_map1 = [&](VxColour got, float pos) {
    const VxColour& want = vxsc->cmap1[std::min(int(pos * vxsc->ncol1), vxsc->ncol1 - 1)];
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
  };
  expect_map1(colour_before(rec, {400, 500}, {400, 800}), 0.9f);
  expect_map1(colour_before(rec, {400, 800}, {600, 800}), 0.9f);
  expect_map1(colour_before(rec, {600, 800}, {600, 500}), 0.1f);
  vxP_plot3d_release();
}

TEST_F(Plot3dTest, OutlinesGrowPastTheirFirstRoom) {
  start(30, 30);
  // A flat first line, then a zigzag crossing it 2000 times: the new outline
  // needs many more points than the old one had.
  std::vector<int> u1 = {0, 9000}, v1 = {5000, 5000};
  vxnxtv(u1.data(), v1.data(), nullptr, 2, 1);
  std::vector<int> u, v;
  for (int k = 0; k < 2001; k++) u.push_back(100 + 4 * k), v.push_back(k % 2 ? 5400 : 4600);
  rec.clear();
  vxnxtv(u.data(), v.data(), nullptr, int(u.size()), 0);
  auto drawn = segments_of(rec);
  EXPECT_GE(drawn.size(), 2000u);
  for (const Segment& s : drawn) EXPECT_GE(std::min(s.y1, s.y2), 4999) << "only above the line";
  // A third line at 5200 shows beyond the zigzag and over each of its
  // 1001 valleys, where the new outline dips below it: 6 units wide.
  std::vector<int> u3 = {0, 9000}, v3 = {5200, 5200};
  rec.clear();
  vxnxtv(u3.data(), v3.data(), nullptr, 2, 0);
  drawn = segments_of(rec);
  // Between them, the drops at the ends of the line.
  drawn.erase(std::remove_if(drawn.begin(), drawn.end(), [](const Segment& s) { return s.x1 == s.x2; }),
              drawn.end());
  EXPECT_EQ(drawn.size(), 1001u) << "one over each valley, the first and last joining the ends";
  for (const Segment& s : drawn) {
    EXPECT_EQ(s.y1, 5200);
    EXPECT_EQ(s.y2, 5200);
    if (s.x1 >= 100 && s.x2 <= 8100) {
      EXPECT_NEAR(s.x2 - s.x1, 6, 1);
    }
  }
  vxP_plot3d_release();
}

// ---- Running out of memory ----

TEST_F(Plot3dTest, RunningOutOfMemoryEndsTheProgramWithTheMessage) {
  // Each allocation of a mesh in turn fails: the program ends with the
  // message of the array that could not grow. Rows zigzag against each
  // other, so that each new outline outgrows its first room.
  Grid g(200, 3, [](int i, int j) { return (i + j) % 2 ? 0.9 : 0.1; });
  std::set<std::string> seen;
  int n = 1;
  for (; n < 400; n++) {
    ChildResult r = run_in_child([&] {
      start(35, 30);
      vxP_3d_fail_allocation(n);
      vxmesh(g.x.data(), g.y.data(), g.z(), 200, 3, 1 | 4);
    });
    if (r.exit_status == 0) break;
    ASSERT_EQ(r.exit_status, 1) << r.err;
    ASSERT_NE(r.err.find("Program aborted"), std::string::npos) << r.err;
    for (const char* m : {"plot3d: Out of memory.", "vxnxtvhi: Out of memory.",
                          "vxnxtvlo: Out of memory.", "savehipoint: Out of memory.",
                          "savelopoint: Out of memory."})
      if (r.err.find(m) != std::string::npos) seen.insert(m);
  }
  EXPECT_LT(n, 400) << "some count of allocations lets it finish";
  EXPECT_EQ(seen, (std::set<std::string>{"plot3d: Out of memory.", "vxnxtvhi: Out of memory.",
                                         "vxnxtvlo: Out of memory.",
                                         "savehipoint: Out of memory.",
                                         "savelopoint: Out of memory."}));
}

}  // namespace
