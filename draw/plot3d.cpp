// The 3-D box and its projection, and grid surfaces drawn as lines with a
// floating horizon: grid lines go from the front of the box to the back,
// and each is drawn only where it rises above the upper outline of what
// was drawn before it (for a mesh also where it falls below the lower
// outline); drawing a line raises (lowers) the outlines to it.
#include "draw/plot3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"
#include "draw/axes.h"
#include "draw/contour.h"
#include "draw/line.h"

// ---- The work of one call ----
//
// Everything here is malloc-ed and released when each call ends, by a
// return or by a fatal error's unwind (WorkScope).

namespace {

// An outline: points (x, y) in device coordinates with increasing x.
struct Outline {
  int* pts = nullptr;  // x, y pairs
  int count = 0;       // points
  int cap = 0;         // room, in integers
};

struct HiddenLine {
  Outline upper, new_upper;  // upper outline, and the one being built
  Outline lower, new_lower;  // the same below (mesh mode)
  int update = 1;            // drawing a line moves the outlines
  int mesh = 0;              // the lower outline is used too
};

thread_local HiddenLine hl;

// The work arrays of one plot3d call.
struct Work {
  int* u = nullptr;  // one grid line in device coordinates
  int* v = nullptr;
  float* c = nullptr;  // its colour-map-1 positions, with magnitude colouring
  int cap = 0;         // points of u, v and c
  // The grid cut to the box, when it reaches beyond.
  float* tx = nullptr;
  float* ty = nullptr;
  float* tz = nullptr;       // tnx rows of tny values
  float** trows = nullptr;   // row pointers into tz
  int* cu = nullptr;         // a run of a surface contour line
  int* cv = nullptr;
  int ccap = 0;
  VxContourLevel* contours = nullptr;  // the traced surface contours
};

thread_local Work work;

// Allocations left before one fails (tests); 0: none fails.
thread_local int fail_countdown = 0;

void free_outline(Outline* o) {
  free(o->pts);
  *o = Outline{};
}

void release_work() {
  free(work.u);
  free(work.v);
  free(work.c);
  free(work.tx);
  free(work.ty);
  free(work.tz);
  free(work.trows);
  free(work.cu);
  free(work.cv);
  if (work.contours) vxP_contour_free(work.contours);
  work = Work{};
}

void release_all() {
  release_work();
  free_outline(&hl.upper);
  free_outline(&hl.new_upper);
  free_outline(&hl.lower);
  free_outline(&hl.new_lower);
  hl.update = 1;
  hl.mesh = 0;
}

// Releases the work arrays and outlines when a call ends, however it ends.
struct WorkScope {
  WorkScope() = default;
  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;
  ~WorkScope() { release_all(); }
};

// Memory ran out: a fatal error (inside the package, the command fails).
[[noreturn]] void out_of_memory(const char* msg) { vxexit(msg); }

// Room for at least n elements of *p; false when memory runs out.
template <class T>
[[nodiscard]] bool reserve(T** p, int* cap, int n) {
  if (*cap >= n) return true;
  void* q = vxP_3d_realloc(*p, static_cast<size_t>(n) * sizeof(T));
  if (!q) return false;
  *p = static_cast<T*>(q);
  *cap = n;
  return true;
}

// Room for n points in u and v (and c when with_colour).
void ensure_points(int n, bool with_colour) {
  if (work.cap >= n && (!with_colour || work.c)) return;
  n = std::max(n, work.cap);
  int* u = static_cast<int*>(vxP_3d_realloc(work.u, sizeof(int) * n));
  if (u) work.u = u;
  int* v = u ? static_cast<int*>(vxP_3d_realloc(work.v, sizeof(int) * n)) : nullptr;
  if (v) work.v = v;
  float* c = v && (with_colour || work.c) ? static_cast<float*>(vxP_3d_realloc(work.c, sizeof(float) * n))
                                          : nullptr;
  if (c) work.c = c;
  if (!v || ((with_colour || work.c) && !c)) out_of_memory("plot3d: Out of memory.");
  work.cap = n;
}

}  // namespace

void vxP_plot3d_release() { release_all(); }

void* vxP_3d_realloc(void* p, size_t bytes) {
  if (fail_countdown > 0 && --fail_countdown == 0) return nullptr;
  return realloc(p, bytes);
}

void vxP_3d_fail_allocation(int nth) { fail_countdown = nth; }

// ---- The 3-D box ----

