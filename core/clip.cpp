// Clipping in device coordinates, pure geometry: segments and polylines
// to a rectangle, polygons to a rectangle, 3-D polygons to a plane. The
// driver interface clips what the transforms carry off the device, and the
// drawing clips to the viewport, with the same code.
#include "core/clip.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "core/rounding.h"
#include "core/vxstream.h"

// ---- Rectangle clipping ----

// Mirrors one axis about lo: the coordinates, and the range, which becomes
// [2 lo - hi, lo].
static inline void mirror(int* a1, int* a2, int* lo, int* hi) {
  *a1 = 2 * *lo - *a1;
  *a2 = 2 * *lo - *a2;
  int old_lo = *lo;
  *lo = 2 * *lo - *hi;
  *hi = old_lo;
}

// Both ends on the far side of one edge (or on it): nothing is visible.
static inline bool beyond_an_edge(int x1, int y1, int x2, int y2, int xmin, int xmax, int ymin,
                                  int ymax) {
  return (x1 <= xmin && x2 <= xmin) || (x1 >= xmax && x2 >= xmax) ||
         (y1 <= ymin && y2 <= ymin) || (y1 >= ymax && y2 >= ymax);
}

int vxP_clip_segment(int* p_x1, int* p_y1, int* p_x2, int* p_y2, int xmin, int xmax,
                     int ymin, int ymax) {
  int x1 = *p_x1, y1 = *p_y1, x2 = *p_x2, y2 = *p_y2;
  if (beyond_an_edge(x1, y1, x2, y2, xmin, xmax, ymin, ymax)) return 1;

  // Mirror so that both coordinates increase from point 1 to point 2.
  bool flip_x = x2 < x1, flip_y = y2 < y1;
  if (flip_x) mirror(&x1, &x2, &xmin, &xmax);
  if (flip_y) mirror(&y1, &y2, &ymin, &ymax);

  int dx = x2 - x1, dy = y2 - y1;
  double slope = 0, inverse = 0;
  bool sloped = dx != 0 && dy != 0;
  if (sloped) {
    slope = static_cast<double>(dy) / dx;
    inverse = 1 / slope;
  }
  if (x1 < xmin) {
    if (sloped) y1 += vxP_round_half_away(slope * (xmin - x1));
    x1 = xmin;
  }
  if (y1 < ymin) {
    if (sloped) x1 += vxP_round_half_away(inverse * (ymin - y1));
    y1 = ymin;
  }
  if (x1 >= xmax || y1 >= ymax) return 1;
  // The second point is clipped in the same order as the first, x before
  // y, so that a segment and its reverse give the same end points.
  if (x2 > xmax) {
    if (sloped) y2 -= vxP_round_half_away(slope * (x2 - xmax));
    x2 = xmax;
  }
  if (y2 > ymax) {
    if (sloped) x2 -= vxP_round_half_away(inverse * (y2 - ymax));
    y2 = ymax;
  }

  if (flip_x) {
    x1 = 2 * xmax - x1;
    x2 = 2 * xmax - x2;
  }
  if (flip_y) {
    y1 = 2 * ymax - y1;
    y2 = 2 * ymax - y2;
  }
  *p_x1 = x1;
  *p_y1 = y1;
  *p_x2 = x2;
  *p_y2 = y2;
  return 0;
}

// Clips a segment that is not wholly inside, on a copy: the caller's
// coordinates stay in registers on the common path where both ends are
// inside. False when nothing of it is visible.
[[gnu::noinline]] static bool clip_copy(int* x1, int* y1, int* x2, int* y2, int xmin, int xmax,
                                        int ymin, int ymax) {
  int c[4] = {*x1, *y1, *x2, *y2};
  if (vxP_clip_segment(&c[0], &c[1], &c[2], &c[3], xmin, xmax, ymin, ymax)) return false;
  *x1 = c[0];
  *y1 = c[1];
  *x2 = c[2];
  *y2 = c[3];
  return true;
}

static inline bool inside(int x, int y, int xlo, int xhi, int ylo, int yhi) {
  return x >= xlo && x <= xhi && y >= ylo && y <= yhi;
}

// Whether every point lies inside the box.
static bool all_inside(const int* x, const int* y, int n, int xlo, int xhi, int ylo, int yhi) {
  int x0, x1, y0, y1;
  vxP_bounds(x, y, n, &x0, &x1, &y0, &y1);
  return x0 >= xlo && x1 <= xhi && y0 >= ylo && y1 <= yhi;
}

