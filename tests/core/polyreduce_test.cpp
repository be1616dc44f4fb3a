// Polyline reduction against a brute-force reference: the same points as
// the whole-line rule gives, whatever the pieces the line arrives in, and
// the same pixels as the line it came from.
#include "core/polyreduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int, int>;
using Line = std::vector<Point>;

int floor_div(int v, int unit) {
  int q = v / unit;
  return (v % unit != 0 && v < 0) ? q - 1 : q;
}

// The rule applied to a whole line at once: split into maximal runs of one
// column, keep first, the first lowest and first highest in the order met,
// and last; drop repeats.
Line reference(const Line& in, int unit) {
  if (unit < 1) unit = 1;
  Line out;
  auto keep = [&](Point p) {
    if (out.empty() || out.back() != p) out.push_back(p);
  };
  size_t i = 0;
  while (i < in.size()) {
    size_t j = i;
    int column = floor_div(in[i].first, unit);
    while (j + 1 < in.size() && floor_div(in[j + 1].first, unit) == column) j++;
    size_t low = i, high = i;
    for (size_t k = i; k <= j; k++) {
      if (in[k].second < in[low].second) low = k;
      if (in[k].second > in[high].second) high = k;
    }
    keep(in[i]);
    keep(in[std::min(low, high)]);
    keep(in[std::max(low, high)]);
    keep(in[j]);
    i = j + 1;
  }
  if (out.size() == 1 && in.size() > 1) out.push_back(out[0]);
  return out;
}

// Collects the emitted chunks and checks that they join up.
struct Sink {
  std::vector<Line> chunks;
  static void emit(void* data, const int* x, const int* y, int n) {
    Line chunk;
    for (int i = 0; i < n; i++) chunk.emplace_back(x[i], y[i]);
    static_cast<Sink*>(data)->chunks.push_back(chunk);
  }
  // The polyline the chunks make, each shared point once.
  Line joined() const {
    Line out;
    for (size_t c = 0; c < chunks.size(); c++) {
      EXPECT_LE(chunks[c].size(), static_cast<size_t>(VX_REDUCE_CHUNK));
      EXPECT_GE(chunks[c].size(), 1u);
      size_t from = 0;
      if (c > 0) {
        EXPECT_EQ(chunks[c].front(), chunks[c - 1].back()) << "chunk " << c << " does not join";
        from = 1;
      }
      out.insert(out.end(), chunks[c].begin() + static_cast<long>(from), chunks[c].end());
    }
    return out;
  }
};

// Reduces a line handed over in pieces of the given sizes (the last piece
// takes the rest). With `shared`, each piece after the first starts again
// at the last point of the one before, as the driver interface's chunks do.
Line reduce(const Line& in, int unit, const std::vector<int>& pieces, bool shared,
            Sink* sink_out = nullptr) {
  Sink sink;
  VxPolyReduce r;
  vxP_reduce_init(&r, unit, Sink::emit, &sink);
  std::vector<int> x, y;
  for (const Point& p : in) {
    x.push_back(p.first);
    y.push_back(p.second);
  }
  size_t at = 0, k = 0;
  while (at < in.size()) {
    size_t size = k < pieces.size() ? static_cast<size_t>(pieces[k++]) : in.size() - at;
    size = std::min(std::max<size_t>(size, 1), in.size() - at);
    size_t from = (shared && at > 0) ? at - 1 : at;
    vxP_reduce_points(&r, x.data() + from, y.data() + from, static_cast<int>(at + size - from));
    at += size;
  }
  vxP_reduce_end(&r);
  if (sink_out) *sink_out = sink;
  return sink.joined();
}

