// Histograms: bars of given bins (vxbin) and counts of raw data (vxhist).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/hist.h"
#include "support/recorder.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// A world window 0..5 by 0..10 in the middle of a 2000 x 2000 device. The
// clip box is opened to the whole device so that bar sides on the window's
// edges reach the recorder too.
class HistTest : public testing::Test {
 protected:
  Recorder rec;

  void SetUp() override {
    reset_streams();
    set_device(&rec, 2000, 2000, 10);
    start_world(&rec, 0.25f, 0.75f, 0.25f, 0.75f, 0, 5, 0, 10);
    open_clip();
  }
  void TearDown() override { reset_streams(); }

  void open_clip() {
    vxsc->clp_xmin = vxsc->clp_ymin = 0;
    vxsc->clp_xmax = vxsc->clp_ymax = 2000;
  }

  // A device coordinate back in world units, to two decimals.
  static std::string world(int device, float scale, float offset) {
    char text[32];
    snprintf(text, sizeof text, "%g", std::round((device - offset) / scale * 100) / 100);
    return text;
  }

  // The recorded lines read as bars "a-b:h": three lines each, up from the
  // floor, across the top and down again. Anything else shows as "?".
  std::vector<std::string> bars() const {
    std::vector<std::string> out;
    std::vector<RecordedCall> lines = rec.of(RecordedCall::Line);
    if (lines.size() != rec.calls.size()) out.push_back("? other calls");
    for (size_t i = 0; i + 2 < lines.size(); i += 3) {
      const RecordedCall &up = lines[i], &top = lines[i + 1], &down = lines[i + 2];
      bool shaped = up.x[0] == up.x[1] && top.y[0] == top.y[1] && down.x[0] == down.x[1] &&
                    up.y[0] == down.y[1] && up.y[1] == top.y[0] && top.y[1] == down.y[0] &&
                    up.x[1] == top.x[0] && top.x[1] == down.x[0];
      if (!shaped) {
        out.push_back("? " + points(up.x, up.y) + " " + points(top.x, top.y) + " " +
                      points(down.x, down.y));
        continue;
      }
      out.push_back(world(up.x[0], vxsc->wp_xscl, vxsc->wp_xoff) + "-" +
                    world(top.x[1], vxsc->wp_xscl, vxsc->wp_xoff) + ":" +
                    world(top.y[0], vxsc->wp_yscl, vxsc->wp_yoff));
    }
    if (lines.size() % 3) out.push_back("? stray lines");
    return out;
  }

  void bin(std::vector<float> x, std::vector<float> y, int opt) {
    vxbin(static_cast<int>(x.size()), x.data(), y.data(), opt);
  }
  void hist(std::vector<float> data, float datmin, float datmax, int nbin, int opt) {
    vxhist(static_cast<int>(data.size()), data.data(), datmin, datmax, nbin, opt);
  }
};

