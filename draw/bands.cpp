#include "draw/bands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"
#include "data/records.h"
#include "draw/annotate.h"
#include "draw/fill.h"
#include "draw/line.h"

// The tracer works in grid coordinates: u along the first index i, v along
// the second j. A cell (i, j) has the corners 0 (i, j), 1 (i+1, j),
// 2 (i+1, j+1) and 3 (i, j+1), and its side s runs from corner s to corner
// s + 1, so that the sides go round the cell counter-clockwise. A point is
// high at level k when its value is at or above the level (above, for the
// highest level, so that values equal to it are in the highest band).
//
// A contour line runs with the high side on its left. Where it crosses an
// edge, the crossing is computed from the edge's own two ends, the same for
// both cells beside it, so every line and every band that meet there meet
// in one point. In a cell with four crossings (a saddle) the mean of the
// corners decides which way the lines turn, the same at every level. The
// band between levels k and k+1 is bounded by the lines at k (as they run)
// and at k+1 (run backwards), joined along the edge of the grid where the
// lines end there; its holes are cut open along a grid row to the boundary
// next to them, so that each part of a band is one polygon and no seam can
// show between its cells.

namespace {

enum VertexKind : unsigned char {
  ON_ROW,     // on an edge along u: v is whole
  ON_COLUMN,  // on an edge along v: u is whole
  CORNER,     // a grid point
  CUT,        // where a line is cut for a label
};

struct Vertex {
  double u, v;
  VertexKind kind;
};

// A side of a cell: the cell's number and the side 0..3.
struct Side {
  int cell = -1;
  int side = 0;
};

struct Line {
  std::vector<Vertex> points;
  bool closed = false;
  Side first, last;  // where an open line enters and leaves the grid
  // Ranges of points [a, b] between which the line is not drawn (labels).
  std::vector<std::pair<size_t, size_t>> gaps;
};

using Loop = std::vector<Vertex>;

// What every window shares of the grid's cells, found once: which are
// valid (all four corners finite), and the levels that cross each one,
// first .. last - 1.
struct Field {
  const VxBandGrid& g;
  const double* c;
  int n;
  int cells_u;
  bool all_valid = true;
  std::vector<unsigned char> valid;
  std::vector<unsigned short> first, last;

  Field(const VxBandGrid& grid, const double* levels, int nlevel)
      : g(grid), c(levels), n(nlevel), cells_u(grid.nx - 1) {
    size_t cells = static_cast<size_t>(grid.nx - 1) * (grid.ny - 1);
    valid.assign(cells, 0);
    first.assign(cells, 0);
    last.assign(cells, 0);
    for (int j = 0; j < grid.ny - 1; j++)
      for (int i = 0; i < grid.nx - 1; i++) {
        const double* col0 = grid.z + static_cast<size_t>(i) * grid.ny + j;
        const double* col1 = col0 + grid.ny;
        double a = col0[0], b = col1[0], d = col1[1], e = col0[1];
        size_t cell = static_cast<size_t>(j) * cells_u + i;
        if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(d) || !std::isfinite(e)) {
          all_valid = false;
          continue;
        }
        valid[cell] = 1;
        double lo = std::min(std::min(a, b), std::min(d, e));
        double hi = std::max(std::max(a, b), std::max(d, e));
        first[cell] = static_cast<unsigned short>(highs(lo));
        last[cell] = static_cast<unsigned short>(highs(hi));
      }
  }
  // How many levels value is high at: those are levels 0 .. that - 1.
  int highs(double value) const {
    int k = static_cast<int>(std::upper_bound(c, c + n, value) - c);
    if (k == n && !(value > c[n - 1])) k = n - 1;
    return k;
  }
};

// A window of cells of the grid: cells i0 .. i0 + cells_u - 1 along u and
// j0 .. j0 + cells_v - 1 along v.
struct Window {
  int i0, j0, cells_u, cells_v;
};

// The tracer of a window: its cells, edges and boundary are numbered
// within it, its points are in the grid's coordinates, and the cells
// outside it count as missing.
class Tracer {
 public:
  Tracer(const Field& f, const Window& w)
      : f_(f), g_(f.g), c_(f.c), n_(f.n), i0_(w.i0), j0_(w.j0), cx_(w.cells_u), cy_(w.cells_v),
        row_edges_(static_cast<size_t>(w.cells_u) * (w.cells_v + 1)),
        edges_(row_edges_ + static_cast<size_t>(cx_ + 1) * cy_) {
    // The boundary: the window's edge, and where there are missing values
    // the sides of the cells next to them.
    auto add = [&](int i, int j, int s) {
      int c = cell(i, j);
      if (valid(c) && neighbour(c, s) < 0) boundary_.push_back({c, s});
    };
    if (f.all_valid) {
      for (int i = 0; i < cx_; i++) add(i, 0, 0);
      for (int j = 0; j < cy_; j++) add(cx_ - 1, j, 1);
      for (int i = cx_ - 1; i >= 0; i--) add(i, cy_ - 1, 2);
      for (int j = cy_ - 1; j >= 0; j--) add(0, j, 3);
    } else {
      for (int j = 0; j < cy_; j++)
        for (int i = 0; i < cx_; i++)
          for (int s = 0; s < 4; s++) add(i, j, s);
    }
    for (size_t b = 0; b < boundary_.size(); b++)
      boundary_index_[edge(boundary_[b])] = static_cast<int>(b);
  }
  // The grid's cell of a cell of the window.
  size_t global(int c) const {
    return static_cast<size_t>(cj(c) + j0_) * f_.cells_u + ci(c) + i0_;
  }
  bool valid(int c) const { return f_.valid[global(c)] != 0; }

