// The contour tracer: lines through the recorded driver calls, vertices
// against an independent interpolation, labels, the store, the standard
// transforms and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/contour.h"
#include "support/grid.h"
#include "support/recorder.h"
#include "text_capture.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A drawn polyline: the device points of consecutive segments that join.
using Chain = std::vector<std::pair<int, int>>;

std::vector<Chain> chains(const Recorder& rec) {
  std::vector<Chain> out;
  for (const auto& c : rec.calls) {
    if (c.op != RecordedCall::Line && c.op != RecordedCall::Polyline) continue;
    std::pair<int, int> start{c.x[0], c.y[0]};
    if (out.empty() || out.back().back() != start) out.push_back({start});
    for (size_t k = 1; k < c.x.size(); k++) out.back().push_back({c.x[k], c.y[k]});
  }
  return out;
}

// The segments of a chain as unordered pairs, zero-length ones left out.
std::multiset<std::pair<std::pair<int, int>, std::pair<int, int>>> segments(const Chain& ch) {
  std::multiset<std::pair<std::pair<int, int>, std::pair<int, int>>> out;
  for (size_t k = 1; k < ch.size(); k++) {
    auto a = ch[k - 1], b = ch[k];
    if (a == b) continue;
    if (b < a) std::swap(a, b);
    out.insert({a, b});
  }
  return out;
}

class ContourTest : public testing::Test {
 protected:
  Recorder rec;
  int abort_code = 0;
  char abort_text[VX_ABORT_MESSAGE_SIZE] = "";

  void SetUp() override {
    reset_streams();
    vx_setcontlabelparam(0.006f, 0.3f, 0.1f, 0);
    vx_setcontlabelformat(4, 2);
  }
  void TearDown() override {
    vx_setcontlabelparam(0.006f, 0.3f, 0.1f, 0);
    vx_setcontlabelformat(4, 2);
    reset_streams();
  }
  // A 1000 x 1000 device showing the world wx0..wx1 by wy0..wy1 on all of it.
  void start(float wx0, float wx1, float wy0, float wy1) {
    set_device(&rec, 1000, 1000, 10);
    start_world(&rec, 0, 1, 0, 1, wx0, wx1, wy0, wy1);
    vxP_set_abort_buffers(&abort_code, abort_text);
  }
  void contour(Grid& g, std::vector<float> levels) {
    vxcont(g.data(), g.nx, g.ny, 1, g.nx, 1, g.ny, levels.data(), static_cast<int>(levels.size()),
           vxtr0, nullptr);
  }
};

// ---- Lines through the driver ----

TEST_F(ContourTest, TwoByTwoCellCrossesThroughItsCentre) {
  start(0, 1, 0, 1);
  Grid g(2, 2, [](int i, int j) { return i + j; });
  contour(g, {1});
  // The first draw repeats the start point; the second sense meets the edge
  // at once.
  EXPECT_EQ(rec.strokes(), (std::vector<std::string>{"1000,0 1000,0", "1000,0 500,500",
                                                     "500,500 0,1000", "1000,0 1000,0"}));
  rec.clear();
  contour(g, {3});
  EXPECT_TRUE(rec.strokes().empty());
}

TEST_F(ContourTest, ClosedLineAroundAPeakIsDrawnOnce) {
  start(0, 8, 0, 8);
  Grid g(9, 9, [](int i, int j) { return 10 - ((i - 4.2) * (i - 4.2) + (j - 3.9) * (j - 3.9)); });
  contour(g, {5});
  std::vector<Chain> ch = chains(rec);
  ASSERT_EQ(ch.size(), 1u);
  EXPECT_EQ(ch[0].front(), ch[0].back());
  auto segs = segments(ch[0]);
  EXPECT_GT(segs.size(), 12u);
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> unique(segs.begin(), segs.end());
  EXPECT_EQ(unique.size(), segs.size()) << "a segment is drawn twice";
}