// What running f prints on standard error.
template <typename F> std::string stderr_of(F f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

std::string abort_text(const std::string& msg) {
  return "\n*** VURDEX ERROR ***\n" + msg + ", aborting operation\n";
}

using Bars = std::vector<std::string>;

// ---- vxbin ----

TEST_F(HistTest, BarsFromEdgesAndCentresInAWindowOfFive) {
  struct Case {
    int opt;
    Bars expected;
  } cases[] = {
      // Edges: the last bar reaches the window's right limit, or is as wide
      // as the one before it.
      {0, {"1-2:4", "2-3:5", "3-5:6"}},
      {2, {"1-2:4", "2-3:5", "3-4:6"}},
      // Centres: the outer bars reach the window's limits, or end half a
      // bin beyond the outer centres.
      {1, {"0-1.5:4", "1.5-2.5:5", "2.5-5:6"}},
      {3, {"0.5-1.5:4", "1.5-2.5:5", "2.5-3.5:6"}},
  };
  for (const Case& c : cases) {
    rec.clear();
    EXPECT_EQ(stderr_of([&] { bin({1, 2, 3}, {4, 5, 6}, c.opt); }), "");
    EXPECT_EQ(bars(), c.expected) << "option " << c.opt;
  }
}

TEST_F(HistTest, OuterBarsStayInsideTheWindow) {
  // Centres whose half-bins reach beyond 0..5: the bars stop at the window.
  bin({0.2f, 2, 4.8f}, {1, 2, 3}, 3);
  EXPECT_EQ(bars(), (Bars{"0-1.1:1", "1.1-3.4:2", "3.4-5:3"}));
  // The last edge lies beyond the window: no last bar.
  rec.clear();
  bin({4, 6}, {1, 2}, 0);
  EXPECT_EQ(bars(), (Bars{"4-6:1"}));
}

TEST_F(HistTest, OptionFourLeavesOutBarsAtTheLowerLimit) {
  float floor = vxsc->vpw_ymin;
  ASSERT_NE(floor, 0.0f);  // the stored window is widened
  for (int opt : {4, 5, 6, 7}) {
    rec.clear();
    bin({1, 2, 3}, {floor, 5, floor}, opt);
    Bars expected = opt & 1 ? Bars{"1.5-2.5:5"} : Bars{"2-3:5"};
    EXPECT_EQ(bars(), expected) << "option " << opt;
  }
  // A height of 0 is not the stored limit: the bar is drawn.
  rec.clear();
  bin({1, 2}, {0, 5}, 4);
  EXPECT_EQ(bars(), (Bars{"1-2:0", "2-5:5"}));
}

TEST_F(HistTest, SingleBins) {
  // As edges, with or without option 2, the window gives the width.
  for (int opt : {0, 2}) {
    rec.clear();
    bin({1}, {3}, opt);
    EXPECT_EQ(bars(), (Bars{"1-5:3"})) << "option " << opt;
  }
  // A single centre has no neighbour to meet: nothing is drawn.
  rec.clear();
  EXPECT_EQ(stderr_of([&] {
              bin({1}, {3}, 1);
              bin({}, {}, 0);
            }),
            "");
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(HistTest, BinsAbortWithoutDrawing) {
  struct Case {
    std::vector<float> x;
    const char* message;
  } cases[] = {
      {{1, 2, 2}, "vxbin: Elements of x array must be increasing"},
      {{3, 2, 1}, "vxbin: Elements of x array must be increasing"},
      {{1, NaN, 3}, "vxbin: Elements of x array must be increasing"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stderr_of([&] { bin(c.x, {1, 2, 3}, 0); }), abort_text(c.message));
  vxvpor(0.1f, 0.9f, 0.1f, 0.9f);  // a viewport without a window
  EXPECT_EQ(stderr_of([&] { bin({1, 2}, {1, 2}, 0); }),
            abort_text("vxbin: Please set up window first"));
  EXPECT_TRUE(rec.calls.empty());
}

// ---- vxhist counting ----

// The counts by the rule itself, one datum at a time.
std::vector<unsigned> reference_counts(const std::vector<float>& data, float datmin, float datmax,
                                       int nbin, bool drop) {
  std::vector<unsigned> counts(nbin + 1);
  float dx = (datmax - datmin) / nbin;
  for (float d : data) {
    float t = (d - datmin) / dx;
    if (std::isnan(t)) continue;
    double k = std::trunc(static_cast<double>(t));
    if (drop && (k < 0 || k >= nbin)) continue;
    k = std::min<double>(std::max<double>(k, 0), nbin - 1);
    counts[static_cast<int>(k)]++;
  }
  counts.resize(nbin);
  return counts;
}

std::vector<unsigned> counts(const std::vector<float>& data, float datmin, float datmax,
                             int nbin, bool drop) {
  std::vector<unsigned> out(nbin + 1);
  vxP_hist_count(static_cast<int>(data.size()), data.data(), datmin, (datmax - datmin) / nbin,
                 nbin, drop, out.data());
  out.resize(nbin);
  return out;
}

TEST(HistCount, EdgesOfTheRange) {
  using U = std::vector<unsigned>;
  struct Case {
    std::vector<float> data;
    bool drop;
    U expected;
  } cases[] = {
      // datmax: clamped into the last bin, or outside the range.
      {{10}, false, {0, 0, 0, 0, 1}},
      {{10}, true, {0, 0, 0, 0, 0}},
      // Less than a bin below datmin truncates to bin 0, even when dropping.
      {{-0.5f}, false, {1, 0, 0, 0, 0}},
      {{-0.5f}, true, {1, 0, 0, 0, 0}},
      // A bin or more outside: clamped or dropped.
      {{-2, 12, 1e30f, -1e30f}, false, {2, 0, 0, 0, 2}},
      {{-2, 12, 1e30f, -1e30f}, true, {0, 0, 0, 0, 0}},
      // Infinities count like any far value; NaN in no bin at all.
      {{Inf, -Inf, NaN}, false, {1, 0, 0, 0, 1}},
      {{NaN, 5, NaN}, true, {0, 0, 1, 0, 0}},
      // Bin edges belong to the bin above them.
      {{0, 2, 4, 6, 8, 9.99f}, false, {1, 1, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(counts(c.data, 0, 10, 5, c.drop), c.expected);
    EXPECT_EQ(reference_counts(c.data, 0, 10, 5, c.drop), c.expected);
  }
}

TEST(HistCount, AgreesWithTheRuleOnRandomData) {
  std::mt19937 rng(20240611);
  std::normal_distribution<float> normal(0, 2);
  const float specials[] = {-3, 3, -3.0001f, 2.9999f, 0, -0.0f, NaN, Inf, -Inf, 1e38f, -1e38f};
  for (int round = 0; round < 20; round++) {
    std::vector<float> data(5000 + round * 377);
    for (size_t i = 0; i < data.size(); i++)
      data[i] = i % 17 == 0 ? specials[i % (sizeof specials / sizeof specials[0])] : normal(rng);
    // Small bin counts, and two beyond what is counted in split tallies.
    int nbin = round == 18 ? 5000 : round == 19 ? 100000 : 1 + round * 13;
    for (bool drop : {false, true})
      ASSERT_EQ(counts(data, -3, 3, nbin, drop), reference_counts(data, -3, 3, nbin, drop))
          << "round " << round << (drop ? " dropping" : "");
  }
}

// ---- vxhist drawing ----

TEST_F(HistTest, HistogramIntoTheCurrentWindow) {
  // Five bins of width 1 over 0..5; opt 1 keeps the window, 16 passes
  // option 4 on (empty bins at the lower limit are not drawn: the floor is
  // the widened limit, not 0, so they are).
  EXPECT_EQ(stderr_of([&] { hist({0.5f, 1.5f, 1.7f, 3.2f, 4.9f, 5, 7}, 0, 5, 5, 1); }), "");
  EXPECT_EQ(bars(), (Bars{"0-1:1", "1-2:2", "2-3:0", "3-4:1", "4-5:3"}));
  // Option 2 drops 5 and 7; option 8 gives the last bar the width before it.
  rec.clear();
  hist({0.5f, 1.5f, 1.7f, 3.2f, 4.9f, 5, 7}, 0, 5, 5, 1 | 2 | 8);
  EXPECT_EQ(bars(), (Bars{"0-1:1", "1-2:2", "2-3:0", "3-4:1", "4-5:1"}));
  // Option 4 makes the positions centres.
  rec.clear();
  hist({0.5f, 2.5f}, 0, 4, 2, 1 | 4);
  EXPECT_EQ(bars(), (Bars{"0-1:1", "1-5:1"}));
}

TEST_F(HistTest, HistogramSetsUpItsOwnGraph) {
  std::vector<float> data;
  for (int i = 0; i < 40; i++) data.push_back(static_cast<float>(i % 4) + 0.5f);
  data.push_back(0.5f);
  EXPECT_EQ(stderr_of([&] { hist(data, 0, 4, 4, 0); }), "");
  // The window spans the range and 1.1 times the largest count (11).
  EXPECT_NEAR(vxsc->vpw_xmin, 0, 1e-3);
  EXPECT_NEAR(vxsc->vpw_xmax, 4, 1e-3);
  EXPECT_NEAR(vxsc->vpw_ymin, 0, 1e-3);
  EXPECT_NEAR(vxsc->vpw_ymax, 12.1, 1e-3);
  // No data: a graph one count high instead of an empty window.
  EXPECT_EQ(stderr_of([&] { hist({}, 0, 4, 4, 0); }), "");
  EXPECT_NEAR(vxsc->vpw_ymax, 1, 1e-3);
}

TEST_F(HistTest, HistogramAbortsWithoutDrawing) {
  struct Case {
    float datmin, datmax;
    int nbin;
    const char* message;
  } cases[] = {
      {1, 1, 5, "vxhist: Data range invalid"},
      {2, 1, 5, "vxhist: Data range invalid"},
      {NaN, 1, 5, "vxhist: Data range invalid"},
      {0, Inf, 5, "vxhist: Data range invalid"},
      {0, 1, 0, "vxhist: Number of bins must be positive"},
      {0, 1, -3, "vxhist: Number of bins must be positive"},
      {0, 1, VX_HIST_MAX_BINS + 1, "vxhist: Too many bins (at most 1048576)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stderr_of([&] { hist({0.5f}, c.datmin, c.datmax, c.nbin, 1); }),
              abort_text(c.message));
  vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
  EXPECT_EQ(stderr_of([&] { hist({0.5f}, 0, 1, 2, 1); }),
            abort_text("vxhist: Please set up window first"));
  EXPECT_TRUE(rec.calls.empty());
}

TEST(HistLevel, HistogramNeedsAnInitialisedStream) {
  reset_streams();
  float d = 1;
  EXPECT_EQ(stderr_of([&] { vxhist(1, &d, 0, 2, 2, 0); }),
            abort_text("vxhist: Please call vxinit first"));
}

}  // namespace