  double z(int i, int j) const {
    return g_.z[static_cast<size_t>(i + i0_) * g_.ny + j + j0_];
  }
  int cell(int i, int j) const { return j * cx_ + i; }
  int ci(int c) const { return c % cx_; }
  int cj(int c) const { return c / cx_; }
  bool high(double value, int k) const {
    return k == n_ - 1 ? value > c_[k] : value >= c_[k];
  }
  double corner(int c, int k) const {
    int i = ci(c), j = cj(c);
    switch (k & 3) {
      case 0: return z(i, j);
      case 1: return z(i + 1, j);
      case 2: return z(i + 1, j + 1);
      default: return z(i, j + 1);
    }
  }
  // The valid cell across side s of cell c, or -1.
  int neighbour(int c, int s) const {
    int i = ci(c), j = cj(c);
    switch (s) {
      case 0: j--; break;
      case 1: i++; break;
      case 2: j++; break;
      default: i--; break;
    }
    if (i < 0 || j < 0 || i >= cx_ || j >= cy_) return -1;
    int n = cell(i, j);
    return valid(n) ? n : -1;
  }
  // Edges: along u first (row edges), then along v.
  size_t edge(int c, int s) const {
    int i = ci(c), j = cj(c);
    switch (s) {
      case 0: return static_cast<size_t>(j) * cx_ + i;
      case 1: return row_edges_ + static_cast<size_t>(j) * (cx_ + 1) + i + 1;
      case 2: return static_cast<size_t>(j + 1) * cx_ + i;
      default: return row_edges_ + static_cast<size_t>(j) * (cx_ + 1) + i;
    }
  }
  size_t edge(Side s) const { return edge(s.cell, s.side); }
  size_t edges() const { return edges_; }
  // The two ends of an edge in its own order (increasing u or v).
  void edge_ends(size_t e, int* i0, int* j0, int* i1, int* j1) const {
    if (e < row_edges_) {
      *i0 = static_cast<int>(e % cx_);
      *j0 = static_cast<int>(e / cx_);
      *i1 = *i0 + 1;
      *j1 = *j0;
    } else {
      size_t f = e - row_edges_;
      *i0 = static_cast<int>(f % (cx_ + 1));
      *j0 = static_cast<int>(f / (cx_ + 1));
      *i1 = *i0;
      *j1 = *j0 + 1;
    }
  }
  // Where level k crosses edge e, as the fraction from its first end; -1
  // when it does not.
  double crossing(size_t e, int k) const {
    int i0, j0, i1, j1;
    edge_ends(e, &i0, &j0, &i1, &j1);
    double a = z(i0, j0), b = z(i1, j1);
    if (!std::isfinite(a) || !std::isfinite(b) || high(a, k) == high(b, k)) return -1;
    double t = (c_[k] - a) / (b - a);
    return std::min(1.0, std::max(0.0, t));
  }
  Vertex point(size_t e, double t) const {
    int i0, j0, i1, j1;
    edge_ends(e, &i0, &j0, &i1, &j1);
    if (e < row_edges_) return {i0_ + i0 + t, static_cast<double>(j0_ + j0), ON_ROW};
    return {static_cast<double>(i0_ + i0), j0_ + j0 + t, ON_COLUMN};
  }
  // Whether the line at level k enters cell c through side s (its high
  // end first, going round the cell).
  bool enters(int c, int s, int k) const {
    return high(corner(c, s), k) && !high(corner(c, s + 1), k);
  }
  // The side a line at level k that entered cell c by side s leaves by.
  int exit_side(int c, int s, int k) const {
    bool b[4];
    for (int q = 0; q < 4; q++) b[q] = high(corner(c, q), k);
    int count = 0, rising = -1;
    for (int q = 0; q < 4; q++)
      if (b[q] != b[(q + 1) & 3]) {
        count++;
        if (!b[q]) rising = q;
      }
    if (count == 2) return rising;
    double mean = (corner(c, 0) + corner(c, 1) + corner(c, 2) + corner(c, 3)) / 4;
    return high(mean, k) ? (s + 1) & 3 : (s + 3) & 3;
  }

  void trace_all(std::vector<std::vector<Line>>* lines) const;
  void trace(int c, int s, int k, std::vector<unsigned char>* seen, Line* line) const;

  const std::vector<Side>& boundary() const { return boundary_; }
  int boundary_index(size_t e) const { return boundary_index_.at(e); }
  // The boundary side that follows side s of the same boundary, going on
  // round the valid cells with them on the left.
  Side next_boundary(Side s) const {
    Side cand{s.cell, (s.side + 1) & 3};
    for (int turn = 0; turn < 4; turn++) {
      int n = neighbour(cand.cell, cand.side);
      if (n < 0) return cand;
      cand = {n, (((cand.side + 2) & 3) + 1) & 3};
    }
    return cand;
  }
  Vertex corner_point(int c, int k) const {
    k &= 3;
    int i = i0_ + ci(c) + (k == 1 || k == 2), j = j0_ + cj(c) + (k >= 2);
    return {static_cast<double>(i), static_cast<double>(j), CORNER};
  }
  int first_row() const { return j0_; }
  int rows() const { return cy_ + 1; }

