// Lines: every stroke the library draws passes through here on its way to
// the driver interface: conversion to device coordinates, chunks of at most
// 256 points, clipping into visible runs, and solid or dashed stroking.
#include "draw/line.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/coords.h"
#include "core/driver.h"
#include "core/messages.h"
#include "core/rounding.h"
#include "core/vxstream.h"


// Device coordinates inside the library stay within this bound, so that the
// integer arithmetic of the clippers can not overflow (see coords.h).
static constexpr double VX_LIMIT = VX_PHYS_LIMIT;

// The pen after a move to a point that is not a number: the next draw only
// moves the pen. No computed device coordinate can take this value.
static constexpr int VX_NO_PEN = -VX_PHYS_LIMIT - 1;

static inline int pen_coordinate(double v) { return std::isnan(v) ? VX_NO_PEN : vxP_round(v); }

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
  if (x0 != s->dash_last_x || y0 != s->dash_last_y) {
    s->dash_element = 0;
    s->dash_pen_down = 1;
    s->dash_done = 0;
    s->dash_length = s->mark[0];
  }
  int px = x0, py = y0;
  s->dash_last_x = x0;
  s->dash_last_y = y0;
  if (x0 == x1 && y0 == y1) return;

  int dx = x1 - x0, dy = y1 - y0;
  int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  bool major_y = ady > adx;
  int major = major_y ? ady : adx, minor = major_y ? adx : ady;
  long long err = major / 2;  // k * minor below passes an int on long lines
  double ux = static_cast<double>(adx) * s->um_x, uy = static_cast<double>(ady) * s->um_y;
  // Micrometres per step: a device unit may be longer than an int counts.
  int step = vxP_trunc_saturate(std::sqrt(ux * ux + uy * uy) / major);
  if (step < 1) step = 1;
  // One round of the pattern: a step longer than that goes round it at once.
  long long period = 0;
  for (int i = 0; i < s->nms; i++) period += static_cast<long long>(s->mark[i]) + s->space[i];

  int done = 0;
  while (done < major) {
    // Marks and spaces are the user's, up to the largest int; the length
    // drawn of the element passes an int before it is taken off.
    long long left = static_cast<long long>(s->dash_length) - s->dash_done + step - 1;
    int k = static_cast<int>(std::min<long long>(left / step, major - done + 1));
    if (k < 1) k = 1;
    done += k;
    if (done > major) k -= done - major;
    long long dash_done = s->dash_done + static_cast<long long>(k) * step;
    if (period > 0) dash_done %= period;
    err += k * minor;
    int j = static_cast<int>(err / major);
    err %= major;
    if (major_y) {
      py += k * sy;
      px += j * sx;
    } else {
      px += k * sx;
      py += j * sy;
    }
    if (s->dash_pen_down) {
      short lx[2] = {static_cast<short>(s->dash_last_x), static_cast<short>(px)};
      short ly[2] = {static_cast<short>(s->dash_last_y), static_cast<short>(py)};
      vxP_driver_line(lx, ly);
    }
    while (dash_done >= s->dash_length) {
      dash_done -= s->dash_length;
      if (s->dash_pen_down) {
        s->dash_pen_down = 0;
        s->dash_length = s->space[s->dash_element];
      } else {
        s->dash_pen_down = 1;
        if (++s->dash_element >= s->nms) s->dash_element = 0;
        s->dash_length = s->mark[s->dash_element];
      }
      // A pattern of zero lengths would never end; vxstyl refuses them.
      if (s->dash_length <= 0) break;
    }
    s->dash_done = static_cast<int>(std::min<long long>(dash_done, INT_MAX));
    s->dash_last_x = px;
    s->dash_last_y = py;
  }
}

// Clips a polyline of at most 256 points to the clip box and strokes the
// visible runs.
static inline void clip_and_stroke(const int* x, const int* y, int n) {
  vxP_clip_polyline(x, y, n, vxsc->clp_xmin, vxsc->clp_xmax, vxsc->clp_ymin, vxsc->clp_ymax,
                    vxP_stroke);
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
  clip_and_stroke(px, py, 2);
}

void vxP_moveto_world(float x, float y) {
  vxsc->pen_x = pen_coordinate(vxsc->wp_xscl * x + vxsc->wp_xoff);
  vxsc->pen_y = pen_coordinate(vxsc->wp_yscl * y + vxsc->wp_yoff);
}

void vxP_polyline_phys(const int* x, const int* y, int n) {
  for (int start = 0; start < n; start += VX_MAX_POINTS - 1) {
    int m = n - start < VX_MAX_POINTS ? n - start : VX_MAX_POINTS;
    clip_and_stroke(x + start, y + start, m);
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
      clip_and_stroke(bx, by, m);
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

// Converts m world points into out_x, out_y; false when any of them
// does not map into the device range. Two loops without branches, so that
// the compiler can work on several points at once: the range check, then
// the conversion, where v + copysign(0.5, v), truncated, rounds halves away
// from zero as vxP_round does.
[[gnu::noinline]] static bool convert_chunk(const float* x, const float* y, int m,
                                            int* __restrict out_x, int* __restrict out_y) {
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
    out_x[i] = vxP_round_half_away(dx);
    out_y[i] = vxP_round_half_away(dy);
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
  // One chunk at a time in device coordinates.
  int chunk_x[VX_MAX_POINTS], chunk_y[VX_MAX_POINTS];
  for (int start = 0; start < n; start += VX_MAX_POINTS - 1) {
    int m = n - start < VX_MAX_POINTS ? n - start : VX_MAX_POINTS;
    if (convert_chunk(x + start, y + start, m, chunk_x, chunk_y))
      clip_and_stroke(chunk_x, chunk_y, m);
    else
      chunk_out_of_range(x + start, y + start, m);
  }
}

void vxP_lineto_world(float x, float y) {
  float fx = vxsc->wp_xscl * x + vxsc->wp_xoff;
  float fy = vxsc->wp_yscl * y + vxsc->wp_yoff;
  if (std::fabs(fx) <= static_cast<float>(VX_LIMIT) &&
      std::fabs(fy) <= static_cast<float>(VX_LIMIT)) {
    vxP_lineto_phys(vxP_round_half_away(static_cast<double>(fx)),
                    vxP_round_half_away(static_cast<double>(fy)));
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
