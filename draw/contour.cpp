#include "draw/contour.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "core/coords.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/line.h"

// ---- The store ----

namespace {

// Where store mode appends: the list head, the last level and its last line.
struct Store {
  VxContourLevel* head = nullptr;
  VxContourLevel* level = nullptr;
  VxContourLine* line = nullptr;
};

thread_local Store store;

// Room of a stored line grows by this many points.
constexpr int kLineStep = 20;

// The work area of one trace, released when the call ends (by a return,
// or by the unwind of a fatal error in a transform).
struct WorkArea {
  VxMallocPtr<float> values;           // the function at every grid point, read once
  VxMallocPtr<unsigned char> side;     // each point's side of the level being traced
  VxMallocPtr<unsigned char> pivot;    // low points used as pivots, per grid point
  VxMallocPtr<unsigned char> along_i;  // crossings passed, per edge along i
  VxMallocPtr<unsigned char> along_j;  // crossings passed, per edge along j
  VxMallocPtr<long> stored_in;         // stored crossings per column
};

}  // namespace

void vx_setcontlabelparam(float offset, float size, float spacing, int active) {
  vxsc->contour_label_offset = offset;
  vxsc->contour_label_size = size;
  vxsc->contour_label_spacing = spacing;
  vxsc->contour_labels = active;
}

void vx_setcontlabelformat(int lexp, int sigdig) {
  vxsc->contour_label_lexp = lexp;
  vxsc->contour_label_sigdig = sigdig;
}

// ---- Standard transforms ----

float vxP_eval_2d(int i, int j, void* data) { return static_cast<float**>(data)[i][j]; }

void vxtr0(float x, float y, float* tx, float* ty, void*) {
  *tx = x;
  *ty = y;
}

// Linear interpolation in a table of n values at the fractional index u; the
// last value stands alone at the very end.
static float interp_1d(const float* v, int n, float u) {
  int l = static_cast<int>(u);
  if (l + 1 >= n) return v[n - 1];
  float d = u - static_cast<float>(l);
  return v[l] * (1 - d) + v[l + 1] * d;
}

void vxtr1(float x, float y, float* tx, float* ty, void* data) {
  const VxCoordGrid1* g = static_cast<const VxCoordGrid1*>(data);
  // Written so that a coordinate that is not a number is outside too.
  if (!(x >= 0 && x <= g->nx - 1 && y >= 0 && y <= g->ny - 1)) {
    vxexit("vxtr1: Invalid coordinates");
  }
  *tx = interp_1d(g->xg, g->nx, x);
  *ty = interp_1d(g->yg, g->ny, y);
}

// The value of grid g at (x, y), 0 <= x <= nx - 1, 0 <= y <= ny - 1:
// bilinear inside, linear along the last row or column, the corner alone.
static float interp_2d(float** g, int nx, int ny, float x, float y) {
  int ul = static_cast<int>(x), vl = static_cast<int>(y);
  int ur = ul + 1, vr = vl + 1;
  float du = x - static_cast<float>(ul), dv = y - static_cast<float>(vl);
  float xll = g[ul][vl];
  if (ur >= nx && vr >= ny) return xll;
  if (ur >= nx) return xll * (1 - dv) + g[ul][vr] * dv;
  if (vr >= ny) return xll * (1 - du) + g[ur][vl] * du;
  return g[ur][vr] * du * dv + g[ur][vl] * du * (1 - dv) + g[ul][vr] * (1 - du) * dv +
         xll * (1 - du) * (1 - dv);
}

// Outside the grid: the value on the nearest edge, or at the corner.
static float edge_2d(float** g, int nx, int ny, float x, float y) {
  bool x_in = x >= 0 && x <= nx - 1, y_in = y >= 0 && y <= ny - 1;
  float cx = x < 0 ? 0.0f : x > nx - 1 ? static_cast<float>(nx - 1) : x;
  float cy = y < 0 ? 0.0f : y > ny - 1 ? static_cast<float>(ny - 1) : y;
  if (!x_in && !y_in) return g[static_cast<int>(cx)][static_cast<int>(cy)];
  return interp_2d(g, nx, ny, cx, cy);
}