 private:
  const Field& f_;
  const VxBandGrid& g_;
  const double* c_;
  int n_;
  int i0_, j0_;        // the window's first cell
  int cx_, cy_;        // cells along u and v
  size_t row_edges_;   // edges along u
  size_t edges_;       // all edges of the window
  std::vector<Side> boundary_;                     // sides of valid cells with no valid neighbour
  std::unordered_map<size_t, int> boundary_index_;  // by edge: its place in boundary_
};

// ---- Tracing ----

void Tracer::trace(int c, int s, int k, std::vector<unsigned char>* seen, Line* line) const {
  size_t start = edge(c, s);
  line->first = {c, s};
  line->points.push_back(point(start, crossing(start, k)));
  (*seen)[start] = 1;
  for (size_t steps = 0; steps <= edges(); steps++) {
    int out = exit_side(c, s, k);
    size_t e = edge(c, out);
    if (e == start) {
      line->closed = true;
      return;
    }
    line->points.push_back(point(e, crossing(e, k)));
    (*seen)[e] = 1;
    int n = neighbour(c, out);
    if (n < 0) {
      line->last = {c, out};
      return;
    }
    c = n;
    s = (out + 2) & 3;
  }
}

void Tracer::trace_all(std::vector<std::vector<Line>>* lines) const {
  lines->assign(static_cast<size_t>(n_), {});
  // The cells each level crosses.
  std::vector<std::vector<int>> crossed(static_cast<size_t>(n_));
  for (int j = 0; j < cy_; j++)
    for (int i = 0; i < cx_; i++) {
      int c = cell(i, j);
      size_t g = global(c);
      for (int k = f_.first[g]; k < f_.last[g]; k++) crossed[k].push_back(c);
    }
  std::vector<unsigned char> seen(edges());
  for (int k = 0; k < n_; k++) {
    std::vector<Line>& out = (*lines)[k];
    // The edges the level before passed, cleared.
    if (k > 0)
      for (int c : crossed[k - 1])
        for (int s = 0; s < 4; s++) seen[edge(c, s)] = 0;
    // Lines that enter from the boundary first: what is left is closed.
    for (const Side& b : boundary_) {
      size_t e = edge(b);
      if (seen[e] || !enters(b.cell, b.side, k)) continue;
      out.emplace_back();
      trace(b.cell, b.side, k, &seen, &out.back());
    }
    for (int c : crossed[k]) {
      for (int s = 0; s < 4; s++) {
        size_t e = edge(c, s);
        if (seen[e] || !enters(c, s, k) || neighbour(c, s) < 0) continue;
        out.emplace_back();
        trace(c, s, k, &seen, &out.back());
      }
    }
  }
}

// ---- World and page coordinates ----

double along(const double* a, int n, double w) {
  int i = std::min(std::max(static_cast<int>(std::floor(w)), 0), n - 2);
  return a[i] + (w - i) * (a[i + 1] - a[i]);
}

struct Mapper {
  const VxBandGrid& g;
  float world_x(const Vertex& p) const { return static_cast<float>(along(g.x, g.nx, p.u)); }
  float world_y(const Vertex& p) const { return static_cast<float>(along(g.y, g.ny, p.v)); }
  double mm_x(const Vertex& p) const { return vxP_world_to_mm_x(world_x(p)); }
  double mm_y(const Vertex& p) const { return vxP_world_to_mm_y(world_y(p)); }
};

// ---- Bands ----

// The loops that bound the part of the grid between levels k and top
// (k < top), each with the part on its left: outer loops counter-clockwise,
// holes clockwise. The levels between the two do not matter.
std::vector<Loop> band_loops(const Tracer& t, const std::vector<std::vector<Line>>& lines,
                             int k, int top, std::vector<int>* stamp) {
  std::vector<Loop> loops;
  const int ends[2] = {k, top};
  // The pieces: the open lines at level k as they run, those at top
  // backwards. Where each begins, by its boundary edge.
  struct Piece {
    const Line* line;
    bool reversed;
  };
  std::vector<Piece> pieces;
  std::unordered_map<size_t, size_t> begins;
  for (int end = 0; end < 2; end++)
    for (const Line& l : lines[ends[end]]) {
      if (l.closed) {
        Loop loop = l.points;
        if (end) std::reverse(loop.begin(), loop.end());
        loops.push_back(std::move(loop));
        continue;
      }
      Piece p{&l, end == 1};
      begins[t.edge(p.reversed ? l.last : l.first) * 2 + end] = pieces.size();
      pieces.push_back(p);
    }
  std::vector<unsigned char> used(pieces.size());
  const size_t limit = t.boundary().size() * 4 + pieces.size() + 8;
  for (size_t first = 0; first < pieces.size(); first++) {
    if (used[first]) continue;
    Loop loop;
    size_t at = first;
    bool complete = false;
    for (size_t steps = 0; steps < limit; steps++) {
      used[at] = 1;
      const Piece& p = pieces[at];
      const std::vector<Vertex>& pts = p.line->points;
      if (p.reversed)
        loop.insert(loop.end(), pts.rbegin(), pts.rend());
      else
        loop.insert(loop.end(), pts.begin(), pts.end());
      // Along the boundary, with the grid on the left, to the next crossing
      // of either level.
      Side side = p.reversed ? p.line->first : p.line->last;
      size_t e = t.edge(side);
      int level = p.reversed ? top : k;
      double pos = t.crossing(e, level);
      bool strict = true;
      size_t next = pieces.size();
      for (size_t walk = 0; walk < limit && next == pieces.size(); walk++) {
        e = t.edge(side);
        (*stamp)[t.boundary_index(e)] = k;
        int dir = side.side < 2 ? 1 : -1;
        double best = 2;
        int found = -1;
        for (int end = 0; end < 2; end++) {
          double c = t.crossing(e, ends[end]);
          if (c < 0) continue;
          double ahead = (c - pos) * dir;
          if ((strict ? ahead > 0 : ahead >= 0) && ahead < best) {
            best = ahead;
            found = end;
          }
        }
        if (found >= 0) {
          auto it = begins.find(e * 2 + found);
          if (it == begins.end()) break;
          next = it->second;
          break;
        }
        loop.push_back(t.corner_point(side.cell, side.side + 1));
        side = t.next_boundary(side);
        pos = side.side < 2 ? 0.0 : 1.0;
        strict = false;
      }
      if (next == pieces.size()) break;
      if (next == first) {
        complete = true;
        break;
      }
      if (used[next]) break;
      at = next;
    }
    if (complete) loops.push_back(std::move(loop));
  }
  // Boundaries wholly inside the part, which no line reaches.
  const std::vector<Side>& boundary = t.boundary();
  for (size_t b = 0; b < boundary.size(); b++) {
    if ((*stamp)[b] == k) continue;
    Side side = boundary[b];
    size_t e = t.edge(side);
    if (t.crossing(e, k) >= 0 || t.crossing(e, top) >= 0) continue;
    double value = t.corner(side.cell, side.side);
    if (!t.high(value, k) || t.high(value, top)) continue;
    Loop loop;
    for (size_t steps = 0; steps <= boundary.size(); steps++) {
      (*stamp)[t.boundary_index(t.edge(side))] = k;
      loop.push_back(t.corner_point(side.cell, side.side + 1));
      side = t.next_boundary(side);
      if (side.cell == boundary[b].cell && side.side == boundary[b].side) break;
    }
    loops.push_back(std::move(loop));
  }
  return loops;
}