// The pixels of a one-pixel polyline: Bresenham, each segment from its first
// point to its second, both end points drawn.
std::set<Point> pixels(const Line& line) {
  std::set<Point> out;
  if (line.size() == 1) out.insert(line[0]);
  for (size_t i = 0; i + 1 < line.size(); i++) {
    int x0 = line[i].first, y0 = line[i].second;
    int x1 = line[i + 1].first, y1 = line[i + 1].second;
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
      out.insert({x0, y0});
      if (x0 == x1 && y0 == y1) break;
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  return out;
}

// Random lines of the kinds a plot of many points makes: a dense wave
// (thousands of points per column), vertical runs, long flat runs, repeated
// points, backward steps and jumps.
Line random_line(std::mt19937& rng, int n) {
  Line line;
  int x = static_cast<int>(rng() % 50), y = static_cast<int>(rng() % 200);
  std::uniform_int_distribution<int> kind(0, 9), small(-3, 3), big(-150, 150);
  for (int i = 0; i < n; i++) {
    switch (kind(rng)) {
      case 0: break;                                  // repeated point
      case 1: case 2: y += big(rng); break;           // vertical run
      case 3: case 4: x++; break;                     // flat run
      case 5: x += small(rng); y += small(rng); break;
      case 6: x += 1 + static_cast<int>(rng() % 40); y += big(rng); break;  // jump
      default: if (rng() % 3 == 0) x++; y += small(rng); break;  // dense wave
    }
    line.emplace_back(x, y);
  }
  return line;
}

TEST(PolyReduce, MatchesTheReferenceInAnyPieces) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; round++) {
    int n = 1 + static_cast<int>(rng() % 2000);
    Line in = random_line(rng, n);
    int unit = round % 3 == 0 ? 1 + static_cast<int>(rng() % 5) : 1;
    Line want = reference(in, unit);
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " points, unit " << unit);
    EXPECT_EQ(reduce(in, unit, {}, false), want);
    // Driver-interface chunks: 256 points, consecutive chunks sharing one.
    std::vector<int> driver(n / 255 + 2, 255);
    driver[0] = 256;
    EXPECT_EQ(reduce(in, unit, driver, true), want);
    std::vector<int> random_pieces;
    for (int k = 0; k < 60; k++) random_pieces.push_back(1 + static_cast<int>(rng() % 40));
    EXPECT_EQ(reduce(in, unit, random_pieces, false), want);
    EXPECT_EQ(reduce(in, unit, random_pieces, true), want);
  }
}

TEST(PolyReduce, KeepsThePixelsOfAOnePixelLine) {
  std::mt19937 rng(99);
  for (int round = 0; round < 100; round++) {
    Line in = random_line(rng, 1 + static_cast<int>(rng() % 1500));
    Line out = reduce(in, 1, {}, false);
    EXPECT_EQ(pixels(out), pixels(in)) << "round " << round;
    // Every kept point is a point of the line, in the line's order.
    size_t at = 0;
    for (const Point& p : out) {
      while (at < in.size() && in[at] != p) at++;
      ASSERT_LT(at, in.size()) << "point not in the line, round " << round;
    }
  }
}

TEST(PolyReduce, KeepsAtMostFourPointsPerColumnRun) {
  // A million points of a wave over 1000 columns, as a plot of many points
  // in a window of 1000 pixels gives them.
  Line in;
  for (int i = 0; i < 1000000; i++) {
    int x = i / 1000;
    int y = 250 + static_cast<int>((i * 7919LL) % 300);
    in.emplace_back(x, y);
  }
  Sink sink;
  Line out = reduce(in, 1, {}, false, &sink);
  EXPECT_LE(out.size(), 4000u);
  EXPECT_GE(out.size(), 2000u);
  EXPECT_EQ(out, reference(in, 1));
  for (const Line& chunk : sink.chunks) EXPECT_LE(chunk.size(), 256u);
}

// The keeping rule on a whole line: a run of at most VX_REDUCE_KEEP points
// in one column as it is, repeats included; a longer one as the reference
// reduces it.
Line reference_keeping(const Line& in) {
  Line out;
  size_t i = 0;
  while (i < in.size()) {
    size_t j = i;
    while (j + 1 < in.size() && in[j + 1].first == in[i].first) j++;
    Line run(in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(j) + 1);
    if (run.size() <= static_cast<size_t>(VX_REDUCE_KEEP)) {
      out.insert(out.end(), run.begin(), run.end());
    } else {
      for (const Point& p : reference(run, 1))
        if (out.empty() || out.back() != p) out.push_back(p);
    }
    i = j + 1;
  }
  return out;
}

TEST(PolyReduce, KeepingHandsOnShortRunsAsTheyCame) {
  std::mt19937 rng(4321);
  for (int round = 0; round < 200; round++) {
    int n = 2 + static_cast<int>(rng() % 1500);
    // Sparse lines (a few points a column) and dense ones.
    Line in = round % 2 ? random_line(rng, n) : Line();
    for (int i = 0; round % 2 == 0 && i < n; i++)
      in.emplace_back(i / (1 + static_cast<int>(rng() % 3)), static_cast<int>(rng() % 7));
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " points");
    Line want = reference_keeping(in);
    // In calls that share their ends, of the driver's size and of random sizes.
    for (int piece : {256, 1 + static_cast<int>(rng() % 30)}) {
      Sink sink;
      VxPolyReduce r;
      vxP_reduce_init(&r, 1, Sink::emit, &sink);
      std::vector<short> x, y;
      for (const Point& p : in) {
        x.push_back(static_cast<short>(p.first));
        y.push_back(static_cast<short>(p.second));
      }
      for (size_t at = 0; at + 1 < in.size(); at += static_cast<size_t>(piece) - (piece > 1)) {
        size_t k = std::min<size_t>(static_cast<size_t>(piece) + (piece == 1), in.size() - at);
        vxP_reduce_keeping(&r, &x[at], &y[at], static_cast<int>(k));
      }
      vxP_reduce_end(&r);
      EXPECT_EQ(sink.joined(), want) << "pieces of " << piece;
    }
  }
  // A line of one repeated point is kept point for point; a dense column
  // becomes its first, lowest (the first point again), highest and last.
  Line dot = {{3, 3}, {3, 3}}, dense;
  for (int i = 0; i < 50; i++) dense.emplace_back(5, (i * 37) % 20);
  dense.emplace_back(6, 0);
  EXPECT_EQ(reference_keeping(dot), dot);
  EXPECT_EQ(reference_keeping(dense), (Line{{5, 0}, {5, 19}, {5, 13}, {6, 0}}));
}

