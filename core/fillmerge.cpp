// Fills merged at the driver interface (core/fillmerge.h).
#include "core/fillmerge.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/clip.h"
#include "core/rounding.h"
#include "core/transform.h"
#include "core/vxstream.h"
#include "data/records.h"

namespace {

// A device point packed in 32 bits, ordered by x and then y; an edge packed
// in 64, its start in the high half.
using Point = uint32_t;
using Edge = uint64_t;

inline Point pack(int x, int y) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(x + 32768)) << 16) |
         static_cast<uint16_t>(y + 32768);
}
inline int px(Point p) { return static_cast<int>(p >> 16) - 32768; }
inline int py(Point p) { return static_cast<int>(p & 0xffff) - 32768; }
inline Edge edge(Point a, Point b) { return (static_cast<Edge>(a) << 32) | b; }
inline Point from(Edge e) { return static_cast<Point>(e >> 32); }
inline Point to(Edge e) { return static_cast<Point>(e); }

// Points kept by a batch before it is merged: about 32 MB of edges.
constexpr size_t kBatchEdges = size_t{1} << 22;
// Polygons up to this many points that are not convex are checked for
// crossings one side against another.
constexpr int kSimpleCheckPoints = 32;

inline int64_t cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

// The side of line a-b that c is on: positive to the left.
inline int64_t side(const int* x, const int* y, int a, int b, int c) {
  return cross(x[b] - x[a], y[b] - y[a], x[c] - x[a], y[c] - y[a]);
}

// Whether segments a-b and c-d meet, ends included.
bool segments_meet(const int* x, const int* y, int a, int b, int c, int d) {
  int64_t d1 = side(x, y, c, d, a), d2 = side(x, y, c, d, b);
  int64_t d3 = side(x, y, a, b, c), d4 = side(x, y, a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  auto on = [&](int p, int q, int r, int64_t s) {  // r on segment p-q, given collinear
    return s == 0 && std::min(x[p], x[q]) <= x[r] && x[r] <= std::max(x[p], x[q]) &&
           std::min(y[p], y[q]) <= y[r] && y[r] <= std::max(y[p], y[q]);
  };
  return on(c, d, a, d1) || on(c, d, b, d2) || on(a, b, c, d3) || on(a, b, d, d4);
}

// Whether no side of the closed polygon meets another but where
// neighbours share their corner, and no two neighbours double back.
bool simple(const int* x, const int* y, int m) {
  for (int i = 0; i < m; i++) {
    int a = i, b = (i + 1) % m, c = (i + 2) % m;
    // A turn straight back lays two sides over each other.
    if (side(x, y, a, b, c) == 0 &&
        (int64_t{x[b]} - x[a]) * (x[c] - x[b]) + (int64_t{y[b]} - y[a]) * (y[c] - y[b]) < 0)
      return false;
    for (int j = i + 2; j < m; j++) {
      if (i == 0 && j == m - 1) continue;
      if (segments_meet(x, y, i, (i + 1) % m, j, (j + 1) % m)) return false;
    }
  }
  return true;
}

// The polygon's distinct points (no point repeating the one before, nor the
// last the first) into cx, cy, and how it winds, as vxP_polygon_winding.
int clean_winding(const short* x, const short* y, int n, int* cx, int* cy, int* m) {
  int k = 0;
  for (int i = 0; i < n; i++) {
    if (k > 0 && x[i] == cx[k - 1] && y[i] == cy[k - 1]) continue;
    cx[k] = x[i];
    cy[k] = y[i];
    k++;
  }
  while (k > 1 && cx[k - 1] == cx[0] && cy[k - 1] == cy[0]) k--;
  *m = k;
  if (k < 3) return 0;
  int64_t area = vxP_polygon_area2(cx, cy, k);
  if (area == 0) {
    // No area: nothing when the points lie on one line, else lobes that
    // wind both ways.
    for (int i = 2; i < k; i++)
      if (side(cx, cy, 0, 1, i) != 0) return 2;
    return 0;
  }
  int sign = area > 0 ? 1 : -1;
  if (vxP_convex(cx, cy, k)) return sign;
  if (k <= kSimpleCheckPoints && simple(cx, cy, k)) return sign;
  return 2;
}

}  // namespace