TEST_F(ContourTest, OpenLineIsTracedFromItsFirstCrossingToBothEdges) {
  start(0, 8, 0, 8);
  // A parabola opening towards larger j: its first crossing in scan order
  // lies on column 2, between the two arms.
  Grid g(9, 9, [](int i, int j) { return (i - 4.3) * (i - 4.3) - 2.0 * (j - 1.5); });
  contour(g, {0});
  std::vector<Chain> ch = chains(rec);
  ASSERT_EQ(ch.size(), 2u);
  EXPECT_EQ(ch[0].front(), ch[1].front()) << "both senses start at the same crossing";
  // Each arm ends on the edge of the grid (device 0 or 1000).
  for (const Chain& c : ch) {
    auto end = c.back();
    bool on_edge = end.first == 0 || end.first == 1000 || end.second == 0 || end.second == 1000;
    EXPECT_TRUE(on_edge) << end.first << "," << end.second;
    EXPECT_GT(c.size(), 6u);
  }
  // The arms lie on either side of i = 4.3 (device x 537.5).
  EXPECT_NE(ch[0].back().first < 537, ch[1].back().first < 537);
}

TEST_F(ContourTest, LinesBetweenTwoColumnsAreDrawn) {
  start(0, 4, 0, 4);
  // A function of j alone crosses no column between two rows.
  Grid g(5, 5, [](int, int j) { return j; });
  contour(g, {0.5f, 2.5f});
  std::vector<Chain> drawn;
  for (const Chain& c : chains(rec))
    if (!segments(c).empty()) drawn.push_back(c);
  ASSERT_EQ(drawn.size(), 2u);
  int y[2] = {125, 625};
  for (int k = 0; k < 2; k++) {
    std::set<int> xs;
    for (auto p : drawn[k]) {
      EXPECT_EQ(p.second, y[k]);
      xs.insert(p.first);
    }
    EXPECT_EQ(*xs.begin(), 0);
    EXPECT_EQ(*xs.rbegin(), 1000);
  }
}

TEST_F(ContourTest, LevelEqualToAGridValueCountsAsHighOnlyUpwards) {
  start(0, 1, 0, 1);
  // Column edges rising to the level are crossings; falling to it are not.
  struct Case {
    double f0, f1;
    float c;
    bool drawn;
  } cases[] = {{0, 1, 1, true}, {1, 0, 1, false}, {0, 1, 0, false}, {1, 0, 0, false}};
  for (const Case& k : cases) {
    rec.clear();
    Grid g(2, 2, [&](int i, int) { return i == 0 ? k.f0 : k.f1; });
    contour(g, {k.c});
    EXPECT_EQ(!rec.strokes().empty(), k.drawn) << k.f0 << " -> " << k.f1 << " at " << k.c;
  }
}

TEST_F(ContourTest, RefusesSubRectanglesOutsideTheGridAndDrawingWithoutAWindow) {
  Grid g(4, 5, [](int i, int j) { return i * j; });
  float level = 2;
  // Without a stream the tracer must not reach a driver.
  vxP_set_abort_buffers(&abort_code, abort_text);
  vxcont(g.data(), 4, 5, 1, 4, 1, 5, &level, 1, vxtr0, nullptr);
  EXPECT_EQ(abort_code, 1);
  EXPECT_STREQ(abort_text, "vxfcont: Please set up window first, aborting operation\n");
  start(0, 1, 0, 1);
  struct Case {
    int kx, lx, ky, ly;
    const char* message;
  } cases[] = {
      {2, 2, 1, 5, "vxfcont: indices must satisfy  1 <= kx <= lx <= nx"},
      {0, 4, 1, 5, "vxfcont: indices must satisfy  1 <= kx <= lx <= nx"},
      {1, 5, 1, 5, "vxfcont: indices must satisfy  1 <= kx <= lx <= nx"},
      {1, 4, 3, 3, "vxfcont: indices must satisfy  1 <= ky <= ly <= ny"},
      {1, 4, 1, 6, "vxfcont: indices must satisfy  1 <= ky <= ly <= ny"},
      {1, 4, -1, 5, "vxfcont: indices must satisfy  1 <= ky <= ly <= ny"},
  };
  for (const Case& k : cases) {
    abort_code = 0;
    vxcont(g.data(), 4, 5, k.kx, k.lx, k.ky, k.ly, &level, 1, vxtr0, nullptr);
    EXPECT_EQ(abort_code, 1);
    EXPECT_EQ(std::string(abort_text), std::string(k.message) + ", aborting operation\n");
    EXPECT_TRUE(rec.strokes().empty());
  }
}