void vxtr2(float x, float y, float* tx, float* ty, void* data) {
  const VxCoordGrid2* g = static_cast<const VxCoordGrid2*>(data);
  int nx = g->nx, ny = g->ny;
  if (x >= 0 && x <= nx - 1 && y >= 0 && y <= ny - 1) {
    *tx = interp_2d(g->xg, nx, ny, x, y);
    *ty = interp_2d(g->yg, nx, ny, x, y);
    return;
  }
  vxwarn("vxtr2: Invalid coordinates");
  if (std::isnan(x) || std::isnan(y)) {
    // No edge is nearest to a point that is not a number.
    *tx = *ty = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  *tx = edge_2d(g->xg, nx, ny, x, y);
  *ty = edge_2d(g->yg, nx, ny, x, y);
}

// ---- Label text ----

void vxP_contour_label_text(float c, char* text, size_t size) {
  int p = vxsc->prec_fixed ? vxsc->prec : vxsc->contour_label_sigdig;
  // The digits stay within what a printed float can show.
  if (p < 1) p = 1;
  if (p > 20) p = 20;
  double v = c;
  if (!std::isfinite(v)) {
    snprintf(text, size, "%g", v);
    return;
  }
  int e = v == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(v))));
  double m = v / std::pow(10.0, e);
  if (m != 0) {
    double r = std::pow(10.0, p - 1);
    m = std::trunc(m * r + 0.5 * m / std::fabs(m)) / r;
  }
  if (std::abs(e) < vxsc->contour_label_lexp || v == 0) {
    // Decimals down to the p-th significant digit.
    int q = p - 1 - e;
    if (q < 0) q = 0;
    snprintf(text, size, "%.*f", q, m * std::pow(10.0, e));
  } else {
    snprintf(text, size, "%.*f#(229)10#u%d", p - 1, m, e);
  }
}

// ---- The store ----

// Appends a point to the current line of the store; false when memory runs
// out.
[[nodiscard]] static bool store_point(float x, float y) {
  VxContourLine* line = store.line;
  if (line->count % kLineStep == 0) {
    size_t room = static_cast<size_t>(line->count + kLineStep) * sizeof(float);
    float* nx = static_cast<float*>(realloc(line->x, room));
    if (!nx) return false;
    line->x = nx;
    float* ny = static_cast<float*>(realloc(line->y, room));
    if (!ny) return false;
    line->y = ny;
  }
  line->x[line->count] = x;
  line->y[line->count] = y;
  line->count++;
  return true;
}

// A new level with an empty line, after the last one.
[[nodiscard]] static bool store_level(float c) {
  auto* level = static_cast<VxContourLevel*>(calloc(1, sizeof(VxContourLevel)));
  auto* line = static_cast<VxContourLine*>(calloc(1, sizeof(VxContourLine)));
  if (!level || !line) {
    free(level);
    free(line);
    return false;
  }
  level->level = c;
  level->line = line;
  if (store.level)
    store.level->next = level;
  else
    store.head = level;
  store.level = level;
  store.line = line;
  return true;
}

// A move in store mode starts a new line unless the current one is empty.
[[nodiscard]] static bool store_move(float x, float y) {
  if (store.line->count > 0) {
    auto* line = static_cast<VxContourLine*>(calloc(1, sizeof(VxContourLine)));
    if (!line) return false;
    store.line->next = line;
    store.line = line;
  }
  return store_point(x, y);
}