int vxP_polygon_winding(const short* x, const short* y, int n) {
  if (n < 3 || n > VX_MAX_POINTS) return n < 3 ? 0 : 2;
  int cx[VX_MAX_POINTS], cy[VX_MAX_POINTS], m;
  return clean_winding(x, y, n, cx, cy, &m);
}

// The fills of one pen in a batch.
struct Band {
  std::vector<Edge> edges;  // every side of its fills, turned the way the first winds
  // The way the first fill winds, which the others are turned to: the
  // sides keep the way a run of alike fills draws them, and so the points
  // where the clip cuts them.
  int sign = 0;
  // The pen they were drawn with: a state change flushes the batch once the
  // stream holds the new pen, and a driver that opens its page for them
  // takes the pen from the stream.
  VxColour colour{};
  int width = 0;
};

struct VxFillBatch {
  // The fills taken: one band, or the bands of a plot (fill_bands), one
  // for each pen, in order.
  std::vector<Band> bands;
  size_t edges = 0;  // of all bands
  int di_flags = 0;  // the transforms they were taken under
  // The pen's state changes the driver has not been told of (fill_bands):
  // the last colour's op, and whether the width changed.
  int colour_op = 0;
  bool width_changed = false;
  // Work areas of a merge, kept from one to the next.
  std::vector<Edge> keys;
  std::vector<int> counts;
  std::vector<Edge> rest;
  std::vector<Point> points;
  std::vector<Edge> split;
  std::vector<unsigned char> used;
  std::vector<int> lx, ly, len;
  std::vector<Point> loop;
};

void vxP_fill_batch_release(VxFillBatch* batch) { delete batch; }

namespace {

constexpr Edge kEmpty = ~Edge{0};

// Sorts v by the 32 bits of each value from bit `low` up, in two passes of
// 16 bits (the order of values equal there is kept); small arrays by
// comparison.
template <typename T>
void sort_by_bits(std::vector<T>* v, int low) {
  const size_t n = v->size();
  if (n < 4096) {
    const T mask = static_cast<T>(0xffffffffu) << low;
    std::sort(v->begin(), v->end(), [mask](T a, T b) { return (a & mask) < (b & mask); });
    return;
  }
  std::vector<T> tmp(n);
  std::vector<size_t> count(65537);
  for (int pass = 0; pass < 2; pass++) {
    const int shift = low + 16 * pass;
    std::fill(count.begin(), count.end(), 0);
    for (T x : *v) count[((x >> shift) & 0xffff) + 1]++;
    for (size_t i = 1; i < count.size(); i++) count[i] += count[i - 1];
    for (T x : *v) tmp[count[(x >> shift) & 0xffff]++] = x;
    v->swap(tmp);
  }
}

// The sides of edges that do not cancel: a side and the same side run the
// other way add up to nothing. Into out, each as often as it is left over.
void cancel(VxFillBatch* b, const std::vector<Edge>& edges, std::vector<Edge>* out) {
  size_t size = 16;
  while (size < 2 * edges.size()) size *= 2;
  b->keys.assign(size, kEmpty);
  b->counts.assign(size, 0);
  const size_t mask = size - 1;
  int shift = 64;
  for (size_t s = size; s > 1; s >>= 1) shift--;
  for (Edge e : edges) {
    Point a = from(e), c = to(e);
    Edge key = a < c ? e : edge(c, a);
    int d = a < c ? 1 : -1;
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift) & mask;
    while (b->keys[slot] != key && b->keys[slot] != kEmpty) slot = (slot + 1) & mask;
    b->keys[slot] = key;
    b->counts[slot] += d;
  }
  out->clear();
  for (size_t slot = 0; slot < size; slot++) {
    int c = b->counts[slot];
    if (c == 0) continue;
    Edge key = b->keys[slot];
    Edge e = c > 0 ? key : edge(to(key), from(key));
    for (int k = std::abs(c); k > 0; k--) out->push_back(e);
  }
}

// A point with y in the high half: points ordered by y, then x.
inline Point swapped(Point p) { return (p << 16) | (p >> 16); }