void vxw3d(float basex, float basey, float height, float xmin0, float xmax0, float ymin0,
           float ymax0, float zmin0, float zmax0, float alt, float az) {
  if (vxsc->level < 3) {
    vxabort("vxw3d: Please set up 2-d window first");
    return;
  }
  if (!(basex > 0.0f) || !(basey > 0.0f) || !(height > 0.0f)) {
    vxabort("vxw3d: Invalid world coordinate boxsize");
    return;
  }
  if (xmin0 == xmax0 || ymin0 == ymax0 || zmin0 == zmax0) {
    vxabort("vxw3d: Invalid axis range");
    return;
  }
  if (!(alt >= 0.0f && alt <= 90.0f)) {
    vxabort("vxw3d: Altitude must be between 0 and 90 degrees");
    return;
  }
  float d = (xmax0 - xmin0) * 1.0e-5f;
  vxsc->dom_xmin = xmin0 - d;
  vxsc->dom_xmax = xmax0 + d;
  d = (ymax0 - ymin0) * 1.0e-5f;
  vxsc->dom_ymin = ymin0 - d;
  vxsc->dom_ymax = ymax0 + d;
  d = (zmax0 - zmin0) * 1.0e-5f;
  vxsc->z_min = zmin0 - d;
  vxsc->z_max = zmax0 + d;
  vxsc->z_scale = height / (vxsc->z_max - vxsc->z_min);
  vxsc->basex = basex;
  vxsc->basey = basey;
  vxsc->base_cx = (vxsc->dom_xmax + vxsc->dom_xmin) * 0.5f;
  vxsc->base_cy = (vxsc->dom_ymax + vxsc->dom_ymin) * 0.5f;

  const double to_radians = 0.01745329252;
  double ca = std::cos(az * to_radians), sa = std::sin(az * to_radians);
  double ce = std::cos(alt * to_radians), se = std::sin(alt * to_radians);
  float xs = basex / (vxsc->dom_xmax - vxsc->dom_xmin);
  float ys = basey / (vxsc->dom_ymax - vxsc->dom_ymin);
  vxsc->cxx = static_cast<float>(xs * ca);
  vxsc->cxy = static_cast<float>(-ys * sa);
  vxsc->cyx = static_cast<float>(xs * sa * se);
  vxsc->cyy = static_cast<float>(ys * ca * se);
  vxsc->cyz = static_cast<float>(vxsc->z_scale * ce);
}

void vxP_3d_to_phys(float x, float y, float z, int* px, int* py) {
  *px = vxP_world_to_phys_x(vxP_3d_to_world_x(x, y));
  *py = vxP_world_to_phys_y(vxP_3d_to_world_y(x, y, z));
}

// ---- Colours ----

void vxP_3d_data_range(float** z, int nx, int ny, const char* who) {
  bool any = false;
  float lo = 0.0f, hi = 0.0f;
  for (int i = 0; i < nx; i++) {
    for (int j = 0; j < ny; j++) {
      float v = z[i][j];
      if (!std::isfinite(v)) continue;
      if (!any || v < lo) lo = v;
      if (!any || v > hi) hi = v;
      any = true;
    }
  }
  if (hi == lo) {
    vxwarnf("%s: Maximum and minimum Z values are equal! \"fixing\"...", who);
    hi = lo + 1e-6f;
  }
  vxsc->data_zmin = lo;
  vxsc->data_zmax = hi;
}