double signed_area(const Loop& loop) {
  double a = 0;
  for (size_t i = 0, n = loop.size(); i < n; i++) {
    const Vertex& p = loop[i];
    const Vertex& q = loop[(i + 1) % n];
    a += p.u * q.v - q.u * p.v;
  }
  return a / 2;
}

// Writes loop l from vertex start round to it (and, for a hole, to the
// start again), and at each vertex where a hole joins the hole and back
// to the vertex. The points on the cuts are never left out as straight
// corners.
template <class Joints>
void write_loop(const std::vector<Loop>& loops, const Joints& joints, int l, int start, bool hole,
                Loop* poly) {
  const Loop& loop = loops[l];
  int n = static_cast<int>(loop.size());
  for (int step = 0; step < n + (hole ? 1 : 0); step++) {
    int index = (start + step) % n;
    Vertex v = loop[index];
    bool cut = hole && (step == 0 || step == n);
    for (const auto& j : joints[l])
      if (j.at == index) cut = true;
    if (cut && v.kind == CORNER) v.kind = CUT;
    poly->push_back(v);
    if (step == n) break;
    for (const auto& j : joints[l]) {
      if (j.at != index) continue;
      write_loop(loops, joints, j.hole, j.from, true, poly);
      poly->push_back(v);
    }
  }
}

// The polygons of a band: each outer loop with the holes inside it joined
// to it. A hole is joined at its leftmost point on a grid row to the
// nearest point of the band's boundary to its left on that row: lines and
// boundary cross a row only at such points, so the cut runs inside the
// band.
std::vector<Loop> band_polygons(std::vector<Loop> loops, int first_row, int rows) {
  struct RowPoint {
    double u;
    int loop;
    int index;
  };
  std::vector<std::vector<RowPoint>> on_row(static_cast<size_t>(rows));
  std::vector<double> area(loops.size());
  for (size_t l = 0; l < loops.size(); l++) {
    area[l] = signed_area(loops[l]);
    for (size_t i = 0; i < loops[l].size(); i++) {
      const Vertex& p = loops[l][i];
      if (p.kind != ON_ROW && p.kind != CORNER) continue;
      int r = static_cast<int>(p.v) - first_row;
      if (r >= 0 && r < rows)
        on_row[r].push_back({p.u, static_cast<int>(l), static_cast<int>(i)});
    }
  }
  for (auto& row : on_row)
    std::sort(row.begin(), row.end(), [](const RowPoint& a, const RowPoint& b) { return a.u < b.u; });
  // The holes joined at each vertex of each loop: {vertex, hole, the
  // hole's vertex on the cut}.
  struct Joint {
    int at, hole, from;
  };
  std::vector<std::vector<Joint>> joints(loops.size());
  std::vector<unsigned char> joined(loops.size());
  for (size_t l = 0; l < loops.size(); l++) {
    if (area[l] >= 0 || loops[l].empty()) continue;
    int from = -1;
    for (size_t i = 0; i < loops[l].size(); i++) {
      const Vertex& p = loops[l][i];
      if ((p.kind == ON_ROW || p.kind == CORNER) && (from < 0 || p.u < loops[l][from].u))
        from = static_cast<int>(i);
    }
    if (from < 0) continue;
    const Vertex& p = loops[l][from];
    const std::vector<RowPoint>& row = on_row[static_cast<int>(p.v) - first_row];
    auto it = std::lower_bound(row.begin(), row.end(), p.u,
                               [](const RowPoint& a, double u) { return a.u < u; });
    if (it == row.begin()) continue;
    --it;
    if (it->loop == static_cast<int>(l)) continue;
    joints[it->loop].push_back({it->index, static_cast<int>(l), from});
    joined[l] = 1;
  }
  std::vector<Loop> out;
  for (size_t l = 0; l < loops.size(); l++) {
    if (area[l] < 0 || loops[l].size() < 3) continue;
    Loop poly;
    write_loop(loops, joints, static_cast<int>(l), 0, false, &poly);
    out.push_back(std::move(poly));
  }
  return out;
}