// ---- Vertices against an independent reference ----

struct Vertex {
  float x, y;
};

void record_vertex(float x, float y, float* tx, float* ty, void* data) {
  static_cast<std::vector<Vertex>*>(data)->push_back({x, y});
  *tx = x;
  *ty = y;
}

// Reads the grid, failing the test for any point outside kx..lx, ky..ly.
struct CheckedGrid {
  Grid* g;
  int kx, lx, ky, ly;  // 0-based
  int outside = 0;
};

float checked_eval(int i, int j, void* data) {
  CheckedGrid* c = static_cast<CheckedGrid*>(data);
  if (i < c->kx || i > c->lx || j < c->ky || j > c->ly) {
    c->outside++;
    return 0;
  }
  return static_cast<float>(c->g->at(i, j));
}

double ulp(double v) {
  float f = static_cast<float>(std::fabs(v));
  return std::nextafter(f, std::numeric_limits<float>::infinity()) - f;
}

// Where a vertex lies: on a cell edge it must be where the level crosses
// the edge by linear interpolation of its two end values (exactly, up to
// the float the transform receives); inside a cell it lies on a diagonal
// of a cell whose corners straddle the level.
using Edge = std::pair<std::pair<int, int>, std::pair<int, int>>;

void check_vertex(const Grid& g, double c, Vertex p, std::set<Edge>* on_edges) {
  double fx = std::floor(p.x), fy = std::floor(p.y);
  bool x_whole = p.x == fx, y_whole = p.y == fy;
  if (x_whole && y_whole) {
    EXPECT_NEAR(g.at(int(fx), int(fy)), c, 1e-6) << "grid point off the level";
    return;
  }
  if (x_whole || y_whole) {
    int i = int(fx), j = int(fy);
    double a, b, exact, got;
    if (y_whole) {
      a = g.at(i, j), b = g.at(i + 1, j);
      exact = i + (c - a) / (b - a);
      got = p.x;
    } else {
      a = g.at(i, j), b = g.at(i, j + 1);
      exact = j + (c - a) / (b - a);
      got = p.y;
    }
    EXPECT_TRUE((a < c && c <= b) || (b < c && c <= a)) << "edge does not cross the level";
    EXPECT_LE(std::fabs(got - exact), ulp(exact) + 1e-9) << got << " vs " << exact;
    on_edges->insert(y_whole ? Edge{{i, j}, {i + 1, j}} : Edge{{i, j}, {i, j + 1}});
    return;
  }
  int i = int(fx), j = int(fy);
  double u = p.x - fx, v = p.y - fy;
  EXPECT_TRUE(std::fabs(u - v) < 1e-5 || std::fabs(u + v - 1) < 1e-5)
      << "interior point off the diagonals: " << p.x << "," << p.y;
  double lo = std::min({g.at(i, j), g.at(i + 1, j), g.at(i, j + 1), g.at(i + 1, j + 1)});
  double hi = std::max({g.at(i, j), g.at(i + 1, j), g.at(i, j + 1), g.at(i + 1, j + 1)});
  EXPECT_TRUE(lo < c && c <= hi) << "cell does not straddle the level";
}