void vxP_contour_free(VxContourLevel* ct) {
  while (ct) {
    VxContourLine* line = ct->line;
    while (line) {
      VxContourLine* next = line->next;
      free(line->x);
      free(line->y);
      free(line);
      line = next;
    }
    VxContourLevel* next = ct->next;
    free(ct);
    ct = next;
  }
  store.head = nullptr;
  store.level = nullptr;
  store.line = nullptr;
}

// ---- The tracer ----

namespace {

// The first k >= from below n where a[k] != b[k], or -1. Most of a grid
// lies on one side of a level: eight bytes are compared at a time.
int first_difference(const unsigned char* a, const unsigned char* b, int n, int from) {
  int k = from;
  for (; k + 8 <= n; k += 8) {
    uint64_t x, y;
    memcpy(&x, a + k, 8);
    memcpy(&y, b + k, 8);
    if (x != y) break;
  }
  for (; k < n; k++)
    if (a[k] != b[k]) return k;
  return -1;
}

// Turns a step (dx, dy) to the next of the eight neighbour directions,
// counter-clockwise in (i, j) for s = +1.
inline int sign(int v) { return (v > 0) - (v < 0); }
inline void turn(int* dx, int* dy, int s) {
  int x = *dx, y = *dy;
  *dx = sign(x - s * y);
  *dy = sign(y + s * x);
}

// One vxfcont call: the function, the sub-rectangle (0-based, inclusive),
// which low points have been pivots of a traced line, and the pen.
struct Tracer {
  VxTransform pltr;
  void* pdata;
  int kx, lx, ky, ly;
  int ny;   // columns of the whole grid
  int nxw;  // rows of the sub-rectangle
  int nyw;  // columns of the sub-rectangle
  // Per grid point of the sub-rectangle, column by column as the scan goes.
  size_t index(int i, int j) const {
    return static_cast<size_t>(j - ky) * nxw + static_cast<size_t>(i - kx);
  }
  const float* values = nullptr;  // the function, at index(i, j)
  unsigned char* side = nullptr;  // 1 below the level, 0 at or above, 2 no number

  bool storing = false;  // store mode: into the store, not to the device

  // A low point that has been the pivot of a traced line, per grid point of
  // the sub-rectangle. For the current column this is the scan list; for
  // later columns the stored crossings.
  unsigned char* pivot = nullptr;
  // Stored crossings (pivots in a later column than the scanned one) per
  // column of the sub-rectangle, and in all; capacity bounds the total.
  long* stored_in = nullptr;
  long stored = 0;
  long capacity = 0;
  long max_steps = 0;
  bool error = false;

  double c = 0;  // the level
  char label[128] = "";
  double distance = 0;  // path length since the trace began, normalised units
  long label_count = 0;

  double at(int i, int j) const { return values[index(i, j)]; }
  unsigned char& pivot_at(int i, int j) { return pivot[index(i, j)]; }

  // Whether a traced line has passed the crossing of each grid edge: the
  // edge from (i - 1, j) to (i, j) in along_i, from (i, j - 1) to (i, j) in
  // along_j, at index(i, j).
  unsigned char* along_i = nullptr;
  unsigned char* along_j = nullptr;

  unsigned char& crossed(int ia, int ja, int ib, int jb) {
    size_t k = index(ia > ib ? ia : ib, ja > jb ? ja : jb);
    return ia == ib ? along_j[k] : along_i[k];
  }

  void level(float value);
  bool crossing(int ia, int ja, int ib, int jb, int* i0, int* j0, int* i1, int* j1) const;
  void trace(int i, int j);
  void trace_missed();
  void follow(int i0, int j0, int i1, int j1, int scan_column);
  double fraction(int i, int j, int dx, int dy) const;
  bool candidate(int pa, int qa, int pb, int qb, double* v) const;
  [[nodiscard]] bool record_pivot(int pa, int qa, int j);