// Leaves out the grid corners that lie on a straight run of the boundary.
void drop_straight_corners(Loop* poly) {
  Loop out;
  out.reserve(poly->size());
  for (const Vertex& p : *poly) {
    while (out.size() >= 2) {
      const Vertex& a = out[out.size() - 2];
      const Vertex& b = out.back();
      bool straight = (a.u == b.u && b.u == p.u) || (a.v == b.v && b.v == p.v);
      if (b.kind != CORNER || !straight) break;
      out.pop_back();
    }
    out.push_back(p);
  }
  poly->swap(out);
}

// ---- Labels ----

// The points a label cut puts into a line, by the segment they lie on (its
// two ends, as the line runs): the bands that the line bounds take them too.
struct SegmentKey {
  double au, av, bu, bv;
  bool operator==(const SegmentKey& o) const {
    return au == o.au && av == o.av && bu == o.bu && bv == o.bv;
  }
};
struct SegmentHash {
  size_t operator()(const SegmentKey& k) const {
    std::hash<double> h;
    size_t s = h(k.au);
    for (double v : {k.av, k.bu, k.bv}) s = s * 1000003u ^ h(v);
    return s;
  }
};
using CutMap = std::unordered_map<SegmentKey, std::vector<Vertex>, SegmentHash>;