// Splits the sides along x or y at the corners of other sides along the
// same line that lie on them (a block of cells beside single cells), so
// that the pieces cancel. True when it split any.
bool split_on_corners(VxFillBatch* b, std::vector<Edge>* edges) {
  // The ends of the sides along y, ordered by x and y, and of those along
  // x, ordered by y and x.
  std::vector<Point>& up = b->points;
  std::vector<Point>& across = b->loop;
  up.clear();
  across.clear();
  for (Edge e : *edges) {
    Point a = from(e), c = to(e);
    if (px(a) == px(c)) {
      up.push_back(a);
      up.push_back(c);
    } else if (py(a) == py(c)) {
      across.push_back(swapped(a));
      across.push_back(swapped(c));
    }
  }
  for (std::vector<Point>* list : {&up, &across}) {
    sort_by_bits(list, 0);
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  bool split = false;
  std::vector<Edge>& out = b->split;
  out.clear();
  for (Edge e : *edges) {
    Point a = from(e), c = to(e);
    bool vertical = px(a) == px(c);
    if (!vertical && py(a) != py(c)) {
      out.push_back(e);
      continue;
    }
    // The corners strictly between the ends, in the order of the side.
    const std::vector<Point>& list = vertical ? up : across;
    Point ka = vertical ? a : swapped(a), kc = vertical ? c : swapped(c);
    Point lo = std::min(ka, kc), hi = std::max(ka, kc);
    auto first = std::upper_bound(list.begin(), list.end(), lo);
    if (first == list.end() || *first >= hi) {
      out.push_back(e);
      continue;
    }
    auto last = std::lower_bound(first, list.end(), hi);
    split = true;
    auto unkey = [vertical](Point k) { return vertical ? k : swapped(k); };
    Point at = a;
    if (ka < kc) {
      for (auto it = first; it != last; ++it) {
        out.push_back(edge(at, unkey(*it)));
        at = unkey(*it);
      }
    } else {
      for (auto it = last; it != first;) {
        --it;
        out.push_back(edge(at, unkey(*it)));
        at = unkey(*it);
      }
    }
    out.push_back(edge(at, c));
  }
  if (split) edges->swap(out);
  return split;
}

inline bool straight_on(Point a, Point b, Point c) {
  return (px(a) == px(b) && px(b) == px(c)) || (py(a) == py(b) && py(b) == py(c));
}

// Joins the sides into closed loops, each point followed by a side that
// starts there, into the batch's lx, ly and len. Corners where a loop goes
// straight on along x or y are left out: the side is the same.
void make_loops(VxFillBatch* b, std::vector<Edge>* edges) {
  // By their starts; the sides from one point in any order.
  sort_by_bits(edges, 32);
  const size_t n = edges->size();
  b->used.assign(n, 0);
  b->lx.clear();
  b->ly.clear();
  b->len.clear();
  auto unused_from = [&](Point v) -> size_t {
    size_t i = static_cast<size_t>(std::lower_bound(edges->begin(), edges->end(), edge(v, 0)) -
                                   edges->begin());
    while (i < n && from((*edges)[i]) == v && b->used[i]) i++;
    return i < n && from((*edges)[i]) == v ? i : n;
  };
  std::vector<Point>& loop = b->loop;
  for (size_t s = 0; s < n; s++) {
    if (b->used[s]) continue;
    loop.clear();
    Point start = from((*edges)[s]);
    size_t e = s;
    while (e < n) {
      b->used[e] = 1;
      Point p = from((*edges)[e]);
      loop.push_back(p);
      while (loop.size() >= 3 && straight_on(loop[loop.size() - 3], loop[loop.size() - 2], p))
        loop.erase(loop.end() - 2);
      Point v = to((*edges)[e]);
      if (v == start) break;
      e = unused_from(v);
    }
    // Round the join of the loop's end and start.
    size_t head = 0;
    for (bool changed = true; changed && loop.size() - head >= 3;) {
      changed = false;
      size_t m = loop.size();
      if (straight_on(loop[m - 2], loop[m - 1], loop[head])) {
        loop.pop_back();
        changed = true;
      } else if (straight_on(loop[m - 1], loop[head], loop[head + 1])) {
        head++;
        changed = true;
      }
    }
    if (loop.size() - head < 3) continue;
    for (size_t i = head; i < loop.size(); i++) {
      b->lx.push_back(px(loop[i]));
      b->ly.push_back(py(loop[i]));
    }
    b->len.push_back(static_cast<int>(loop.size() - head));
  }
}

// Clips a closed loop to x (or y) >= / <= bound, one side of the clip box,
// to the points vxP_clip_polygon cuts a fill at: the part inside keeps
// its winding. (vxP_clip_polygon itself hands on pieces of at most
// VX_MAX_POINTS points.)
void clip_side(std::vector<int>* x, std::vector<int>* y, bool along_x, bool keep_above, int bound) {
  std::vector<int> ox, oy;
  size_t n = x->size();
  auto coord = [&](size_t i) { return along_x ? (*x)[i] : (*y)[i]; };
  auto inside = [&](size_t i) { return keep_above ? coord(i) >= bound : coord(i) <= bound; };
  for (size_t i = 0; i < n; i++) {
    size_t j = i + 1 == n ? 0 : i + 1;
    bool in_i = inside(i), in_j = inside(j);
    if (in_i != in_j) {
      double t = static_cast<double>(bound - coord(i)) / (coord(j) - coord(i));
      if (along_x) {
        ox.push_back(bound);
        oy.push_back((*y)[i] + vxP_round_half_away(t * ((*y)[j] - (*y)[i])));
      } else {
        ox.push_back((*x)[i] + vxP_round_half_away(t * ((*x)[j] - (*x)[i])));
        oy.push_back(bound);
      }
    }
    if (in_j) {
      ox.push_back((*x)[j]);
      oy.push_back((*y)[j]);
    }
  }
  x->swap(ox);
  y->swap(oy);
}

// The loops through the driver-interface transforms and the device clip.
void transform_loops(VxFillBatch* b) {
  int xmin, xmax, ymin, ymax;
  vxP_di_filter(b->lx.data(), b->ly.data(), static_cast<int>(b->lx.size()), &xmin, &xmax, &ymin,
                &ymax);
  int xlo = std::min(xmin, xmax), xhi = std::max(xmin, xmax);
  int ylo = std::min(ymin, ymax), yhi = std::max(ymin, ymax);
  std::vector<int> nx, ny, nlen;
  size_t at = 0;
  for (int length : b->len) {
    std::vector<int> x(b->lx.begin() + static_cast<long>(at), b->lx.begin() + static_cast<long>(at + length));
    std::vector<int> y(b->ly.begin() + static_cast<long>(at), b->ly.begin() + static_cast<long>(at + length));
    at += static_cast<size_t>(length);
    auto [x0, x1] = std::minmax_element(x.begin(), x.end());
    auto [y0, y1] = std::minmax_element(y.begin(), y.end());
    if (*x1 < xlo || *x0 > xhi || *y1 < ylo || *y0 > yhi) continue;
    if (*x0 < xlo || *x1 > xhi || *y0 < ylo || *y1 > yhi) {
      clip_side(&x, &y, true, true, xlo);
      clip_side(&x, &y, true, false, xhi);
      clip_side(&x, &y, false, true, ylo);
      clip_side(&x, &y, false, false, yhi);
    }
    if (x.size() < 3) continue;
    nx.insert(nx.end(), x.begin(), x.end());
    ny.insert(ny.end(), y.begin(), y.end());
    nlen.push_back(static_cast<int>(x.size()));
  }
  b->lx.swap(nx);
  b->ly.swap(ny);
  b->len.swap(nlen);
}

}  // namespace

