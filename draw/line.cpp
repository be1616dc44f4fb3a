// Lines: every stroke the library draws passes through here on its way to
// the driver interface: conversion to device coordinates, chunks of at most
// 256 points, clipping into visible runs, and solid or dashed stroking.
#include "draw/line.h"

#include <climits>
#include <cmath>

#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"

// Where the dash generator last stopped; no device point equals the initial
// value, so the first dashed segment starts a fresh pattern.
static constexpr int VX_UNDEFINED_POINT = -9999999;
static int dash_last_x = VX_UNDEFINED_POINT;
static int dash_last_y = VX_UNDEFINED_POINT;

// Chunk buffers for world polylines converted to device coordinates.
static int chunk_x[VX_MAX_POINTS];
static int chunk_y[VX_MAX_POINTS];

// Device coordinates inside the library stay within this bound, so that the
// integer arithmetic of the clippers can not overflow (see coords.h).
static constexpr double VX_LIMIT = VX_PHYS_LIMIT;

// The pen after a move to a point that is not a number: the next draw only
// moves the pen. No computed device coordinate can take this value.
static constexpr int VX_NO_PEN = -VX_PHYS_LIMIT - 1;

static inline int pen_coordinate(double v) { return std::isnan(v) ? VX_NO_PEN : vxP_round(v); }

// ---- Rectangle clipping ----