void vxP_clip_polyline(const int* x, const int* y, int n, int xmin, int xmax, int ymin,
                       int ymax, VxRunCallback draw) {
  if (n <= 0) return;
  // The inside test accepts the bounds in either order.
  int xlo = xmin < xmax ? xmin : xmax, xhi = xmin < xmax ? xmax : xmin;
  int ylo = ymin < ymax ? ymin : ymax, yhi = ymin < ymax ? ymax : ymin;

  short run_x[VX_MAX_POINTS], run_y[VX_MAX_POINTS];
  int run = 0;
  // Inside a box of 16-bit coordinates a point is stored in the run as it
  // is, so a run that ends at an inside point goes on with the following
  // inside points without comparing them with what it holds; and a polyline
  // wholly inside is one run of all its points.
  const bool short_box = xlo >= SHRT_MIN && xhi <= SHRT_MAX && ylo >= SHRT_MIN && yhi <= SHRT_MAX;
  if (short_box && n >= 2 && all_inside(x, y, n, xlo, xhi, ylo, yhi)) {
    for (int i = 0; i < n; i++) {
      run_x[i] = static_cast<short>(x[i]);
      run_y[i] = static_cast<short>(y[i]);
    }
    draw(run_x, run_y, n);
    vxsc->pen_x = x[n - 1];
    vxsc->pen_y = y[n - 1];
    return;
  }
  bool in2 = inside(x[0], y[0], xlo, xhi, ylo, yhi);
  for (int i = 0; i < n - 1; i++) {
    int x1 = x[i], y1 = y[i], x2 = x[i + 1], y2 = y[i + 1];
    bool in1 = in2;
    in2 = inside(x2, y2, xlo, xhi, ylo, yhi);
    if (!(in1 && in2)) {
      if (beyond_an_edge(x1, y1, x2, y2, xmin, xmax, ymin, ymax)) continue;
      int cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
      if (!clip_copy(&cx1, &cy1, &cx2, &cy2, xmin, xmax, ymin, ymax)) continue;
      x1 = cx1;
      y1 = cy1;
      x2 = cx2;
      y2 = cy2;
    }
    if (run > 0 && x1 == run_x[run - 1] && y1 == run_y[run - 1]) {
      run_x[run] = static_cast<short>(x2);
      run_y[run] = static_cast<short>(y2);
      run++;
    } else {
      if (run > 0) draw(run_x, run_y, run);
      run_x[0] = static_cast<short>(x1);
      run_y[0] = static_cast<short>(y1);
      run_x[1] = static_cast<short>(x2);
      run_y[1] = static_cast<short>(y2);
      run = 2;
    }
    if (!(in2 && short_box)) continue;
    // The run ends at point i + 1, inside and unchanged.
    while (i + 2 < n && inside(x[i + 2], y[i + 2], xlo, xhi, ylo, yhi)) {
      run_x[run] = static_cast<short>(x[i + 2]);
      run_y[run] = static_cast<short>(y[i + 2]);
      run++;
      i++;
    }
  }
  if (run >= 2) draw(run_x, run_y, run);
  vxsc->pen_x = x[n - 1];
  vxsc->pen_y = y[n - 1];
}

// ---- Clipping a polygon to the rectangle ----