TEST_F(ContourTest, EveryVertexLiesOnTheLevel) {
  start(0, 20, 0, 20);
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> u(0, 1);
  size_t crossings = 0;
  for (int trial = 0; trial < 60; trial++) {
    int nx = 4 + int(u(rng) * 10), ny = 4 + int(u(rng) * 10);
    double a[6];
    for (double& k : a) k = u(rng) * 2 - 1;
    Grid g(nx, ny, [&](int i, int j) {
      return a[0] * std::sin(0.7 * i + 3 * a[1]) + a[2] * std::cos(0.5 * j + 3 * a[3]) +
             a[4] * std::sin(0.3 * (i + j) * (1 + a[5]));
    });
    // Contour a random sub-rectangle, reading through a checked evaluator.
    int kx = 1 + int(u(rng) * 2), ky = 1 + int(u(rng) * 2);
    int lx = nx - int(u(rng) * 2), ly = ny - int(u(rng) * 2);
    CheckedGrid cg{&g, kx - 1, lx - 1, ky - 1, ly - 1};
    for (int l = 0; l < 4; l++) {
      float c = static_cast<float>(u(rng) * 2 - 1);
      std::vector<Vertex> vertices;
      vxfcont(checked_eval, &cg, nx, ny, kx, lx, ky, ly, &c, 1, record_vertex, &vertices);
      std::set<Edge> on_edges;
      for (const Vertex& p : vertices) {
        EXPECT_TRUE(p.x >= kx - 1 && p.x <= lx - 1 && p.y >= ky - 1 && p.y <= ly - 1);
        check_vertex(g, c, p, &on_edges);
      }
      // Every edge of the sub-rectangle that the level crosses carries a
      // vertex, and no other does.
      std::set<Edge> expected;
      auto low = [&](int i, int j) { return g.at(i, j) < c; };
      for (int i = kx - 1; i < lx; i++)
        for (int j = ky - 1; j < ly; j++) {
          if (i + 1 < lx && low(i, j) != low(i + 1, j)) expected.insert({{i, j}, {i + 1, j}});
          if (j + 1 < ly && low(i, j) != low(i, j + 1)) expected.insert({{i, j}, {i, j + 1}});
        }
      EXPECT_EQ(on_edges, expected) << "trial " << trial << " level " << c;
      crossings += expected.size();
    }
    EXPECT_EQ(cg.outside, 0) << "read outside the sub-rectangle";
    if (HasFailure()) break;
  }
  EXPECT_GT(crossings, 1000u);
}

TEST_F(ContourTest, IsolatedPeaksGiveOneClosedLineEach) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  const int n = 40;
  std::vector<float> axis(n);
  for (int k = 0; k < n; k++) axis[k] = static_cast<float>(k);
  for (int trial = 0; trial < 20; trial++) {
    // Up to six peaks of random height at least 9 cells apart, away from
    // the edges.
    std::vector<std::pair<double, double>> peaks;
    int wanted = 1 + int(u(rng) * 6), tries = 0;
    while (int(peaks.size()) < wanted && tries++ < 1000) {
      double px = 5 + u(rng) * (n - 11), py = 5 + u(rng) * (n - 11);
      bool apart = true;
      for (auto& p : peaks) apart &= std::hypot(p.first - px, p.second - py) > 9;
      if (apart) peaks.push_back({px, py});
    }
    std::vector<double> height;
    for (size_t k = 0; k < peaks.size(); k++) height.push_back(1 + u(rng));
    Grid g(n, n, [&](int i, int j) {
      double s = 0;
      for (size_t k = 0; k < peaks.size(); k++) {
        double dx = i - peaks[k].first, dy = j - peaks[k].second;
        s += height[k] * std::exp(-(dx * dx + dy * dy) / 4);
      }
      return s;
    });
    float level = 0.5f;
    VxContourLevel* head = nullptr;
    vxP_contour_store(axis.data(), axis.data(), g.data(), n, n, 0, 0, 0, 0, &level, 1, &head);
    ASSERT_NE(head, nullptr);
    int lines = 0, closed = 0;
    for (VxContourLine* l = head->line; l; l = l->next) {
      lines++;
      closed += l->count > 3 && l->x[0] == l->x[l->count - 1] && l->y[0] == l->y[l->count - 1];
    }
    EXPECT_EQ(closed, int(peaks.size())) << "trial " << trial;
    EXPECT_EQ(lines, int(peaks.size())) << "trial " << trial;
    vxP_contour_free(head);
  }
}