  void move(double gx, double gy);
  void draw(double gx, double gy, bool may_label);
  void draw_labelled(float x, float y);
  void out_of_memory();
};

void Tracer::out_of_memory() {
  if (!error) vxabort("vxfcont: out of memory in heap allocation");
  error = true;
}

// Where the level crosses the step from (i, j) to (i + dx, j + dy), as a
// fraction of it. Axis steps interpolate linearly; a diagonal step goes
// through the mean of the cell's four corners. Computed in double so that
// no sum of floats overflows.
double Tracer::fraction(int i, int j, int dx, int dy) const {
  double fa = at(i, j), fb = at(i + dx, j + dy);
  double t;
  if (dx == 0 || dy == 0) {
    t = fb != fa ? (c - fa) / (fb - fa) : 0;
  } else {
    double fc = at(i, j + dy), fd = at(i + dx, j);
    double mean = (fa + fb + fc + fd) / 4;
    t = 0.5;
    if ((fa - c) * (fb - c) > 0) {
      double u = fa + fb - 2 * ((fc + fd) / 2);
      if (u != 0) t = 1 - (fb - c) / u;
    } else if (mean >= c) {
      if (mean != fa) t = 0.5 * (c - fa) / (mean - fa);
    } else {
      if (mean != fb) t = 1 - 0.5 * (c - fb) / (mean - fb);
    }
  }
  // The formulas keep t in 0..1 for the steps the tracer takes; rounding
  // must not carry a point out of its cell.
  if (!(t >= 0)) t = 0;
  if (t > 1) t = 1;
  return t;
}

// The value that decides whether the candidate (pb, qb) is low. False when
// a value it needs is not a finite number: such points lie outside every
// level, and the line ends there as at the edge.
bool Tracer::candidate(int pa, int qa, int pb, int qb, double* v) const {
  double fb = at(pb, qb);
  if (!std::isfinite(fb)) return false;
  if (pa == pb || qa == qb) {
    *v = fb;
    return true;
  }
  double fa = at(pa, qa), fc = at(pa, qb), fd = at(pb, qa);
  if (!std::isfinite(fa) || !std::isfinite(fc) || !std::isfinite(fd)) return false;
  double mean = (fa + fb + fc + fd) / 4;
  *v = fb > mean ? fb : mean;
  return true;
}

// Notes that the low point (pa, qa) has been a pivot while column j is
// scanned. False when the stored crossings outgrow their capacity.
bool Tracer::record_pivot(int pa, int qa, int j) {
  if (qa < j) return true;  // a column already scanned
  if (qa > j) {
    if (stored + 1 > capacity) return false;
    stored++;
    stored_in[qa - ky]++;
  }
  pivot_at(pa, qa) = 1;
  return true;
}

void Tracer::move(double gx, double gy) {
  float x, y;
  pltr(static_cast<float>(gx), static_cast<float>(gy), &x, &y, pdata);
  if (storing) {
    if (!store_move(x, y)) out_of_memory();
    return;
  }
  vxP_moveto_world(x, y);
}

void Tracer::draw(double gx, double gy, bool may_label) {
  float x, y;
  pltr(static_cast<float>(gx), static_cast<float>(gy), &x, &y, pdata);
  if (storing) {
    if (!store_point(x, y)) out_of_memory();
    return;
  }
  if (may_label && vxsc->contour_labels)
    draw_labelled(x, y);
  else
    vxP_lineto_world(x, y);
}

// Draws to (x, y) and writes the level's label beside the segment each time
// the path length passes another multiple of the label spacing.
void Tracer::draw_labelled(float x, float y) {
  int px = vxsc->pen_x, py = vxsc->pen_y;
  double dx = vxP_phys_to_ndc_x(vxP_world_to_phys_x(x)) - vxP_phys_to_ndc_x(px);
  double dy = vxP_phys_to_ndc_y(vxP_world_to_phys_y(y)) - vxP_phys_to_ndc_y(py);
  distance += std::sqrt(dx * dx + dy * dy);
  vxP_lineto_world(x, y);
  double passed = std::trunc(std::fabs(distance / vxsc->contour_label_spacing));
  if (!(passed > static_cast<double>(label_count))) {
    vxP_moveto_world(x, y);
    return;
  }
  float mx = (static_cast<float>(px) - vxsc->wp_xoff) / vxsc->wp_xscl;
  float my = (static_cast<float>(py) - vxsc->wp_yoff) / vxsc->wp_yscl;
  float ux = x - mx, uy = y - my;
  float sx = vxsc->wd_xscl, sy = vxsc->wd_yscl;
  // The label sits off the segment along its normal, offset away.
  float off_x = -sy * uy / sx, off_y = sx * ux / sy;
  float offset = vxsc->contour_label_offset;
  float norm = std::sqrt((sx * sx * off_x * off_x + sy * sy * off_y * off_y) / (offset * offset));
  if (norm > 0 && std::isfinite(norm)) {
    off_x /= norm;
    off_y /= norm;
  } else {
    off_x = off_y = 0;
  }
  vxptex(x + off_x, y + off_y, ux, uy, 0.5f, label);
  vxP_moveto_world(x, y);
  label_count++;
}

// The low and the high end of the step from (i0, j0) to (i1, j1) when the
// level crosses it going up (a < c <= b) or down (b < c < a); false when it
// does not, or a value is not a finite number.
bool Tracer::crossing(int ia, int ja, int ib, int jb, int* i0, int* j0, int* i1,
                      int* j1) const {
  double a = at(ia, ja), b = at(ib, jb);
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  if (a < c && c <= b) {
    *i0 = ia, *j0 = ja, *i1 = ib, *j1 = jb;
    return true;
  }
  if (b < c && c < a) {
    *i0 = ib, *j0 = jb, *i1 = ia, *j1 = ja;
    return true;
  }
  return false;
}

// The scan: the line through the crossing between rows i - 1 and i of
// column j, unless a line through its low point has been drawn.
void Tracer::trace(int i, int j) {
  int i0, j0, i1, j1;
  if (!crossing(i - 1, j, i, j, &i0, &j0, &i1, &j1)) return;
  if (pivot_at(i0, j0)) return;  // its line has been drawn
  follow(i0, j0, i1, j1, j);
}

// After the scan: the line through any crossed grid edge that no line has
// passed. The scan finds only lines that cross a column of the grid
// between two of its rows; a line that runs between two columns, such as
// every line of a function of j alone, and a second line past a low point
// that one line has already used are found here.
void Tracer::trace_missed() {
  int i0, j0, i1, j1;
  for (int j = ky; j <= ly && !error; j++) {
    const unsigned char* col = side + index(kx, j);
    // Edges along i of column j, then those along j from column j - 1.
    for (int d = first_difference(col, col + 1, nxw - 1, 0); d >= 0 && !error;
         d = first_difference(col, col + 1, nxw - 1, d + 1)) {
      int i = kx + d + 1;
      if (!along_i[index(i, j)] && crossing(i - 1, j, i, j, &i0, &j0, &i1, &j1))
        follow(i0, j0, i1, j1, -1);
    }
    if (j == ky) continue;
    for (int d = first_difference(col - nxw, col, nxw, 0); d >= 0 && !error;
         d = first_difference(col - nxw, col, nxw, d + 1)) {
      int i = kx + d;
      if (!along_j[index(i, j)] && crossing(i, j - 1, i, j, &i0, &j0, &i1, &j1))
        follow(i0, j0, i1, j1, -1);
    }
  }
}

// Follows the line through the crossing of the step from the low point
// (i0, j0) to its high neighbour (i1, j1): once in each turning sense from
// the crossing to the edge, or once around when the line closes. The pivot
// is the low point the search turns around; the candidate is its neighbour
// in the current direction. Pivots are noted for the scan of column
// scan_column (-1: none).
void Tracer::follow(int i0, int j0, int i1, int j1, int scan_column) {
  distance = 0;
  label_count = 0;
  for (int s = 1; s >= -1; s -= 2) {
    int pa = i0, qa = j0, pb = i1, qb = j1;
    int dx = pb - pa, dy = qb - qa;
    bool first = true, turned = false;
    double px = 0, py = 0, qx = 0, qy = 0;  // the point just computed, the one before
    for (long step = 0;; step++) {
      double t = fraction(pa, qa, dx, dy);
      if (dx == 0 || dy == 0) crossed(pa, qa, pb, qb) = 1;
      px = pa + dx * t;
      py = qa + dy * t;
      if (turned) {
        if (dx * dy == 0) {
          // After the pivot moved on an axis step, the crossing of the
          // cell's other diagonal comes between.
          int ex = dx, ey = dy;
          turn(&ex, &ey, s);
          int ra = pb - ex, rb = qb - ey;
          double t2 = fraction(ra, rb, ex, ey);
          draw(qx, qy, true);
          qx = ra + ex * t2;
          qy = rb + ey * t2;
        } else if (t > 0.5) {
          std::swap(px, qx);
          std::swap(py, qy);
        }
      }
      if (first)
        move(px, py);
      else
        draw(qx, qy, true);
      qx = px;
      qy = py;
      if (!first && pa == i0 && qa == j0 && pb == i1 && qb == j1) {
        draw(px, py, true);
        return;  // closed: the other sense would trace it again
      }
      if (error) return;
      first = false;
      turned = false;
      turn(&dx, &dy, s);
      pb = pa + dx;
      qb = qa + dy;
      if (pb < kx || pb > lx || qb < ky || qb > ly) break;
      double v;
      if (!candidate(pa, qa, pb, qb, &v)) break;
      if (step > max_steps) break;  // a safeguard; a sound trace never gets here
      if (v < c) {
        // The candidate is low: it becomes the pivot.
        turned = true;
        pa = pb;
        qa = qb;
        dx = -dx;
        dy = -dy;
        turn(&dx, &dy, s);
        pb = pa + dx;
        qb = qa + dy;
        if (scan_column >= 0 && !record_pivot(pa, qa, scan_column)) {
          vxabort("vxfcont: heap exhausted");
          error = true;
          return;
        }
      }
    }
    draw(px, py, false);
    if (error) return;
  }
}

void Tracer::level(float value) {
  c = value;
  if (storing && !store_level(value)) {
    out_of_memory();
    return;
  }
  vxP_contour_label_text(value, label, sizeof label);
  vxschr(0, vxsc->contour_label_size);
  size_t points = static_cast<size_t>(nxw) * nyw;
  memset(pivot, 0, points);
  memset(along_i, 0, points);
  memset(along_j, 0, points);
  memset(stored_in, 0, static_cast<size_t>(nyw) * sizeof(long));
  stored = 0;
  // Which side of the level each point lies on; only where neighbours
  // differ can the level cross between them.
  for (size_t k = 0; k < points; k++) {
    float v = values[k];
    side[k] = !std::isfinite(v) ? 2 : v < c ? 1 : 0;
  }
  for (int j = ky; j <= ly && !error; j++) {
    const unsigned char* col = side + index(kx, j);
    for (int d = first_difference(col, col + 1, nxw - 1, 0); d >= 0 && !error;
         d = first_difference(col, col + 1, nxw - 1, d + 1))
      trace(kx + d + 1, j);
    // The stored crossings of the next column become its scan list.
    if (j < ny - 1 && j < ly) {
      stored -= stored_in[j + 1 - ky];
      stored_in[j + 1 - ky] = 0;
    }
  }
  if (!error) trace_missed();
  vxschr(0, 1.0f);
}

}  // namespace