namespace {

struct Point {
  int x, y;
};

// One Sutherland-Hodgman pass against the side where coordinate axis of a
// point compared with bound keeps the point (keep_above: >= bound).
void clip_side(const std::vector<Point>& in, std::vector<Point>& out, bool x_axis, int bound,
               bool keep_above) {
  out.clear();
  size_t n = in.size();
  auto coord = [&](const Point& p) { return x_axis ? p.x : p.y; };
  auto inside = [&](const Point& p) { return keep_above ? coord(p) >= bound : coord(p) <= bound; };
  for (size_t i = 0; i < n; i++) {
    const Point& a = in[i];
    const Point& b = in[(i + 1) % n];
    bool ina = inside(a), inb = inside(b);
    if (ina != inb) {
      double t = static_cast<double>(bound - coord(a)) / (coord(b) - coord(a));
      Point c;
      if (x_axis)
        c = {bound, a.y + vxP_round_half_away(t * (b.y - a.y))};
      else
        c = {a.x + vxP_round_half_away(t * (b.x - a.x)), bound};
      out.push_back(c);
    }
    if (inb) out.push_back(b);
  }
}

// ---- Pieces of at most VX_MAX_POINTS points ----
//
// Drivers, the plot buffer and the metafile take at most VX_MAX_POINTS
// points per polygon, so a larger one is cut into pieces that cover exactly
// its area: slabs between two lines across one axis, halved until each
// piece is small enough. A slab is clipped in one pass over the edges it
// is given, so two slabs that share a line compute the same points on it,
// and the winding number of every point inside a slab is the polygon's:
// self-intersecting polygons keep their holes under either fill rule.

int coord(const Point& p, bool x_axis) { return x_axis ? p.x : p.y; }

// Where edge a-b meets the line where the axis coordinate is bound.
Point crossing(const Point& a, const Point& b, bool x_axis, int bound) {
  double t = static_cast<double>(bound - coord(a, x_axis)) / (coord(b, x_axis) - coord(a, x_axis));
  if (x_axis) return {bound, a.y + vxP_round_half_away(t * (b.y - a.y))};
  return {a.x + vxP_round_half_away(t * (b.x - a.x)), bound};
}

// The part of the closed polygon p between lo and hi (both included).
std::vector<Point> slab(const std::vector<Point>& p, bool x_axis, int lo, int hi) {
  std::vector<Point> out;
  size_t n = p.size();
  for (size_t i = 0; i < n; i++) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % n];
    int ca = coord(a, x_axis), cb = coord(b, x_axis);
    bool cross_lo = (ca < lo) != (cb < lo);
    bool cross_hi = (ca > hi) != (cb > hi);
    // The lines the edge crosses, in its own direction.
    if (ca <= cb) {
      if (cross_lo) out.push_back(crossing(a, b, x_axis, lo));
      if (cross_hi) out.push_back(crossing(a, b, x_axis, hi));
    } else {
      if (cross_hi) out.push_back(crossing(a, b, x_axis, hi));
      if (cross_lo) out.push_back(crossing(a, b, x_axis, lo));
    }
    if (cb >= lo && cb <= hi) out.push_back(b);
  }
  return out;
}

// Drops repeated points, the closing one included.
void drop_repeats(std::vector<Point>* p) {
  std::vector<Point> out;
  for (const Point& q : *p)
    if (out.empty() || out.back().x != q.x || out.back().y != q.y) out.push_back(q);
  while (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y)
    out.pop_back();
  p->swap(out);
}

// A slab's outline runs along its bounding lines wherever the polygon
// passes outside it, once for every such passage: without area, but each
// run would cost points in every later piece, without end where the
// polygon winds many times. A run of edges along the sides of the bounding
// box becomes the shortest walk along the box with the same start, end and
// signed length, full turns included: the area and the winding number of
// every point inside stay.
struct Box {
  int xlo, xhi, ylo, yhi;
  long long w() const { return static_cast<long long>(xhi) - xlo; }
  long long h() const { return static_cast<long long>(yhi) - ylo; }
  long long perimeter() const { return 2 * (w() + h()); }
  // Corner k (0..3) counterclockwise from the lower left, at walk length
  // corner_at(k) from it.
  Point corner(int k) const {
    static const int cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
    return {cx[k] ? xhi : xlo, cy[k] ? yhi : ylo};
  }
  long long corner_at(int k) const {
    const long long at[4] = {0, w(), w() + h(), 2 * w() + h()};
    return at[k];
  }
};

// The side (0 bottom, 1 right, 2 top, 3 left) that edge a-b runs along, or
// -1; *len is its signed length counterclockwise around the box.
int side_of(const Box& b, const Point& p, const Point& q, long long* len) {
  if (p.y == b.ylo && q.y == b.ylo) return *len = q.x - p.x, 0;
  if (p.x == b.xhi && q.x == b.xhi) return *len = q.y - p.y, 1;
  if (p.y == b.yhi && q.y == b.yhi) return *len = p.x - q.x, 2;
  if (p.x == b.xlo && q.x == b.xlo) return *len = p.y - q.y, 3;
  return -1;
}

// Walk length from the lower left corner of a point on the given side.
long long walk_at(const Box& b, const Point& p, int side) {
  switch (side) {
    case 0: return p.x - b.xlo;
    case 1: return b.w() + (p.y - b.ylo);
    case 2: return b.w() + b.h() + (b.xhi - p.x);
    default: return 2 * b.w() + b.h() + (b.yhi - p.y);
  }
}