TEST_F(ContourTest, ValuesThatAreNotNumbersEndTheLines) {
  start(0, 10, 0, 10);
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(0, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int trial = 0; trial < 200; trial++) {
    int nx = 3 + int(u(rng) * 8), ny = 3 + int(u(rng) * 8);
    Grid g(nx, ny, [&](int i, int j) {
      double r = u(rng);
      if (r < 0.08) return double(nan);
      if (r < 0.12) return double(r < 0.1 ? inf : -inf);
      return std::sin(i * 0.9) + std::cos(j * 0.8) + 0.1 * u(rng);
    });
    CheckedGrid cg{&g, 0, nx - 1, 0, ny - 1};
    float levels[3] = {-0.5f, 0.2f, 1.1f};
    std::vector<Vertex> vertices;
    vxfcont(checked_eval, &cg, nx, ny, 1, nx, 1, ny, levels, 3, record_vertex, &vertices);
    EXPECT_EQ(cg.outside, 0);
    for (const Vertex& p : vertices) {
      ASSERT_TRUE(p.x >= 0 && p.x <= nx - 1 && p.y >= 0 && p.y <= ny - 1)
          << "vertex " << p.x << "," << p.y << " in trial " << trial;
    }
  }
}

TEST_F(ContourTest, SaddlesEverywhereDrawEveryCrossingOnce) {
  start(0, 200, 0, 200);
  // A checkerboard: every cell is a saddle and every low point touches
  // four lines, on grids tall, wide and square.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> noise(-0.01, 0.01);
  for (auto shape : {std::pair<int, int>{200, 3}, {3, 200}, {40, 40}}) {
    Grid g(shape.first, shape.second,
           [&](int i, int j) { return ((i + j) % 2 ? 1.0 : -1.0) + noise(rng); });
    CheckedGrid cg{&g, 0, g.nx - 1, 0, g.ny - 1};
    abort_code = 0;
    for (float c : {0.0f, 0.5f}) {
      std::vector<Vertex> vertices;
      vxfcont(checked_eval, &cg, g.nx, g.ny, 1, g.nx, 1, g.ny, &c, 1, record_vertex, &vertices);
      std::set<std::pair<float, float>> edges;
      for (const Vertex& p : vertices)
        if (p.x == std::floor(p.x) || p.y == std::floor(p.y)) edges.insert({p.x, p.y});
      // Every grid edge joins a low and a high point: each carries a
      // vertex, however many lines meet at its low end.
      size_t expected = size_t(g.nx - 1) * g.ny + size_t(g.ny - 1) * g.nx;
      EXPECT_EQ(edges.size(), expected) << g.nx << " x " << g.ny << " at " << c;
    }
    EXPECT_EQ(cg.outside, 0);
    EXPECT_EQ(abort_code, 0) << abort_text;
  }
}

// ---- Labels ----

TEST_F(ContourTest, LabelTexts) {
  start(0, 1, 0, 1);
  struct Case {
    float c;
    int lexp, sigdig;
    const char* text;
  } cases[] = {
      {0.000123f, 4, 2, "1.2#(229)10#u-4"},
      {12.5f, 4, 2, "13"},
      {0.5f, 4, 2, "0.50"},
      {0.0f, 4, 2, "0.0"},
      {-12.5f, 4, 2, "-13"},
      {123456.0f, 4, 2, "1.2#(229)10#u5"},
      {12.5f, 2, 3, "12.5"},
      {125.0f, 2, 3, "1.25#(229)10#u2"},
      {0.05f, 4, 2, "0.050"},
      {7.0f, 4, 0, "7"},  // fewer than one digit is one
  };
  char text[128];
  for (const Case& k : cases) {
    vx_setcontlabelformat(k.lexp, k.sigdig);
    vxP_contour_label_text(k.c, text, sizeof text);
    EXPECT_STREQ(text, k.text) << k.c;
  }
  // A fixed precision of vxprec gives the digits.
  vx_setcontlabelformat(4, 2);
  vxprec(1, 3);
  vxP_contour_label_text(0.5f, text, sizeof text);
  EXPECT_STREQ(text, "0.500");
}