// ---- Public calls ----

// vxfcont, drawing or (storing) filling the store.
static void contour(VxEvaluator f2eval, void* f2eval_data, int nx, int ny, int kx, int lx,
                    int ky, int ly, const float* clevel, int nlevel, VxTransform pltr,
                    void* pltr_data, bool storing) {
  // Drawing needs the world window; the store needs no device at all.
  if (!storing && vxsc->level < 3) {
    vxabort("vxfcont: Please set up window first");
    return;
  }
  if (kx < 1 || kx >= lx || lx > nx) {
    vxabort("vxfcont: indices must satisfy  1 <= kx <= lx <= nx");
    return;
  }
  if (ky < 1 || ky >= ly || ly > ny) {
    vxabort("vxfcont: indices must satisfy  1 <= ky <= ly <= ny");
    return;
  }
  Tracer tr;
  tr.pltr = pltr;
  tr.pdata = pltr_data;
  tr.storing = storing;
  tr.kx = kx - 1;
  tr.lx = lx - 1;
  tr.ky = ky - 1;
  tr.ly = ly - 1;
  tr.ny = ny;
  tr.nxw = lx - kx + 1;
  tr.nyw = ly - ky + 1;
  size_t cells = static_cast<size_t>(tr.nxw) * static_cast<size_t>(tr.nyw);
  tr.capacity = static_cast<long>(cells);
  tr.max_steps = 8 * static_cast<long>(cells) + 16;
  WorkArea work;
  work.values = static_cast<float*>(malloc(cells * sizeof(float)));
  work.side = static_cast<unsigned char*>(malloc(cells));
  work.pivot = static_cast<unsigned char*>(malloc(cells));
  work.along_i = static_cast<unsigned char*>(malloc(cells));
  work.along_j = static_cast<unsigned char*>(malloc(cells));
  work.stored_in = static_cast<long*>(malloc(static_cast<size_t>(tr.nyw) * sizeof(long)));
  if (!work.values || !work.side || !work.pivot || !work.along_i || !work.along_j || !work.stored_in) {
    vxabort("vxfcont: out of memory in heap allocation");
    return;
  }
  // Each value is read from the evaluator once, for all levels.
  for (int i = tr.kx; i <= tr.lx; i++)
    for (int j = tr.ky; j <= tr.ly; j++) work.values[tr.index(i, j)] = f2eval(i, j, f2eval_data);
  tr.values = work.values;
  tr.side = work.side;
  tr.pivot = work.pivot;
  tr.along_i = work.along_i;
  tr.along_j = work.along_j;
  tr.stored_in = work.stored_in;
  for (int k = 0; k < nlevel; k++) {
    tr.level(clevel[k]);
    if (tr.error) break;
  }
}