static inline int nearest(double v) {
  return v >= 0 ? static_cast<int>(v + 0.5) : static_cast<int>(v - 0.5);
}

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
    if (sloped) y1 += nearest(slope * (xmin - x1));
    x1 = xmin;
  }
  if (y1 < ymin) {
    if (sloped) x1 += nearest(inverse * (ymin - y1));
    y1 = ymin;
  }
  if (x1 >= xmax || y1 >= ymax) return 1;
  // The second point is clipped in the same order as the first, x before
  // y, so that a segment and its reverse give the same end points.
  if (x2 > xmax) {
    if (sloped) y2 -= nearest(slope * (x2 - xmax));
    x2 = xmax;
  }
  if (y2 > ymax) {
    if (sloped) x2 -= nearest(inverse * (y2 - ymax));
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

static inline bool inside(int x, int y, int xlo, int xhi, int ylo, int yhi) {
  return x >= xlo && x <= xhi && y >= ylo && y <= yhi;
}

// Whether every point lies inside the box: one pass over the extremes,
// without branches.
static bool all_inside(const int* x, const int* y, int n, int xlo, int xhi, int ylo, int yhi) {
  int x0 = x[0], x1 = x[0], y0 = y[0], y1 = y[0];
  for (int i = 1; i < n; i++) {
    x0 = x[i] < x0 ? x[i] : x0;
    x1 = x[i] > x1 ? x[i] : x1;
    y0 = y[i] < y0 ? y[i] : y0;
    y1 = y[i] > y1 ? y[i] : y1;
  }
  return x0 >= xlo && x1 <= xhi && y0 >= ylo && y1 <= yhi;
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

// ---- Stroking ----

void vxP_stroke(short* x, short* y, int n) {
  if (vxsc->nms == 0) {
    if (n == 2)
      vxP_driver_line(x, y);
    else
      vxP_driver_polyline(x, y, n);
  } else if (vxsc->drv_dash) {
    vxsc->esc_npts = n;
    vxsc->esc_x = x;
    vxsc->esc_y = y;
    vxP_driver_esc(ESC_DASH, nullptr);
  } else {
    for (int i = 0; i < n - 1; i++) vxP_dash_segment(x + i, y + i);
  }
}

void vxP_dash_segment(short* x, short* y) {
  VxStream* s = vxsc;
  int x0 = x[0], y0 = y[0], x1 = x[1], y1 = y[1];
  if (x0 != dash_last_x || y0 != dash_last_y) {
    s->dash_element = 0;
    s->dash_pen_down = 1;
    s->dash_done = 0;
    s->dash_length = s->mark[0];
  }
  int px = x0, py = y0;
  dash_last_x = x0;
  dash_last_y = y0;
  if (x0 == x1 && y0 == y1) return;

  int dx = x1 - x0, dy = y1 - y0;
  int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  bool major_y = ady > adx;
  int major = major_y ? ady : adx, minor = major_y ? adx : ady;
  int err = major / 2;
  double ux = static_cast<double>(adx) * s->um_x, uy = static_cast<double>(ady) * s->um_y;
  int step = static_cast<int>(std::sqrt(ux * ux + uy * uy) / major);
  if (step < 1) step = 1;

  int done = 0;
  while (done < major) {
    int k = (s->dash_length - s->dash_done + step - 1) / step;
    if (k < 1) k = 1;
    done += k;
    if (done > major) k -= done - major;
    s->dash_done += k * step;
    err += k * minor;
    int j = err / major;
    err %= major;
    if (major_y) {
      py += k * sy;
      px += j * sx;
    } else {
      px += k * sx;
      py += j * sy;
    }
    if (s->dash_pen_down) {
      short lx[2] = {static_cast<short>(dash_last_x), static_cast<short>(px)};
      short ly[2] = {static_cast<short>(dash_last_y), static_cast<short>(py)};
      vxP_driver_line(lx, ly);
    }
    while (s->dash_done >= s->dash_length) {
      if (s->dash_pen_down) {
        s->dash_pen_down = 0;
        s->dash_done -= s->dash_length;
        s->dash_length = s->space[s->dash_element];
      } else {
        s->dash_pen_down = 1;
        s->dash_done -= s->dash_length;
        if (++s->dash_element >= s->nms) s->dash_element = 0;
        s->dash_length = s->mark[s->dash_element];
      }
      // A pattern of zero lengths would never end; vxstyl refuses them.
      if (s->dash_length <= 0) break;
    }
    dash_last_x = px;
    dash_last_y = py;
  }
}

// ---- Pen primitives ----

void vxP_moveto_phys(int x, int y) {
  vxsc->pen_x = x;
  vxsc->pen_y = y;
}

void vxP_lineto_phys(int x, int y) {
  if (vxsc->pen_x == VX_NO_PEN || vxsc->pen_y == VX_NO_PEN) {
    vxP_moveto_phys(x, y);
    return;
  }
  int px[2] = {vxsc->pen_x, x}, py[2] = {vxsc->pen_y, y};
  vxP_clip_polyline(px, py, 2, vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin, vxsc->clp_ymax,
                    vxP_stroke);
}

void vxP_moveto_world(float x, float y) {
  vxsc->pen_x = pen_coordinate(vxsc->wp_xscl * x + vxsc->wp_xoff);
  vxsc->pen_y = pen_coordinate(vxsc->wp_yscl * y + vxsc->wp_yoff);
}

void vxP_polyline_phys(const int* x, const int* y, int n) {
  for (int start = 0; start < n; start += VX_MAX_POINTS - 1) {
    int m = n - start < VX_MAX_POINTS ? n - start : VX_MAX_POINTS;
    vxP_clip_polyline(x + start, y + start, m, vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin,
                      vxsc->clp_ymax, vxP_stroke);
  }
}

// ---- World polylines ----

// Clips the segment (x0, y0)-(x1, y1) to the box |v| <= VX_LIMIT in double
// precision, keeping its direction (Liang-Barsky). Infinite coordinates
// stand for very large ones. False when nothing of it lies inside or a
// coordinate is not a number.
static bool limit_segment(double* x0, double* y0, double* x1, double* y1) {
  double* v[4] = {x0, y0, x1, y1};
  for (double* c : v) {
    if (std::isnan(*c)) return false;
    if (std::isinf(*c)) *c = *c > 0 ? 1e300 : -1e300;
  }
  double t0 = 0, t1 = 1;
  double dx = *x1 - *x0, dy = *y1 - *y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x0 + VX_LIMIT, VX_LIMIT - *x0, *y0 + VX_LIMIT, VX_LIMIT - *y0};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  double ox = *x0, oy = *y0;
  if (t1 < 1) {
    *x1 = ox + t1 * dx;
    *y1 = oy + t1 * dy;
  }
  if (t0 > 0) {
    *x0 = ox + t0 * dx;
    *y0 = oy + t0 * dy;
  }
  return true;
}

// The rare path for world points that do not map into the device range (far
// outside, infinite or not a number). Each segment is first cut to the
// range in double precision, so that clipping still shows exactly the
// visible part; segments through points that are not numbers are dropped.
static void polyline_out_of_range(const double* x, const double* y, int n) {
  int bx[VX_MAX_POINTS], by[VX_MAX_POINTS];
  int m = 0;
  auto flush = [&]() {
    if (m >= 2)
      vxP_clip_polyline(bx, by, m, vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin,
                        vxsc->clp_ymax, vxP_stroke);
    m = 0;
  };
  for (int i = 0; i < n - 1; i++) {
    double x0 = x[i], y0 = y[i], x1 = x[i + 1], y1 = y[i + 1];
    if (!limit_segment(&x0, &y0, &x1, &y1)) continue;
    int ix0 = vxP_round(x0), iy0 = vxP_round(y0);
    if (m == 0 || bx[m - 1] != ix0 || by[m - 1] != iy0) {
      flush();
      bx[0] = ix0;
      by[0] = iy0;
      m = 1;
    }
    bx[m] = vxP_round(x1);
    by[m] = vxP_round(y1);
    m++;
  }
  flush();
  vxsc->pen_x = pen_coordinate(x[n - 1]);
  vxsc->pen_y = pen_coordinate(y[n - 1]);
}

// Converts m world points into the chunk buffers; false when any of them
// does not map into the device range. Two loops without branches, so that
// the compiler can work on several points at once: the range check, then
// the conversion, where v + copysign(0.5, v), truncated, rounds halves away
// from zero as vxP_round does.
[[gnu::noinline]] static bool convert_chunk(const float* x, const float* y, int m) {
  const float xs = vxsc->wp_xscl, xo = vxsc->wp_xoff;
  const float ys = vxsc->wp_yscl, yo = vxsc->wp_yoff;
  const float limit = static_cast<float>(VX_LIMIT);
  int bad = 0;
  for (int i = 0; i < m; i++) {
    // Not a number fails the comparisons.
    bad |= !(std::fabs(xs * x[i] + xo) <= limit) | !(std::fabs(ys * y[i] + yo) <= limit);
  }
  if (bad) return false;
  for (int i = 0; i < m; i++) {
    double dx = xs * x[i] + xo, dy = ys * y[i] + yo;
    chunk_x[i] = static_cast<int>(dx + std::copysign(0.5, dx));
    chunk_y[i] = static_cast<int>(dy + std::copysign(0.5, dy));
  }
  return true;
}

static void chunk_out_of_range(const float* x, const float* y, int m) {
  double dx[VX_MAX_POINTS], dy[VX_MAX_POINTS];
  for (int i = 0; i < m; i++) {
    dx[i] = static_cast<double>(vxsc->wp_xscl * x[i] + vxsc->wp_xoff);
    dy[i] = static_cast<double>(vxsc->wp_yscl * y[i] + vxsc->wp_yoff);
  }
  polyline_out_of_range(dx, dy, m);
}

void vxP_polyline_world(const float* x, const float* y, int n) {
  for (int start = 0; start < n; start += VX_MAX_POINTS - 1) {
    int m = n - start < VX_MAX_POINTS ? n - start : VX_MAX_POINTS;
    if (convert_chunk(x + start, y + start, m))
      vxP_clip_polyline(chunk_x, chunk_y, m, vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin,
                        vxsc->clp_ymax, vxP_stroke);
    else
      chunk_out_of_range(x + start, y + start, m);
  }
}

void vxP_lineto_world(float x, float y) {
  float fx = vxsc->wp_xscl * x + vxsc->wp_xoff;
  float fy = vxsc->wp_yscl * y + vxsc->wp_yoff;
  if (std::fabs(fx) <= static_cast<float>(VX_LIMIT) &&
      std::fabs(fy) <= static_cast<float>(VX_LIMIT)) {
    vxP_lineto_phys(nearest(fx), nearest(fy));
    return;
  }
  if (vxsc->pen_x == VX_NO_PEN || vxsc->pen_y == VX_NO_PEN) {
    vxP_moveto_world(x, y);
    return;
  }
  double px[2] = {static_cast<double>(vxsc->pen_x), fx};
  double py[2] = {static_cast<double>(vxsc->pen_y), fy};
  polyline_out_of_range(px, py, 2);
}

// ---- Public line calls ----

void vxjoin(float x1, float y1, float x2, float y2) {
  vxP_moveto_world(x1, y1);
  vxP_lineto_world(x2, y2);
}

void vxline(int n, const float* x, const float* y) {
  if (vxsc->level < 3) {
    vxabort("vxline: Please set up window first");
    return;
  }
  vxP_polyline_world(x, y, n);
}

void vxstyl(int nms, const int* mark, const int* space) {
  if (vxsc->level < 1) {
    vxabort("vxstyl: Please call vxinit first");
    return;
  }
  if (nms < 0 || nms > VX_MAX_DASH) {
    vxabort("vxstyl: Broken lines cannot have <0 or >10 elements");
    return;
  }
  for (int i = 0; i < nms; i++) {
    if (mark[i] <= 0 || space[i] <= 0) {
      vxabort("vxstyl: Mark and space lengths must be > 0");
      return;
    }
  }
  vxsc->nms = nms;
  for (int i = 0; i < nms; i++) {
    vxsc->mark[i] = mark[i];
    vxsc->space[i] = space[i];
  }
  vxsc->dash_element = 0;
  vxsc->dash_pen_down = 1;
  vxsc->dash_done = 0;
  vxsc->dash_length = nms > 0 ? mark[0] : 0;
}