// Notes the character height while the tracer runs.
void height_probe(float x, float y, float* tx, float* ty, void* data) {
  *static_cast<float*>(data) = vxsc->chr_ht;
  *tx = x;
  *ty = y;
}

TEST_F(ContourTest, LabelsAlongALineAtTheirSpacing) {
  std::vector<DrawnText> texts;
  start_square_page(&rec, &texts, 1);
  vxadv(0);
  vxvpor(0, 1, 0, 1);
  vxwind(0, 1, 0, 1);
  float def = vxsc->chr_def;
  ASSERT_GT(def, 0);
  // A straight line at x = 0.5 from y = 0 up to y = 0.35.
  std::vector<float> xg = {0.4f, 0.6f}, yg;
  for (int j = 0; j < 8; j++) yg.push_back(0.05f * j);
  VxCoordGrid1 cg = {xg.data(), yg.data(), nullptr, 2, 8};
  Grid g(2, 8, [](int i, int) { return i; });
  float level = 0.5f;
  vx_setcontlabelparam(0.006f, 0.3f, 0.1f, 1);
  vxcont(g.data(), 2, 8, 1, 2, 1, 8, &level, 1, vxtr1, &cg);
  ASSERT_EQ(texts.size(), 3u);
  for (size_t k = 0; k < texts.size(); k++) {
    EXPECT_EQ(texts[k].text, "0.50");
    EXPECT_FLOAT_EQ(texts[k].just, 0.5f);
    // Beside the line by the offset (to its left, going up), at 0.1, 0.2,
    // 0.3 along it within one grid step.
    EXPECT_NEAR(texts[k].x / 20000.0, 0.494, 0.0005);
    EXPECT_NEAR(texts[k].y / 20000.0, 0.1 * (k + 1), 0.051);
  }
  EXPECT_FLOAT_EQ(vxsc->chr_ht, def) << "the character height is restored";

  float seen = 0;
  vxcont(g.data(), 2, 8, 1, 2, 1, 8, &level, 1, height_probe, &seen);
  EXPECT_FLOAT_EQ(seen, 0.3f * def);
}

// ---- The store ----

TEST_F(ContourTest, StoreKeepsLevelsInOrderAndAppendsUntilFreed) {
  Grid g(2, 2, [](int i, int j) { return i + j; });
  float xg[2] = {0, 1}, yg[2] = {0, 1};
  float levels[2] = {1, 3};
  VxContourLevel* head = nullptr;
  vxP_contour_store(xg, yg, g.data(), 2, 2, 0, 0, 0, 0, levels, 2, &head);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->level, 1);
  ASSERT_NE(head->line, nullptr);
  const VxContourLine* l = head->line;
  std::vector<std::pair<float, float>> pts;
  for (int k = 0; k < l->count; k++) pts.push_back({l->x[k], l->y[k]});
  EXPECT_EQ(pts, (std::vector<std::pair<float, float>>{{1, 0}, {1, 0}, {0.5f, 0.5f}, {0, 1}}));
  ASSERT_NE(head->next, nullptr);
  EXPECT_EQ(head->next->level, 3);
  EXPECT_EQ(head->next->line->count, 0);
  EXPECT_EQ(head->next->next, nullptr);

  // A second store before freeing appends its levels.
  VxContourLevel* again = nullptr;
  vxP_contour_store(xg, yg, g.data(), 2, 2, 0, 0, 0, 0, levels, 1, &again);
  EXPECT_EQ(again, head);
  ASSERT_NE(head->next->next, nullptr);
  EXPECT_EQ(head->next->next->level, 1);
  vxP_contour_free(head);

  // After freeing, a store starts a new list; long lines grow past 20.
  Grid big(60, 2, [](int i, int j) { return j; });
  std::vector<float> bx(60);
  for (int k = 0; k < 60; k++) bx[k] = float(k);
  float half = 0.5f;
  vxP_contour_store(bx.data(), yg, big.data(), 60, 2, 0, 0, 0, 0, &half, 1, &head);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->next, nullptr);
  int total = 0;
  for (VxContourLine* line = head->line; line; line = line->next) total += line->count;
  EXPECT_GT(total, 60);
  vxP_contour_free(head);
}