// Puts the cut points of map into the line where its segments have them.
void put_cuts(const CutMap& cuts, Line* line) {
  if (cuts.empty()) return;
  std::vector<Vertex>& pts = line->points;
  size_t n = pts.size();
  if (n < 2) return;
  std::vector<Vertex> out;
  out.reserve(n);
  size_t segments = line->closed ? n : n - 1;
  for (size_t i = 0; i < n; i++) {
    out.push_back(pts[i]);
    if (i >= segments) continue;
    const Vertex& a = pts[i];
    const Vertex& b = pts[(i + 1) % n];
    auto it = cuts.find({a.u, a.v, b.u, b.v});
    if (it != cuts.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  }
  pts.swap(out);
}

struct Placed {
  double box[4];
};

bool boxes_meet(const double* a, const double* b) {
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// A label of the given extent at arc length s of a line whose points are
// at page positions (px, py) with arc lengths arc: its centre, direction
// and box, and how far the line strays from the straight under it.
struct Spot {
  double x, y, dx, dy, stray;
  double s;  // arc length of the centre
  double box[4];
};

// The point at arc length s: segment index and fraction.
void at_arc(const std::vector<double>& arc, double s, size_t* seg, double* f) {
  size_t i = static_cast<size_t>(std::upper_bound(arc.begin(), arc.end(), s) - arc.begin());
  if (i == 0) i = 1;
  if (i >= arc.size()) i = arc.size() - 1;
  double len = arc[i] - arc[i - 1];
  *seg = i - 1;
  *f = len > 0 ? (s - arc[i - 1]) / len : 0;
}

bool spot_at(const std::vector<double>& px, const std::vector<double>& py,
             const std::vector<double>& arc, double s, const VxTextExtent& ext, Spot* out) {
  double half = ext.length / 2;
  size_t sa, sb, sc;
  double fa, fb, fc;
  at_arc(arc, s - half, &sa, &fa);
  at_arc(arc, s + half, &sb, &fb);
  at_arc(arc, s, &sc, &fc);
  double ax = px[sa] + fa * (px[sa + 1] - px[sa]), ay = py[sa] + fa * (py[sa + 1] - py[sa]);
  double bx = px[sb] + fb * (px[sb + 1] - px[sb]), by = py[sb] + fb * (py[sb + 1] - py[sb]);
  double dx = bx - ax, dy = by - ay;
  double d = std::hypot(dx, dy);
  if (!(d > 0.5 * ext.length)) return false;
  dx /= d;
  dy /= d;
  // Upright: never reading from right to left.
  if (dx < 0 || (dx == 0 && dy < 0)) {
    dx = -dx;
    dy = -dy;
  }
  double stray = 0;
  for (size_t i = sa + 1; i <= sb; i++)
    stray = std::max(stray, std::fabs((px[i] - ax) * dy - (py[i] - ay) * dx));
  out->s = s;
  out->x = px[sc] + fc * (px[sc + 1] - px[sc]);
  out->y = py[sc] + fc * (py[sc + 1] - py[sc]);
  out->dx = dx;
  out->dy = dy;
  out->stray = stray;
  // The box of the turned text: along (dx, dy) half its length each way,
  // across it its reach above (to the left) and below.
  double nx = -dy, ny = dx;
  double xs[4], ys[4];
  for (int q = 0; q < 4; q++) {
    double a = (q & 1) ? half : -half;
    double b = (q & 2) ? ext.above : -ext.below;
    xs[q] = out->x + a * dx + b * nx;
    ys[q] = out->y + a * dy + b * ny;
  }
  out->box[0] = *std::min_element(xs, xs + 4);
  out->box[1] = *std::min_element(ys, ys + 4);
  out->box[2] = *std::max_element(xs, xs + 4);
  out->box[3] = *std::max_element(ys, ys + 4);
  return true;
}

// Places the labels of level k on its lines: about one for every stretch
// of `spacing` mm, each where the line runs straightest near its place,
// inside the frame and clear of the labels placed so far and of avoid.
// Each label cuts its line (points inserted, a gap recorded).
void place_labels(std::vector<Line>* lines, int k, const std::string& text, const Mapper& map,
                  const double* frame, double spacing, std::vector<Placed>* placed,
                  std::vector<VxBandLabel>* labels, std::vector<Spot>* spots, CutMap* cutmap) {
  VxTextExtent ext;
  vxP_text_extent(text.c_str(), &ext);
  if (!(ext.length > 0)) return;
  double height = ext.above + ext.below;
  // Room between the text and its line's ends, so that a minus sign at
  // either end is not taken for a piece of the line.
  double gap = 0.5 * height;
  for (Line& line : *lines) {
    std::vector<Vertex>& pts = line.points;
    if (pts.size() < 2) continue;
    std::vector<double> px, py, arc;
    size_t n = pts.size() + (line.closed ? 1 : 0);
    px.reserve(n);
    py.reserve(n);
    arc.reserve(n);
    for (size_t i = 0; i < n; i++) {
      const Vertex& p = pts[i % pts.size()];
      px.push_back(map.mm_x(p));
      py.push_back(map.mm_y(p));
      arc.push_back(i == 0 ? 0 : arc.back() + std::hypot(px[i] - px[i - 1], py[i] - py[i - 1]));
    }
    double total = arc.back();
    double need = ext.length + 2 * gap;
    if (total < 1.5 * need) continue;
    int count = std::max(1, static_cast<int>(total / spacing));
    std::vector<std::pair<double, double>> cuts;
    for (int c = 0; c < count; c++) {
      double target = (c + 0.5) * total / count;
      double reach = 0.5 * total / count;
      Spot best{};
      double best_score = -1;
      const int tries = 24;
      for (int q = 0; q <= tries; q++) {
        double s = target + reach * (2.0 * q / tries - 1);
        if (s - need / 2 < 0 || s + need / 2 > total) continue;
        Spot spot;
        if (!spot_at(px, py, arc, s, ext, &spot)) continue;
        if (spot.stray > 0.9 * height) continue;
        const double m = 0.2 * height;
        if (spot.box[0] < frame[0] + m || spot.box[2] > frame[1] - m || spot.box[1] < frame[2] + m ||
            spot.box[3] > frame[3] - m)
          continue;
        bool clear = true;
        for (const Placed& other : *placed)
          if (boxes_meet(spot.box, other.box)) clear = false;
        if (!clear) continue;
        double score = spot.stray + 0.02 * std::fabs(s - target);
        if (best_score < 0 || score < best_score) {
          best_score = score;
          best = spot;
        }
      }
      if (best_score < 0) continue;
      Placed p;
      const double m = 0.3 * height;
      p.box[0] = best.box[0] - m;
      p.box[1] = best.box[1] - m;
      p.box[2] = best.box[2] + m;
      p.box[3] = best.box[3] + m;
      placed->push_back(p);
      cuts.push_back({best.s - ext.length / 2 - gap, best.s + ext.length / 2 + gap});
      VxBandLabel label{};
      label.level = k;
      label.x = (best.x - vxsc->wm_xoff) / vxsc->wm_xscl;
      label.y = (best.y - vxsc->wm_yoff) / vxsc->wm_yscl;
      label.angle = std::atan2(best.dy, best.dx) * 180 / M_PI;
      std::copy(best.box, best.box + 4, label.box);
      labels->push_back(label);
      spots->push_back(best);
    }
    if (cuts.empty()) continue;
    // The points of the line with the cuts put in, in order of arc length;
    // cuts that overlap are one.
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> marks;
    for (const auto& cut : cuts) {
      if (!marks.empty() && cut.first <= marks.back()) {
        marks.back() = std::max(marks.back(), cut.second);
        continue;
      }
      marks.push_back(cut.first);
      marks.push_back(cut.second);
    }
    std::vector<Vertex> out;
    out.reserve(pts.size() + marks.size());
    size_t mark = 0;
    std::vector<size_t> at;
    for (size_t i = 0; i + 1 < n; i++) {
      out.push_back(pts[i]);
      while (mark < marks.size() && marks[mark] < arc[i + 1]) {
        double len = arc[i + 1] - arc[i];
        double f = len > 0 ? (marks[mark] - arc[i]) / len : 0;
        const Vertex& a = pts[i];
        const Vertex& b = pts[(i + 1) % pts.size()];
        at.push_back(out.size());
        out.push_back({a.u + f * (b.u - a.u), a.v + f * (b.v - a.v), CUT});
        (*cutmap)[{a.u, a.v, b.u, b.v}].push_back(out.back());
        mark++;
      }
    }
    if (!line.closed) out.push_back(pts.back());
    for (size_t q = 0; q + 1 < at.size(); q += 2) line.gaps.push_back({at[q], at[q + 1]});
    pts.swap(out);
  }
}

// ---- Pieces of the bands ----
//
// A device takes at most VX_MAX_POINTS points in one polygon, and a larger
// one is cut into pieces that meet along cuts where an anti-aliased device
// would show a seam. So the bands are made window by window of the grid,
// each window small enough for its polygons, and the windows overlap by a
// few cells, painted twice in the same colour, so that no seam can show
// between them. A grid line meets the lines of the bands only at their
// points, so the polygons of every window have the points of the lines
// exactly.

// Cells of overlap between windows: about 0.15 mm on the page (a pixel at
// 170 dots per inch), at least one cell.
int overlap_cells(const VxBandGrid& g) {
  double du = std::fabs((g.x[g.nx - 1] - g.x[0]) / (g.nx - 1) * vxsc->wm_xscl);
  double dv = std::fabs((g.y[g.ny - 1] - g.y[0]) / (g.ny - 1) * vxsc->wm_yscl);
  double cell = std::min(du, dv);
  if (!(cell > 0)) return 1;
  return std::max(1, std::min(6, static_cast<int>(std::ceil(0.15 / cell))));
}

class BandPieces {
 public:
  BandPieces(const Field& f, const CutMap& cuts, int overlap,
             std::vector<std::vector<Loop>>* out)
      : f_(f), g_(f.g), n_(f.n), cuts_(cuts), overlap_(overlap), out_(out),
        sums_(static_cast<size_t>(f.g.nx) * f.g.ny, 0) {
    // How many levels cross each cell, at most two (one band's), summed
    // over the cells below and to the left: the points a window's polygons
    // take, about.
    for (int j = 0; j < g_.ny - 1; j++)
      for (int i = 0; i < g_.nx - 1; i++) {
        size_t c = static_cast<size_t>(j) * f.cells_u + i;
        int w = std::min(2, f.last[c] - f.first[c]);
        sum(i + 1, j + 1) = w + sum(i, j + 1) + sum(i + 1, j) - sum(i, j);
      }
  }

  // Makes the polygons of the bands in the window, in smaller windows
  // where they would have too many points.
  void split(const Window& w) {
    if ((w.cells_u > 1 || w.cells_v > 1) && estimate(w) > kTarget) {
      halve(w);
      return;
    }
    std::vector<std::vector<Line>> lines;
    Tracer tracer(f_, w);
    tracer.trace_all(&lines);
    for (auto& level : lines)
      for (Line& line : level) put_cuts(cuts_, &line);
    std::vector<int> stamp(tracer.boundary().size(), -1);
    std::vector<std::vector<Loop>> made(out_->size());
    for (int k = 0; k + 1 < n_; k++) {
      // Each band is painted with all above it, which are painted after
      // it and cover it up to their edges: no ground can show between two
      // bands.
      made[k] = band_polygons(band_loops(tracer, lines, k, n_ - 1, &stamp), tracer.first_row(),
                              tracer.rows());
      for (Loop& poly : made[k]) {
        drop_straight_corners(&poly);
        if (poly.size() > static_cast<size_t>(VX_MAX_POINTS) - 2 && (w.cells_u > 1 || w.cells_v > 1)) {
          halve(w);
          return;
        }
      }
    }
    // Below a band that covers the whole window nothing shows.
    size_t from = 0;
    for (size_t k = 0; k < made.size(); k++)
      if (made[k].size() == 1 && covers(w, made[k][0])) from = k;
    for (size_t k = from; k < made.size(); k++)
      for (Loop& poly : made[k]) (*out_)[k].push_back(std::move(poly));
  }

 private:
  static constexpr long kTarget = 180;

  long& sum(int i, int j) { return sums_[static_cast<size_t>(j) * g_.nx + i]; }
  // Whether the polygon is the window's own rectangle.
  static bool covers(const Window& w, const Loop& poly) {
    if (poly.size() != 4) return false;
    for (const Vertex& p : poly)
      if (p.kind != CORNER ||
          (p.u != w.i0 && p.u != w.i0 + w.cells_u) || (p.v != w.j0 && p.v != w.j0 + w.cells_v))
        return false;
    return true;
  }
  long estimate(const Window& w) {
    int i1 = w.i0 + w.cells_u, j1 = w.j0 + w.cells_v;
    return sum(i1, j1) - sum(w.i0, j1) - sum(i1, w.j0) + sum(w.i0, w.j0);
  }
  // Splits the window across its longer side into two that overlap.
  void halve(const Window& w) {
    bool along_u = w.cells_u >= w.cells_v;
    int n = along_u ? w.cells_u : w.cells_v;
    int mid = n / 2;
    int grow = std::min(overlap_, std::max(0, std::min(mid, n - mid) - 1));
    int a_end = std::min(n, mid + (grow + 1) / 2), b_start = std::max(0, mid - grow / 2);
    Window a = w, b = w;
    if (along_u) {
      a.cells_u = a_end;
      b.i0 = w.i0 + b_start;
      b.cells_u = n - b_start;
    } else {
      a.cells_v = a_end;
      b.j0 = w.j0 + b_start;
      b.cells_v = n - b_start;
    }
    split(a);
    split(b);
  }

  const Field& f_;
  const VxBandGrid& g_;
  int n_;
  const CutMap& cuts_;
  int overlap_;
  std::vector<std::vector<Loop>>* out_;
  std::vector<long> sums_;  // (nx) x (ny): sum(i, j) over the cells below i and j
};

// ---- Drawing ----

// The pen as it is, to put back after the bands' colours.
struct Pen {
  int icol0, icol1, map;
  VxColour colour;
  Pen() : icol0(vxsc->icol0), icol1(vxsc->icol1), map(vxsc->current_map), colour(vxsc->current_colour) {}
  void restore() const {
    if (map == 1 && vxsc->ncol1 > 0)
      vxcol1((icol1 + 0.5f) / vxsc->ncol1);
    else if (icol0 == 128 || icol0 >= vxsc->ncol0)
      vxrgb1(colour.r, colour.g, colour.b);
    else
      vxcol0(icol0);
  }
};

void fill_loop(const Loop& poly, const Mapper& map) {
  if (poly.size() < 3) return;
  std::vector<float> x(poly.size()), y(poly.size());
  for (size_t i = 0; i < poly.size(); i++) {
    x[i] = map.world_x(poly[i]);
    y[i] = map.world_y(poly[i]);
  }
  vxfill(static_cast<int>(x.size()), x.data(), y.data());
}

// Draws the points a..b of a line (indices into points, wrapping round a
// closed line).
void draw_run(const Line& line, size_t a, size_t b, const Mapper& map) {
  size_t n = line.points.size();
  if (b <= a) return;
  std::vector<float> x, y;
  x.reserve(b - a + 1);
  y.reserve(b - a + 1);
  for (size_t i = a; i <= b; i++) {
    const Vertex& p = line.points[i % n];
    x.push_back(map.world_x(p));
    y.push_back(map.world_y(p));
  }
  vxline(static_cast<int>(x.size()), x.data(), y.data());
}

void draw_line(const Line& line, const Mapper& map) {
  size_t n = line.points.size();
  if (n < 2) return;
  size_t last = line.closed ? n : n - 1;
  size_t from = 0;
  for (const auto& gap : line.gaps) {
    draw_run(line, from, gap.first, map);
    from = gap.second;
  }
  draw_run(line, from, last, map);
}

bool monotonic(const double* a, int n) {
  bool up = a[1] > a[0];
  for (int i = 1; i < n; i++) {
    if (!std::isfinite(a[i]) || !std::isfinite(a[i - 1])) return false;
    if (up ? !(a[i] > a[i - 1]) : !(a[i] < a[i - 1])) return false;
  }
  return true;
}

}  // namespace

bool vxbands(const VxBandGrid& grid, const double* levels, int nlevel, int opt,
             const std::vector<std::string>& texts, const std::vector<double>& avoid,
             std::vector<VxBandLabel>* labels) {
  if (vxsc->level < 3) {
    vxabort("vxbands: Please set up window first");
    return false;
  }
  if (grid.nx < 2 || grid.ny < 2) {
    vxabort("vxbands: The grid needs two points or more each way");
    return false;
  }
  if (!monotonic(grid.x, grid.nx) || !monotonic(grid.y, grid.ny)) {
    vxabort("vxbands: x and y must each be strictly increasing or decreasing");
    return false;
  }
  if (nlevel < 2) {
    vxabort("vxbands: Two levels or more are needed");
    return false;
  }
  for (int k = 0; k < nlevel; k++)
    if (!std::isfinite(levels[k]) || (k > 0 && !(levels[k] > levels[k - 1]))) {
      vxabort("vxbands: The levels must be increasing");
      return false;
    }
  Window whole{0, 0, grid.nx - 1, grid.ny - 1};
  std::vector<std::vector<Line>> lines;
  Field field(grid, levels, nlevel);
  Tracer(field, whole).trace_all(&lines);
  Mapper map{grid};

  // Labels first: their cuts are points of the bands' edges too.
  std::vector<VxBandLabel> placed_labels;
  std::vector<Spot> spots;
  CutMap cutmap;
  if (opt & VX_BANDS_LABELS) {
    double frame[4] = {vxP_ndc_to_mm_x(vxsc->vpd_xmin), vxP_ndc_to_mm_x(vxsc->vpd_xmax),
                       vxP_ndc_to_mm_y(vxsc->vpd_ymin), vxP_ndc_to_mm_y(vxsc->vpd_ymax)};
    double spacing = 0.5 * std::hypot(frame[1] - frame[0], frame[3] - frame[2]);
    std::vector<Placed> placed;
    for (size_t a = 0; a + 3 < avoid.size(); a += 4) {
      Placed p;
      std::copy(avoid.begin() + static_cast<long>(a), avoid.begin() + static_cast<long>(a) + 4, p.box);
      placed.push_back(p);
    }
    for (int k = 0; k < nlevel && k < static_cast<int>(texts.size()); k++)
      if (!texts[k].empty())
        place_labels(&lines[k], k, texts[k], map, frame, spacing, &placed, &placed_labels, &spots,
                     &cutmap);
  }

  Pen pen;
  if (opt & VX_BANDS_FILL) {
    int bands = nlevel - 1;
    std::vector<std::vector<Loop>> pieces(static_cast<size_t>(bands));
    BandPieces(field, cutmap, overlap_cells(grid), &pieces).split(whole);
    for (int k = 0; k < bands; k++) {
      if (pieces[k].empty()) continue;
      vxcol1(bands > 1 ? static_cast<float>(k) / (bands - 1) : 0.0f);
      for (const Loop& poly : pieces[k]) fill_loop(poly, map);
    }
    pen.restore();
  }
  auto level_colour = [&](int k) {
    if (opt & VX_BANDS_BY_LEVEL) vxcol1(static_cast<float>(k) / (nlevel - 1));
  };
  if (opt & VX_BANDS_LINES) {
    for (int k = 0; k < nlevel; k++) {
      if (lines[k].empty()) continue;
      level_colour(k);
      for (const Line& line : lines[k]) draw_line(line, map);
    }
    pen.restore();
  }
  for (size_t i = 0; i < placed_labels.size(); i++) {
    const VxBandLabel& label = placed_labels[i];
    const Spot& spot = spots[i];
    level_colour(label.level);
    vxptex(static_cast<float>(label.x), static_cast<float>(label.y),
           static_cast<float>(spot.dx / vxsc->wm_xscl), static_cast<float>(spot.dy / vxsc->wm_yscl),
           0.5f, texts[label.level].c_str());
  }
  if (!placed_labels.empty()) pen.restore();
  if (labels) labels->insert(labels->end(), placed_labels.begin(), placed_labels.end());
  return true;
}