void vxfcont(VxEvaluator f2eval, void* f2eval_data, int nx, int ny, int kx, int lx, int ky,
             int ly, const float* clevel, int nlevel, VxTransform pltr, void* pltr_data) {
  contour(f2eval, f2eval_data, nx, ny, kx, lx, ky, ly, clevel, nlevel, pltr, pltr_data, false);
}

void vxcont(float** f, int nx, int ny, int kx, int lx, int ky, int ly, const float* clevel,
            int nlevel, VxTransform pltr, void* pltr_data) {
  vxfcont(vxP_eval_2d, f, nx, ny, kx, lx, ky, ly, clevel, nlevel, pltr, pltr_data);
}

void vxP_contour_store(float* xg, float* yg, float** f, int nx, int ny, int, int, int, int,
                       const float* clevel, int nlevel, VxContourLevel** contour_list) {
  VxCoordGrid1 grid = {xg, yg, nullptr, nx, ny};
  // A trace that a fatal error ends leaves no lines behind in the store.
  struct Unfinished {
    bool done = false;
    ~Unfinished() {
      if (!done) vxP_contour_free(store.head);
    }
  } unfinished;
  contour(vxP_eval_2d, f, nx, ny, 1, nx, 1, ny, clevel, nlevel, vxtr1, &grid, true);
  unfinished.done = true;
  *contour_list = store.head;
}