// ---- Transforms ----

TEST(ContourTransform, Vxtr1InterpolatesEachAxis) {
  float xg[3] = {10, 20, 40}, yg[2] = {-1, 1};
  VxCoordGrid1 g = {xg, yg, nullptr, 3, 2};
  struct Case {
    float x, y, tx, ty;
  } cases[] = {{0, 0, 10, -1}, {0.5f, 0.25f, 15, -0.5f}, {1.5f, 1, 30, 1}, {2, 1, 40, 1}};
  for (const Case& k : cases) {
    float tx, ty;
    vxtr1(k.x, k.y, &tx, &ty, &g);
    EXPECT_FLOAT_EQ(tx, k.tx);
    EXPECT_FLOAT_EQ(ty, k.ty);
  }
}

TEST(ContourTransform, Vxtr1OutsideItsGridIsFatal) {
  float xg[3] = {10, 20, 40}, yg[2] = {-1, 1};
  VxCoordGrid1 g = {xg, yg, nullptr, 3, 2};
  float tx, ty;
  for (float x : {-0.1f, 2.01f, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EXIT(vxtr1(x, 0.5f, &tx, &ty, &g), testing::ExitedWithCode(1),
                "vxtr1: Invalid coordinates");
}

TEST(ContourTransform, Vxtr2InsideAndBeyondItsEdges) {
  // x = 10 i + j, y = i * j on a 3 x 2 grid.
  float x0[2] = {0, 1}, x1[2] = {10, 11}, x2[2] = {20, 21};
  float y0[2] = {0, 0}, y1[2] = {0, 1}, y2[2] = {0, 2};
  float* xr[3] = {x0, x1, x2};
  float* yr[3] = {y0, y1, y2};
  VxCoordGrid2 g = {xr, yr, nullptr, 3, 2};
  struct Case {
    float x, y, tx, ty;
    bool warns;
  } cases[] = {
      {0.5f, 0.5f, 5.5f, 0.25f, false},  // bilinear
      {2, 0.5f, 20.5f, 1, false},        // last row: along y only
      {1.5f, 1, 16, 1.5f, false},        // last column: along x only
      {2, 1, 21, 2, false},              // the corner
      {-1, 0.5f, 0.5f, 0, true},         // row 0
      {3, 0.25f, 20.25f, 0.5f, true},    // row 2
      {1.5f, -2, 15, 0, true},           // column 0
      {0.5f, 5, 6, 0.5f, true},          // column 1
      {-1, -1, 0, 0, true},              // corners
      {9, 9, 21, 2, true},
  };
  for (const Case& k : cases) {
    float tx, ty;
    CaptureStderr();
    vxtr2(k.x, k.y, &tx, &ty, &g);
    std::string err = GetCapturedStderr();
    EXPECT_FLOAT_EQ(tx, k.tx) << k.x << "," << k.y;
    EXPECT_FLOAT_EQ(ty, k.ty) << k.x << "," << k.y;
    EXPECT_EQ(err.find("vxtr2: Invalid coordinates") != std::string::npos, k.warns);
  }
}

}  // namespace