// Appends the corners a walk passes strictly between from and to.
void walk_corners(const Box& b, long long from, long long to, std::vector<Point>* out) {
  long long P = b.perimeter();
  auto floor_div = [](long long a, long long d) { return a >= 0 ? a / d : -((-a + d - 1) / d); };
  long long lo = std::min(from, to), hi = std::max(from, to);
  std::vector<std::pair<long long, int>> passed;
  for (long long turn = floor_div(lo, P); turn * P <= hi; turn++)
    for (int k = 0; k < 4; k++) {
      long long at = turn * P + b.corner_at(k);
      if (at > lo && at < hi) passed.push_back({at, k});
    }
  if (to < from) std::reverse(passed.begin(), passed.end());
  for (const auto& c : passed) out->push_back(b.corner(c.second));
}

void collapse_side_runs(std::vector<Point>* p, const Box& b) {
  size_t n = p->size();
  if (n < 3 || b.w() == 0 || b.h() == 0) return;
  const std::vector<Point>& q = *p;
  std::vector<int> side(n);
  std::vector<long long> len(n);
  size_t start = n;
  for (size_t i = 0; i < n; i++) {
    side[i] = side_of(b, q[i], q[(i + 1) % n], &len[i]);
    if (side[i] < 0 && start == n) start = (i + 1) % n;
  }
  std::vector<Point> out;
  if (start == n) {
    // The whole outline runs along the box: it winds round it a whole
    // number of times, the winding number of the whole box. Once for an odd
    // number and twice for an even one fills the box alike under the
    // non-zero and the even-odd rule.
    long long total = 0;
    for (long long l : len) total += l;
    long long turns = total / b.perimeter();
    long long kept = turns == 0 ? 0 : (turns % 2 != 0 ? 1 : 2);
    for (long long t = 0; t < kept; t++)
      for (int k = 0; k < 4; k++) out.push_back(b.corner(turns > 0 ? k : 3 - k));
    p->swap(out);
    return;
  }
  // From the end of an edge off the sides, so that no run wraps round.
  for (size_t done = 0, i = start; done < n;) {
    if (side[i] < 0) {
      out.push_back(q[i]);
      i = (i + 1) % n;
      done++;
      continue;
    }
    long long from = walk_at(b, q[i], side[i]), run = 0;
    out.push_back(q[i]);
    while (done < n && side[i] >= 0) {
      run += len[i];
      i = (i + 1) % n;
      done++;
    }
    // The run's end opens the next edge, off the sides, and comes next.
    walk_corners(b, from, from + run, &out);
  }
  p->swap(out);
}

void send(const std::vector<Point>& p, VxRunCallback draw) {
  short x[VX_MAX_POINTS], y[VX_MAX_POINTS];
  for (size_t i = 0; i < p.size(); i++) {
    x[i] = static_cast<short>(p[i].x);
    y[i] = static_cast<short>(p[i].y);
  }
  draw(x, y, static_cast<int>(p.size()));
}

using Pieces = std::vector<std::vector<Point>>;

// Cuts p into slabs until every piece is small enough; false when that
// takes more than `budget` pieces (a self-intersecting outline that winds
// many times over a large area).
[[nodiscard]] bool cut(std::vector<Point> p, Pieces* out, size_t budget) {
  drop_repeats(&p);
  if (p.size() < 3) return true;
  if (p.size() > static_cast<size_t>(VX_MAX_POINTS)) {
    int xlo = p[0].x, xhi = p[0].x, ylo = p[0].y, yhi = p[0].y;
    for (const Point& q : p) {
      xlo = std::min(xlo, q.x);
      xhi = std::max(xhi, q.x);
      ylo = std::min(ylo, q.y);
      yhi = std::max(yhi, q.y);
    }
    collapse_side_runs(&p, Box{xlo, xhi, ylo, yhi});
    drop_repeats(&p);
    if (p.size() < 3) return true;
    if (p.size() > static_cast<size_t>(VX_MAX_POINTS)) {
      if (xhi - xlo <= 1 && yhi - ylo <= 1) {
        // Only points within one device unit are left: the unit square.
        p = {{xlo, ylo}, {xhi, ylo}, {xhi, yhi}, {xlo, yhi}};
      } else {
        bool x_axis = xhi - xlo > yhi - ylo;
        int lo = x_axis ? xlo : ylo, hi = x_axis ? xhi : yhi;
        int mid = lo + (hi - lo) / 2;
        return cut(slab(p, x_axis, lo, mid), out, budget) &&
               cut(slab(p, x_axis, mid, hi), out, budget);
      }
    }
  }
  if (out->size() >= budget) return false;
  out->push_back(std::move(p));
  return true;
}