TEST(PolyReduce, SmallLines) {
  struct Case {
    const char* name;
    Line in;
    int unit;
    Line want;
  } cases[] = {
      {"one point", {{5, 5}}, 1, {{5, 5}}},
      {"one cell, many points", {{5, 5}, {5, 5}, {5, 5}}, 1, {{5, 5}, {5, 5}}},
      {"two points", {{1, 2}, {3, 4}}, 1, {{1, 2}, {3, 4}}},
      {"column up and down", {{2, 0}, {2, 9}, {2, -4}, {2, 3}, {3, 3}}, 1,
       {{2, 0}, {2, 9}, {2, -4}, {2, 3}, {3, 3}}},
      {"column down first", {{2, 0}, {2, -4}, {2, 9}, {2, 3}}, 1,
       {{2, 0}, {2, -4}, {2, 9}, {2, 3}}},
      {"monotone column", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}}, 1, {{0, 0}, {0, 3}, {1, 3}}},
      {"extremes repeat: first kept", {{0, 0}, {0, 5}, {0, 1}, {0, 5}, {0, 2}}, 1,
       {{0, 0}, {0, 5}, {0, 2}}},
      {"flat run", {{0, 7}, {1, 7}, {2, 7}, {3, 7}}, 1, {{0, 7}, {1, 7}, {2, 7}, {3, 7}}},
      {"unit 4 merges columns", {{0, 0}, {1, 5}, {3, -2}, {4, 1}}, 4,
       {{0, 0}, {1, 5}, {3, -2}, {4, 1}}},
      {"unit 4 drops inner points", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 4,
       {{0, 0}, {3, 3}, {4, 4}}},
      {"negative columns", {{-1, 0}, {-4, 3}, {-5, 1}, {-8, 2}, {-9, 0}}, 4,
       {{-1, 0}, {-4, 3}, {-5, 1}, {-8, 2}, {-9, 0}}},
      {"negative columns merge", {{-1, 0}, {-2, 1}, {-3, 2}, {-4, 3}}, 4, {{-1, 0}, {-4, 3}}},
      {"unit 0 is unit 1", {{0, 0}, {1, 1}, {1, 1}, {2, 2}}, 0, {{0, 0}, {1, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reduce(c.in, c.unit, {}, false), c.want) << c.name;
    EXPECT_EQ(reference(c.in, c.unit), c.want) << c.name << " (reference)";
  }
}

TEST(PolyReduce, EndWithoutALineEmitsNothingAndLinesStartAfresh) {
  Sink sink;
  VxPolyReduce r;
  vxP_reduce_init(&r, 1, Sink::emit, &sink);
  vxP_reduce_end(&r);
  EXPECT_TRUE(sink.chunks.empty());
  int x1[] = {0, 0, 0}, y1[] = {0, 5, 2};
  vxP_reduce_points(&r, x1, y1, 3);
  EXPECT_TRUE(vxP_reduce_continues(&r, 0, 2));
  EXPECT_FALSE(vxP_reduce_continues(&r, 0, 5));
  vxP_reduce_end(&r);
  EXPECT_FALSE(vxP_reduce_continues(&r, 0, 2));
  // A second line in the same column is not merged with the first.
  int x2[] = {0, 0}, y2[] = {9, 8};
  vxP_reduce_points(&r, x2, y2, 2);
  vxP_reduce_end(&r);
  ASSERT_EQ(sink.chunks.size(), 2u);
  EXPECT_EQ(sink.chunks[0], (Line{{0, 0}, {0, 5}, {0, 2}}));
  EXPECT_EQ(sink.chunks[1], (Line{{0, 9}, {0, 8}}));
}

// ---- Lines mapped by tables ----