bool vxP_fill_batch_add(const short* x, const short* y, int n) {
  VxStream* s = vxsc;
  // A surface's tiles go to the driver's own run of them.
  if (!s->drv_merge_fills || s->unbatched || s->fill_tiles || s->patt != 0 || n > VX_MAX_POINTS) {
    vxP_fill_batch_flush();
    return false;
  }
  int cx[VX_MAX_POINTS], cy[VX_MAX_POINTS], m;
  int winding = clean_winding(x, y, n, cx, cy, &m);
  if (winding == 2) {
    vxP_fill_batch_flush();
    return false;
  }
  if (!s->fill_batch) s->fill_batch.reset(new VxFillBatch);
  VxFillBatch* b = s->fill_batch.get();
  if (b->edges && b->di_flags != s->di_flags) vxP_fill_batch_flush();
  b->di_flags = s->di_flags;
  const VxColour& pen = s->current_colour;
  if (b->bands.empty() || b->bands.back().colour.r != pen.r || b->bands.back().colour.g != pen.g ||
      b->bands.back().colour.b != pen.b) {
    b->bands.emplace_back();
    b->bands.back().colour = pen;
  }
  Band& band = b->bands.back();
  band.width = s->width;
  // A polygon of points on one line fills nothing here, but its sides are
  // kept: the transforms' rounding may give it an area, as they give the
  // polygon drawn by itself.
  if (band.sign == 0 && winding != 0) band.sign = winding;
  for (int i = 0; i < m; i++) {
    int j = i + 1 == m ? 0 : i + 1;
    Point p = pack(cx[i], cy[i]), q = pack(cx[j], cy[j]);
    band.edges.push_back(winding == band.sign || winding == 0 ? edge(p, q) : edge(q, p));
  }
  b->edges += static_cast<size_t>(m);
  if (b->edges >= kBatchEdges) vxP_fill_batch_flush();
  return true;
}