// The fan of the outline from its first point, in runs of consecutive
// points: exact for polygons that every point sees from the first one
// (convex ones among them), and bounded for any.
void fan(const std::vector<Point>& p, Pieces* out) {
  const size_t step = static_cast<size_t>(VX_MAX_POINTS) - 2;
  for (size_t i = 1; i + 1 < p.size(); i += step) {
    std::vector<Point> piece = {p[0]};
    for (size_t j = i; j <= std::min(i + step, p.size() - 1); j++) piece.push_back(p[j]);
    if (piece.size() >= 3) out->push_back(std::move(piece));
  }
}

void draw_pieces(std::vector<Point> p, VxRunCallback draw) {
  drop_repeats(&p);
  if (p.size() < 3) return;
  if (p.size() <= static_cast<size_t>(VX_MAX_POINTS)) {
    send(p, draw);
    return;
  }
  // A simple outline of n points takes about n / 128 pieces.
  Pieces pieces;
  size_t budget = 64 + 8 * (p.size() / VX_MAX_POINTS);
  if (!cut(p, &pieces, budget)) {
    vxwarn("vxfill: polygon winds too often to be cut exactly, filled as a fan");
    pieces.clear();
    fan(p, &pieces);
  }
  for (const auto& piece : pieces) send(piece, draw);
}

}  // namespace

// A polygon wholly inside the rectangle is handed on unchanged. Any other is
// clipped against the four sides in turn, which keeps the rectangle's corners
// wherever the polygon's outline runs around them outside the rectangle,
// and fills the whole rectangle when the polygon covers it.
void vxP_clip_polygon(const int* x, const int* y, int n, int xmin, int xmax, int ymin,
                      int ymax, VxRunCallback draw) {
  if (n < 3 || !draw) return;
  int xlo = std::min(xmin, xmax), xhi = std::max(xmin, xmax);
  int ylo = std::min(ymin, ymax), yhi = std::max(ymin, ymax);

  bool all_inside = true;
  for (int i = 0; i < n && all_inside; i++)
    all_inside = x[i] >= xlo && x[i] <= xhi && y[i] >= ylo && y[i] <= yhi;
  if (all_inside && n <= VX_MAX_POINTS) {
    short out_x[VX_MAX_POINTS], out_y[VX_MAX_POINTS];
    for (int i = 0; i < n; i++) {
      out_x[i] = static_cast<short>(x[i]);
      out_y[i] = static_cast<short>(y[i]);
    }
    draw(out_x, out_y, n);
    return;
  }

  std::vector<Point> a, b;
  a.reserve(static_cast<size_t>(n) + 8);
  b.reserve(static_cast<size_t>(n) + 8);
  for (int i = 0; i < n; i++) a.push_back({x[i], y[i]});
  if (all_inside) {
    draw_pieces(std::move(a), draw);
    return;
  }
  // The closing point repeats the first; the passes close the outline.
  if (a.size() > 1 && a.front().x == a.back().x && a.front().y == a.back().y) a.pop_back();
  clip_side(a, b, true, xlo, true);
  clip_side(b, a, true, xhi, false);
  clip_side(a, b, false, ylo, true);
  clip_side(b, a, false, yhi, false);
  draw_pieces(std::move(a), draw);
}

// ---- Clipping a 3-D polygon to a plane ----

int vxP_clip_plane(int n, float* x, float* y, float* z, int axis, float dir, float offset) {
  float* v[3] = {x, y, z};
  std::vector<float> d(static_cast<size_t>(n));
  int outside = 0;
  for (int i = 0; i < n; i++) {
    d[i] = dir * v[axis][i] + offset;
    if (d[i] < 0) outside++;
  }
  if (outside == 0) return n;
  if (outside == n) return 0;

  std::vector<float> in[3] = {std::vector<float>(x, x + n), std::vector<float>(y, y + n),
                              std::vector<float>(z, z + n)};
  int m = 0;
  auto crossing = [&](int i, int j) {
    float t = d[i] / (d[i] - d[j]);
    for (int a = 0; a < 3; a++) v[a][m] = (1 - t) * in[a][i] + t * in[a][j];
    m++;
  };
  auto copy = [&](int j) {
    for (int a = 0; a < 3; a++) v[a][m] = in[a][j];
    m++;
  };
  for (int i = 0; i < n; i++) {
    int j = (i + 1) % n;
    bool in_i = d[i] >= 0, in_j = d[j] >= 0;
    if (in_i && in_j) {
      copy(j);
    } else if (in_i) {
      crossing(i, j);
    } else if (in_j) {
      crossing(i, j);
      copy(j);
    }
  }
  return m;
}