// A random monotone map: cells of x rise in steps of random widths, rows of
// y fall; outside the tables the same steps go on.
struct RandomTable {
  int step_x, step_y;
  std::vector<short> cx, cy;
  VxReduceTable table;
  static int out_x(void* d, int x) {
    auto* m = static_cast<RandomTable*>(d);
    return x < 0 ? m->cx[0] - 1 - (-x - 1) / m->step_x
                 : m->cx.back() + 1 + (x - static_cast<int>(m->cx.size())) / m->step_x;
  }
  static int out_y(void* d, int y) {
    auto* m = static_cast<RandomTable*>(d);
    return y < 0 ? m->cy[0] + 1 + (-y - 1) / m->step_y
                 : m->cy.back() - 1 - (y - static_cast<int>(m->cy.size())) / m->step_y;
  }
  RandomTable(std::mt19937& rng, int nx, int ny) {
    step_x = 1 + static_cast<int>(rng() % 60);
    step_y = 1 + static_cast<int>(rng() % 60);
    int cell = 0;
    for (int x = 0; x < nx; x++) {
      if (rng() % static_cast<unsigned>(step_x) == 0) cell++;
      cx.push_back(static_cast<short>(cell));
    }
    cell = 500;
    for (int y = 0; y < ny; y++) {
      if (rng() % static_cast<unsigned>(step_y) == 0) cell--;
      cy.push_back(static_cast<short>(cell));
    }
    table = {cx.data(), nx - 1, cy.data(), ny - 1, out_x, out_y, this};
  }
  int cell_x(int x) const {
    return x >= 0 && x < static_cast<int>(cx.size()) ? cx[static_cast<size_t>(x)]
                                                      : out_x(const_cast<RandomTable*>(this), x);
  }
  int cell_y(int y) const {
    return y >= 0 && y < static_cast<int>(cy.size()) ? cy[static_cast<size_t>(y)]
                                                      : out_y(const_cast<RandomTable*>(this), y);
  }
};

// Coordinates of a dense line (many points to a cell), with runs, jumps and
// now and then points outside the tables.
std::vector<short> random_coords(std::mt19937& rng, int n, int size, bool is_x) {
  std::vector<short> v;
  int c = static_cast<int>(rng() % static_cast<unsigned>(size));
  for (int i = 0; i < n; i++) {
    switch (rng() % 12) {
      case 0: c = static_cast<int>(rng() % static_cast<unsigned>(size + 200)) - 100; break;
      case 1: break;
      default: c += is_x ? static_cast<int>(rng() % 3 == 0) : static_cast<int>(rng() % 41) - 20; break;
    }
    c = std::max(-150, std::min(size + 150, c));
    v.push_back(static_cast<short>(c));
  }
  return v;
}

TEST(PolyReduce, LinesMappedByTablesGiveTheirCellsReduction) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 300; round++) {
    int nx = 1 + static_cast<int>(rng() % 3000), ny = 1 + static_cast<int>(rng() % 3000);
    RandomTable m(rng, nx, ny);
    int n = 1 + static_cast<int>(rng() % 5000);
    std::vector<short> x = random_coords(rng, n, nx, true), y = random_coords(rng, n, ny, false);
    int unit = round % 7 == 0 ? 2 : 1;
    // The reference: the cells of the points through the plain entry.
    Sink want_sink, got_sink;
    VxPolyReduce want, got;
    vxP_reduce_init(&want, unit, Sink::emit, &want_sink);
    vxP_reduce_init(&got, unit, Sink::emit, &got_sink);
    std::vector<int> mx, my;
    for (size_t i = 0; i < x.size(); i++) {
      mx.push_back(m.cell_x(x[i]));
      my.push_back(m.cell_y(y[i]));
    }
    vxP_reduce_points(&want, mx.data(), my.data(), n);
    vxP_reduce_end(&want);
    // In driver-interface chunks, each starting again at the last point of
    // the one before, and now and then a point through the plain entry.
    for (int start = 0; start < n; start += 255) {
      int k = std::min(256, n - start);
      if (round % 5 == 1 && k > 1) {
        vxP_reduce_add(&got, mx[static_cast<size_t>(start)], my[static_cast<size_t>(start)]);
        vxP_reduce_table(&got, x.data() + start + 1, y.data() + start + 1, k - 1, &m.table);
      } else {
        vxP_reduce_table(&got, x.data() + start, y.data() + start, k, &m.table);
      }
      if (start + k >= n) break;
    }
    vxP_reduce_end(&got);
    ASSERT_EQ(got_sink.chunks, want_sink.chunks) << "round " << round;
  }
}

}  // namespace