bool vxP_fill_batch_defers(int op) {
  VxStream* s = vxsc;
  VxFillBatch* b = s->fill_batch.get();
  if (!s->fill_bands || !b || b->bands.empty()) return false;
  if (op == STATE_COLOR0 || op == STATE_COLOR1) {
    b->colour_op = op;
    return true;
  }
  if (op == STATE_PEN_WIDTH) {
    b->width_changed = true;
    return true;
  }
  return false;
}

namespace {

// The outline of the fills whose sides are edges, into out: the sides
// that do not cancel, split where sides along one line meet.
void outline(VxFillBatch* b, const std::vector<Edge>& edges, std::vector<Edge>* out) {
  cancel(b, edges, out);
  if (split_on_corners(b, out)) {
    std::vector<Edge> pieces;
    pieces.swap(*out);
    cancel(b, pieces, out);
  }
}

}  // namespace

void vxP_fill_batch_flush() {
  VxStream* s = vxsc;
  VxFillBatch* b = s->fill_batch.get();
  if (!b || b->bands.empty()) return;
  // Band k is drawn as its own area and those of the bands after it, which
  // are drawn over it: each point takes the colour of the last band that
  // holds it, as when each is drawn alone, and where two bands meet the
  // one below runs on under the one above, so that no ground shows
  // between them. Each line where two bands meet is then drawn once.
  const size_t nb = b->bands.size();
  std::vector<std::vector<Edge>> outlines(nb);
  for (size_t k = nb; k-- > 0;) {
    Band& band = b->bands[k];
    if (k + 1 < nb) {
      const Band& above = b->bands[k + 1];
      if (band.sign == 0) band.sign = above.sign;
      bool turn = above.sign != 0 && above.sign != band.sign;
      for (Edge e : outlines[k + 1]) band.edges.push_back(turn ? edge(to(e), from(e)) : e);
    }
    outline(b, band.edges, &outlines[k]);
    std::vector<Edge>().swap(band.edges);
  }
  b->edges = 0;
  VxColour colour = s->current_colour;
  int width = s->width;
  for (size_t k = 0; k < nb; k++) {
    Band& band = b->bands[k];
    make_loops(b, &outlines[k]);
    if (b->di_flags && !b->len.empty()) {
      int flags = s->di_flags;
      s->di_flags = b->di_flags;
      transform_loops(b);
      s->di_flags = flags;
    }
    s->current_colour = band.colour;
    s->width = band.width;
    // The driver was told of the first band's pen.
    if (k > 0) s->dispatch->state(s, STATE_COLOR0);
    if (b->len.empty()) continue;
    VxFillLoops loops = {static_cast<int>(b->len.size()), band.sign, b->len.data(), b->lx.data(),
                         b->ly.data()};
    s->dispatch->escape(s, ESC_FILL_LOOPS, &loops);
  }
  s->current_colour = colour;
  s->width = width;
  // The pen as the stream has it now.
  if (nb > 1 || b->colour_op) s->dispatch->state(s, b->colour_op ? b->colour_op : STATE_COLOR0);
  if (b->width_changed) s->dispatch->state(s, STATE_PEN_WIDTH);
  b->bands.clear();
  b->colour_op = 0;
  b->width_changed = false;
  // The work areas of a large batch are not kept.
  if (b->keys.size() > (size_t{1} << 16)) {
    std::vector<Edge>().swap(b->keys);
    std::vector<int>().swap(b->counts);
  }
}