float vxP_3d_colour(float z) {
  float range = vxsc->data_zmax - vxsc->data_zmin;
  if (!(range > 0.0f)) return 0.0f;
  float t = (z - vxsc->data_zmin) / range;
  return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

void vxP_3d_set_cmap1(float position) {
  if (!(position > 0.0f)) position = 0.0f;
  if (position > 1.0f) position = 1.0f;
  int n = vxsc->ncol1;
  if (n > 0 && vxsc->current_map == 1) {
    int i = std::min(static_cast<int>(position * n), n - 1);
    const VxColour& c = vxsc->cmap1[i];
    const VxColour& pen = vxsc->current_colour;
    if (i == vxsc->icol1 && c.r == pen.r && c.g == pen.g && c.b == pen.b) return;
  }
  vxcol1(position);
}

VxPenState vxP_save_pen() {
  const VxColour& c = vxsc->current_colour;
  return {vxsc->icol0, vxsc->icol1, vxsc->current_map, c.r, c.g, c.b};
}

void vxP_restore_pen(const VxPenState& pen) {
  vxsc->icol0 = pen.icol0;
  vxsc->icol1 = pen.icol1;
  vxsc->current_map = pen.current_map;
  vxsc->current_colour.r = pen.r;
  vxsc->current_colour.g = pen.g;
  vxsc->current_colour.b = pen.b;
  vxP_driver_state(pen.current_map == 1 ? STATE_COLOR1 : STATE_COLOR0);
}

// ---- The back walls ----

namespace {

// Which end of each grid axis is nearest the viewer: the front row (y) and
// the front column (x), first (true) or last.
void front_ends(bool* x_first, bool* y_first) {
  float cxx = vxsc->cxx, cxy = vxsc->cxy;
  if (cxx >= 0 && cxy <= 0) {
    *y_first = true, *x_first = true;
  } else if (cxx <= 0 && cxy <= 0) {
    *y_first = false, *x_first = true;
  } else if (cxx <= 0 && cxy >= 0) {
    *y_first = false, *x_first = false;
  } else {
    *y_first = true, *x_first = false;
  }
}

// The three corners of the base, in increasing projected x, whose two
// sides run along the back walls.
void back_walls(float x[3], float y[3]) {
  bool x_first, y_first;
  front_ends(&x_first, &y_first);
  float xf = x_first ? vxsc->dom_xmin : vxsc->dom_xmax;
  float xb = x_first ? vxsc->dom_xmax : vxsc->dom_xmin;
  float yf = y_first ? vxsc->dom_ymin : vxsc->dom_ymax;
  float yb = y_first ? vxsc->dom_ymax : vxsc->dom_ymin;
  x[0] = xf, y[0] = yb;
  x[1] = xb, y[1] = yb;
  x[2] = xb, y[2] = yf;
  if (vxP_3d_to_world_x(x[0], y[0]) > vxP_3d_to_world_x(x[2], y[2])) {
    std::swap(x[0], x[2]);
    std::swap(y[0], y[2]);
  }
}

// The heights of the back-grid lines from zlo to zhi: the first multiple
// of the spacing above zlo (*first), then every spacing (*step, vxdtik's
// choice when 0 is stored) while not above zhi. Returns their number.
int back_grid_levels(float zlo, float zhi, float* first, float* step) {
  float tick = vxsc->back_grid_spacing;
  int nsub = 0;
  vxdtik(zlo, zhi, &tick, &nsub);
  *step = tick;
  *first = tick * std::floor(zlo / tick) + tick;
  double count = std::floor((zhi - *first) / tick) + 1;
  return count > 0 ? static_cast<int>(std::min(count, 100000.0)) : 0;
}

}  // namespace

void vxP_back_grid(VxLine3Fn line) {
  if (!vxsc->back_grid) return;
  float zlo = std::min(vxsc->z_min, vxsc->z_max), zhi = std::max(vxsc->z_min, vxsc->z_max);
  float first, tick;
  int lines = back_grid_levels(zlo, zhi, &first, &tick);
  float bx[3], by[3];
  back_walls(bx, by);
  VxPenState pen = vxP_save_pen();
  int colour = vxsc->back_grid_colour;
  if (colour >= 0 && colour < vxsc->ncol0) vxcol0(colour);
  for (int k = 0; k < lines; k++) {
    float h = first + static_cast<float>(k) * tick;
    float z[3] = {h, h, h};
    line(3, bx, by, z);
  }
  float ex[2] = {bx[1], bx[1]}, ey[2] = {by[1], by[1]}, ez[2] = {zlo, zhi};
  line(2, ex, ey, ez);
  vxP_restore_pen(pen);
}

// ---- Drawing one line against the outlines ----

namespace {

// The upper and the lower pass differ in their test, in where the vertical
// end pieces run to and in their messages.
struct PassKind {
  bool upper;
  int end_y;
  const char* first_message;  // the outline of the first line
  const char* grow_message;   // room for the new outline
  const char* save_message;   // the new outline growing
};

const PassKind kUpperPass = {true, -1, "vxnxtvhi: Out of memory.", "vxnxtvhi: Out of memory.",
                             "savehipoint: Out of memory."};
const PassKind kLowerPass = {false, 100000, "\nvxnxtvlo: Out of memory.",
                             "vxnxtvlo: Out of memory.", "savelopoint: Out of memory."};

// 1 when (px, py) is on or above the segment (sx1, sy1)-(sx2, sy2).
int point_above(int px, int py, int sx1, int sy1, int sx2, int sy2) {
  if (py >= sy1 && py >= sy2) return 1;
  if (py < sy1 && py < sy2) return 0;
  double lhs = (static_cast<double>(px) - sx1) * (static_cast<double>(sy2) - sy1);
  double rhs = (static_cast<double>(sx2) - sx1) * (static_cast<double>(py) - sy1);
  return lhs > rhs ? 0 : 1;
}

// Rounds like the intersection rule (add 0.5, truncate), within the range
// device coordinates are kept in.
int to_device(double v) {
  v += 0.5;
  if (!(v == v)) return 0;
  if (v > VX_PHYS_LIMIT) return VX_PHYS_LIMIT;
  if (v < -VX_PHYS_LIMIT) return -VX_PHYS_LIMIT;
  return static_cast<int>(v);
}

// Where segment s (an outline piece) meets segment l (a line piece); for
// parallel ones, the end of smaller x.
void intersection(int sx1, int sy1, int sx2, int sy2, int su1, int sv1, int su2, int sv2,
                  int* cx, int* cy) {
  int64_t a = static_cast<int64_t>(sx2 - sx1) * (sv2 - sv1);
  int64_t b = static_cast<int64_t>(sy2 - sy1) * (su2 - su1);
  if (a != b) {
    double t = (static_cast<double>(sy1 - sv1) * (su2 - su1) -
                static_cast<double>(sx1 - su1) * (sv2 - sv1)) /
               static_cast<double>(a - b);
    *cx = to_device(sx1 + (sx2 - sx1) * t);
    *cy = to_device(sy1 + (sy2 - sy1) * t);
  } else if (sx2 < su2) {
    *cx = sx2;
    *cy = sy2;
  } else {
    *cx = su2;
    *cy = sv2;
  }
}

// Appends a point to the outline being built (only while the outlines are
// updated), growing it by 100 integers when it is full.
void save_point(const PassKind& kind, Outline* fresh, int x, int y) {
  if (!hl.update) return;
  if (2 * fresh->count + 2 > fresh->cap) {
    int cap = fresh->cap + 100;
    if (!reserve(&fresh->pts, &fresh->cap, cap)) out_of_memory(kind.save_message);
  }
  fresh->pts[2 * fresh->count] = x;
  fresh->pts[2 * fresh->count + 1] = y;
  fresh->count++;
}

// A move, or a draw in the colour of the line segment ending at index j;
// before the first point (j = 0) that is the first point's colour.
void pen_to(int x, int y, bool draw, const float* c, int j) {
  if (!draw) {
    vxP_moveto_phys(x, y);
    return;
  }
  if (c) vxP_3d_set_cmap1(c[j > 0 ? j - 1 : 0]);
  vxP_lineto_phys(x, y);
}

// One pass of vxnxtv against one outline.
void outline_pass(const PassKind& kind, Outline* old, Outline* fresh, const int* u, const int* v,
                  const float* c, int n, int init) {
  if (n <= 0) return;
  if (init == 1 || old->count == 0) {
    // The first line (or one with nothing before it) is wholly visible
    // and becomes the outline.
    if (init == 1 || hl.update) {
      if (!reserve(&old->pts, &old->cap, 2 * n)) out_of_memory(kind.first_message);
      for (int k = 0; k < n; k++) {
        old->pts[2 * k] = u[k];
        old->pts[2 * k + 1] = v[k];
      }
      old->count = n;
    }
    pen_to(u[0], v[0], false, c, 0);
    for (int k = 1; k < n; k++) pen_to(u[k], v[k], true, c, k);
    return;
  }

  const int m = old->count;
  const int* o = old->pts;
  if (hl.update) {
    if (!reserve(&fresh->pts, &fresh->cap, 2 * m + 100)) out_of_memory(kind.grow_message);
    fresh->count = 0;
  }
  auto visible = [&](int px, int py, int sx1, int sy1, int sx2, int sy2) {
    int a = point_above(px, py, sx1, sy1, sx2, sy2);
    return kind.upper ? a : 1 - a;
  };

  int i = 0, j = 0;
  bool first = true;
  int lstold = 0, ochange = 0, prevhi = 0;
  while (i < m || j < n) {
    int ptold = j >= n || (i < m && o[2 * i] < u[j]);
    int px = ptold ? o[2 * i] : u[j];
    int py = ptold ? o[2 * i + 1] : v[j];
    int above = 1;
    if (ptold) {
      if (j > 0 && j < n) above = visible(px, py, u[j - 1], v[j - 1], u[j], v[j]);
    } else {
      if (i > 0 && i < m) above = visible(px, py, o[2 * i - 2], o[2 * i - 1], o[2 * i], o[2 * i + 1]);
    }
    int newhi = ptold ^ above;
    int change = newhi ^ prevhi;
    if (first) {
      pen_to(px, py, false, c, j);
      first = false;
      lstold = ptold;
      save_point(kind, fresh, px, py);
      above = 0;
      ochange = 0;
    } else if (change) {
      bool at_end = ptold ? (i == 0 || j >= n) : (j == 0 || i >= m);
      if (!hl.update && at_end) {
        pen_to(px, py, false, c, j);
        lstold = ptold;
        above = 0;
        ochange = 0;
      } else {
        // The outline piece around i and the line piece around j; a missing
        // neighbour is a vertical piece at the end.
        int ox1, oy1, ox2, oy2, lx1, ly1, lx2, ly2;
        if (i == 0) {
          ox1 = ox2 = o[0], oy1 = kind.end_y, oy2 = o[1];
        } else if (i >= m) {
          ox1 = ox2 = o[2 * m - 2], oy1 = o[2 * m - 1], oy2 = kind.end_y;
        } else {
          ox1 = o[2 * i - 2], oy1 = o[2 * i - 1], ox2 = o[2 * i], oy2 = o[2 * i + 1];
        }
        if (j == 0) {
          lx1 = lx2 = u[0], ly1 = kind.end_y, ly2 = v[0];
        } else if (j >= n) {
          lx1 = lx2 = u[n - 1], ly1 = v[n - 1], ly2 = kind.end_y;
        } else {
          lx1 = u[j - 1], ly1 = v[j - 1], lx2 = u[j], ly2 = v[j];
        }
        int cx, cy;
        intersection(ox1, oy1, ox2, oy2, lx1, ly1, lx2, ly2, &cx, &cy);
        bool draw = !(lstold == 1 && ochange == 0);
        if (cx == px && cy == py) {
          pen_to(px, py, draw, c, j);
          save_point(kind, fresh, px, py);
          lstold = 1;
          above = 0;
        } else {
          pen_to(cx, cy, draw, c, j);
          lstold = 1;
          save_point(kind, fresh, cx, cy);
        }
        ochange = 1;
      }
    }
    if (above) {
      pen_to(px, py, !(lstold == 1 && ptold == 1), c, j);
      save_point(kind, fresh, px, py);
      lstold = ptold;
      ochange = 0;
    }
    prevhi = newhi;
    if (ptold)
      i++;
    else
      j++;
  }
  if (hl.update) std::swap(*old, *fresh);
}

}  // namespace

void vxnxtv(const int* u, const int* v, const float* c, int n, int init) {
  outline_pass(kUpperPass, &hl.upper, &hl.new_upper, u, v, c, n, init);
  if (hl.mesh) outline_pass(kLowerPass, &hl.lower, &hl.new_lower, u, v, c, n, init);
}

// ---- Grid surfaces ----

namespace {

// The grid a plot3d call draws: the caller's, or its copy cut to the box.
struct Grid {
  const float* x;
  const float* y;
  float** z;
  int nx, ny;
};

// One column (or row) of the cut grid: its coordinate, and the grid index
// and fraction its values are interpolated at (t = 0: the index alone).
struct Sample {
  float coord;
  int i;
  float t;
};

// The samples of one axis cut to lo..hi: every grid value inside, and the
// bounds where the grid reaches beyond them. Returns their number; out
// must have room for n.
int cut_axis(const float* x, int n, float lo, float hi, Sample* out) {
  int first = 0, last = n - 1;
  for (int i = 0; i < n; i++)
    if (x[i] <= lo) first = i;
  for (int i = n - 1; i >= 0; i--)
    if (x[i] >= hi) last = i;
  int count = last - first + 1;
  if (count < 2) return count;
  for (int k = 0; k < count; k++) out[k] = {x[first + k], first + k, 0.0f};
  if (x[first] < lo) out[0] = {lo, first, (lo - x[first]) / (x[first + 1] - x[first])};
  if (x[last] > hi) out[count - 1] = {hi, last - 1, (hi - x[last - 1]) / (x[last] - x[last - 1])};
  return count;
}

// The grid value at two samples, interpolated linearly along the cut axes.
float sample_value(float** z, const Sample& a, const Sample& b) {
  int na = a.t != 0.0f ? 2 : 1, nb = b.t != 0.0f ? 2 : 1;
  float wa[2] = {na == 1 ? 1.0f : 1.0f - a.t, a.t};
  float wb[2] = {nb == 1 ? 1.0f : 1.0f - b.t, b.t};
  float v = 0.0f;
  for (int p = 0; p < na; p++)
    for (int q = 0; q < nb; q++) v += z[a.i + p][b.i + q] * wa[p] * wb[q];
  return v;
}

// Cuts the grid at the box when any of it lies beyond the box in x or y:
// the copy keeps every grid line inside and ends on the box faces, with
// values interpolated where the faces cut the cells, every height limited
// to the box's z range. False when less than two rows or columns remain.
[[nodiscard]] bool cut_to_box(Grid* g, float zlo, float zhi) {
  float xlo = std::min(vxsc->dom_xmin, vxsc->dom_xmax), xhi = std::max(vxsc->dom_xmin, vxsc->dom_xmax);
  float ylo = std::min(vxsc->dom_ymin, vxsc->dom_ymax), yhi = std::max(vxsc->dom_ymin, vxsc->dom_ymax);
  int nx = g->nx, ny = g->ny;
  if (nx < 2 || ny < 2) return false;
  if (g->x[0] >= xlo && g->x[nx - 1] <= xhi && g->y[0] >= ylo && g->y[ny - 1] <= yhi) return true;

  Sample* sx = static_cast<Sample*>(vxP_3d_realloc(nullptr, sizeof(Sample) * (static_cast<size_t>(nx) + ny)));
  if (!sx) out_of_memory("plot3d: Out of memory.");
  Sample* sy = sx + nx;
  int cnx = cut_axis(g->x, nx, xlo, xhi, sx);
  int cny = cut_axis(g->y, ny, ylo, yhi, sy);
  if (cnx < 2 || cny < 2) {
    free(sx);
    return false;
  }
  size_t cells = static_cast<size_t>(cnx) * cny;
  work.tx = static_cast<float*>(vxP_3d_realloc(nullptr, sizeof(float) * cnx));
  work.ty = static_cast<float*>(vxP_3d_realloc(nullptr, sizeof(float) * cny));
  work.tz = static_cast<float*>(vxP_3d_realloc(nullptr, sizeof(float) * cells));
  work.trows = static_cast<float**>(vxP_3d_realloc(nullptr, sizeof(float*) * cnx));
  if (!work.tx || !work.ty || !work.tz || !work.trows) {
    free(sx);
    out_of_memory("plot3d: Out of memory.");
  }
  for (int k = 0; k < cnx; k++) work.tx[k] = sx[k].coord;
  for (int l = 0; l < cny; l++) work.ty[l] = sy[l].coord;
  for (int k = 0; k < cnx; k++) {
    work.trows[k] = work.tz + static_cast<size_t>(k) * cny;
    for (int l = 0; l < cny; l++) {
      float v = sample_value(g->z, sx[k], sy[l]);
      work.trows[k][l] = std::isfinite(v) ? std::min(std::max(v, zlo), zhi) : NAN;
    }
  }
  free(sx);
  *g = {work.tx, work.ty, work.trows, cnx, cny};
  return true;
}

// The walk of one grid line (1-based indices): points are projected and
// handed to vxnxtv in runs, a point whose height is not a finite number
// ending a run, so that the line shows a gap there.
struct Walker {
  Grid g;
  bool colour;
  int init = 1;  // the next run starts the outlines

  void flush(int start, int n) {
    if (n - start <= 0) return;
    vxnxtv(work.u + start, work.v + start, colour ? work.c + start : nullptr, n - start, init);
    init = 0;
  }

  void walk(int ix, int iy, int dx, int dy, int flag) {
    int n = 0, start = 0;
    auto add = [&](int i, int j) {
      float h = g.z[i - 1][j - 1];
      if (!std::isfinite(h)) {
        flush(start, n);
        start = n;
        return;
      }
      if (n == work.cap) return;  // the arrays hold every line of the grid
      float x = g.x[i - 1], y = g.y[j - 1];
      vxP_3d_to_phys(x, y, h, &work.u[n], &work.v[n]);
      if (colour) work.c[n] = vxP_3d_colour(h);
      n++;
    };
    while (ix >= 1 && ix <= g.nx && iy >= 1 && iy <= g.ny) {
      add(ix, iy);
      switch (flag) {
        case 1: ix += dx; break;
        case 2: ix += dx; flag = -2; break;
        case 3: ix += dx; flag = -3; break;
        case -1: iy += dy; flag = 1; break;
        case -2: iy += dy; break;
        case -3: iy += dy; flag = 3; break;
        default: return;
      }
    }
    int ex = ix, ey = iy;
    bool extra = false;
    if (flag == 1) {
      ex = ix - dx, ey = iy + dy, extra = true;
    } else if (flag == -2) {
      ex = ix + dx, ey = iy - dy, extra = true;
    }
    if (extra && ex >= 1 && ex <= g.nx && ey >= 1 && ey <= g.ny) add(ex, ey);
    flush(start, n);
  }
};

// The grid lines from the front of the box to the back (lines: 1, 2 or 3).
void draw_lines(Walker* w, int lines) {
  int nx = w->g.nx, ny = w->g.ny;
  float cxx = vxsc->cxx, cxy = vxsc->cxy;
  int o = lines;
  if (cxx >= 0 && cxy <= 0) {
    if (o != 2) {
      for (int iy = 2; iy <= ny; iy++) w->walk(1, iy, 1, -1, -o);
    } else {
      w->walk(1, ny, 1, -1, -o);
    }
    if (o != 1) {
      for (int ix = 1; ix <= nx - 1; ix++) w->walk(ix, ny, 1, -1, o);
    } else {
      w->walk(1, ny, 1, -1, o);
    }
  } else if (cxx < 0 && cxy <= 0) {
    if (o != 1) {
      for (int ix = 2; ix <= nx; ix++) w->walk(ix, ny, -1, -1, o);
    } else {
      w->walk(nx, ny, -1, -1, o);
    }
    if (o != 2) {
      for (int iy = ny; iy >= 2; iy--) w->walk(nx, iy, -1, -1, -o);
    } else {
      w->walk(nx, ny, -1, -1, -o);
    }
  } else if (cxx <= 0 && cxy > 0) {
    if (o != 2) {
      for (int iy = ny - 1; iy >= 1; iy--) w->walk(nx, iy, -1, 1, -o);
    } else {
      w->walk(nx, 1, -1, 1, -o);
    }
    if (o != 1) {
      for (int ix = nx; ix >= 2; ix--) w->walk(ix, 1, -1, 1, o);
    } else {
      w->walk(nx, 1, -1, 1, o);
    }
  } else {
    if (o != 1) {
      for (int ix = nx - 1; ix >= 1; ix--) w->walk(ix, 1, 1, 1, o);
    } else {
      w->walk(1, 1, 1, 1, o);
    }
    if (o != 2) {
      for (int iy = 1; iy <= ny - 1; iy++) w->walk(1, iy, 1, 1, -o);
    } else {
      w->walk(1, 1, 1, 1, -o);
    }
  }
}

int sign(int v) { return (v > 0) - (v < 0); }

// One stored contour line at height h against the outlines: each stretch
// running one way in device x is handed to vxnxtv left to right.
void contour_runs(const VxContourLine* line, float h) {
  int n = line->count;
  if (n < 2) return;
  ensure_points(n, false);
  if (work.ccap < n) {
    int cap = std::max(n, 100);
    int* cu = static_cast<int*>(vxP_3d_realloc(work.cu, sizeof(int) * cap));
    if (cu) work.cu = cu;
    int* cv = cu ? static_cast<int*>(vxP_3d_realloc(work.cv, sizeof(int) * cap)) : nullptr;
    if (!cv) out_of_memory("plot3d: Out of memory.");
    work.cv = cv;
    work.ccap = cap;
  }
  for (int k = 0; k < n; k++) vxP_3d_to_phys(line->x[k], line->y[k], h, &work.u[k], &work.v[k]);
  int start = 0;
  while (start < n - 1) {
    int end = start + 1;
    int dir = sign(work.u[end] - work.u[start]);
    while (end + 1 < n) {
      int d = sign(work.u[end + 1] - work.u[end]);
      if (dir == 0) {
        dir = d;
      } else if (d != 0 && d != dir) {
        break;
      }
      end++;
    }
    int len = end - start + 1;
    for (int k = 0; k < len; k++) {
      int s = dir < 0 ? end - k : start + k;
      work.cu[k] = work.u[s];
      work.cv[k] = work.v[s];
    }
    vxnxtv(work.cu, work.cv, nullptr, len, 0);
    start = end;
  }
}

// Ten contour levels between the data extremes, drawn on the surface against
// the outlines without moving them.
void surface_contours(const Grid& g) {
  float levels[10];
  const float zmin = vxsc->data_zmin, s = (vxsc->data_zmax - zmin) / 11.0f;
  for (int k = 0; k < 10; k++) levels[k] = zmin + s + static_cast<float>(k) * s;
  VxContourLevel* head = nullptr;
  vxP_contour_store(const_cast<float*>(g.x), const_cast<float*>(g.y), g.z, g.nx, g.ny, 1, g.nx,
                    1, g.ny, levels, 10, &head);
  work.contours = head;
  hl.update = 0;
  for (VxContourLevel* lev = head; lev; lev = lev->next) {
    vxP_3d_set_cmap1(vxP_3d_colour(lev->level));
    for (VxContourLine* line = lev->line; line; line = line->next) contour_runs(line, lev->level);
  }
  hl.update = 1;
  work.contours = nullptr;
  vxP_contour_free(head);
}

// Vertical lines from the base up to the surface along the front edges.
void front_sides(const Grid& g, int lines) {
  bool x_first, y_first;
  front_ends(&x_first, &y_first);
  int jf = y_first ? 0 : g.ny - 1;
  int iff = x_first ? 0 : g.nx - 1;
  auto vertical = [&](int i, int j) {
    float h = g.z[i][j];
    if (!std::isfinite(h)) return;
    float x = g.x[i], y = g.y[j];
    vxjoin(vxP_3d_to_world_x(x, y), vxP_3d_to_world_y(x, y, vxsc->z_min),
           vxP_3d_to_world_x(x, y), vxP_3d_to_world_y(x, y, h));
  };
  if (lines != 1)
    for (int i = 0; i < g.nx; i++) vertical(i, jf);
  if (lines != 2)
    for (int j = 0; j < g.ny; j++) vertical(iff, j);
}

// A back-grid line against the outlines, leaving them as they are.
void hidden_line3(int n, const float* x, const float* y, const float* z) {
  int u[3], v[3];
  n = std::min(n, 3);
  for (int p = 0; p < n; p++) vxP_3d_to_phys(x[p], y[p], z[p], &u[p], &v[p]);
  vxnxtv(u, v, nullptr, n, 0);
}

void draw_surface(const float* x, const float* y, float** z, int nx, int ny, int opt, int side,
                  bool mesh) {
  WorkScope scope;
  if (vxsc->level < 3) {
    vxabort("plot3d: Please set up window first");
    return;
  }
  if (opt < 1 || opt > 39) {
    vxabort("plot3d: Bad option");
    return;
  }
  if (nx < 1 || ny < 1) {
    vxabort("plot3d: Bad array dimensions.");
    return;
  }
  for (int i = 0; i < nx - 1; i++) {
    if (!(x[i] < x[i + 1])) {
      vxabort("plot3d: X array must be strictly increasing");
      return;
    }
  }
  for (int j = 0; j < ny - 1; j++) {
    if (!(y[j] < y[j + 1])) {
      vxabort("plot3d: Y array must be strictly increasing");
      return;
    }
  }
  float zlo = std::min(vxsc->z_min, vxsc->z_max), zhi = std::max(vxsc->z_min, vxsc->z_max);
  Grid g = {x, y, z, nx, ny};
  if (!cut_to_box(&g, zlo, zhi)) {
    fputs("bail\n", stderr);
    return;
  }
  bool contours = (opt & VX_SURF_CONT) != 0;
  bool colour = (opt & VX_MAG_COLOR) != 0;
  if (contours || colour) vxP_3d_data_range(g.z, g.nx, g.ny, "plot3d");
  // Bits 8 and 16 have no meaning here; only the low two bits choose lines.
  int lines = opt & VX_DRAW_LINEXY;

  ensure_points(2 * std::max(g.nx, g.ny), colour);
  hl.mesh = mesh ? 1 : 0;
  hl.update = 1;

  Walker w{g, colour};
  if (lines != 0) draw_lines(&w, lines);
  if (contours) surface_contours(g);
  if (side) front_sides(g, lines);
  hl.update = 0;
  vxP_back_grid(hidden_line3);
  hl.update = 1;
}

}  // namespace

void plot3d(const float* x, const float* y, float** z, int nx, int ny, int opt, int side) {
  draw_surface(x, y, z, nx, ny, opt, side, false);
}

void vxmesh(const float* x, const float* y, float** z, int nx, int ny, int opt) {
  draw_surface(x, y, z, nx, ny, opt, 0, true);
}
