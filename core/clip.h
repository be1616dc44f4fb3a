// Clipping in device coordinates: segments and polylines to a rectangle,
// closed polygons to a rectangle, and 3-D polygons to a plane.
#ifndef VX_CORE_CLIP_H
#define VX_CORE_CLIP_H

#include <climits>

#include "core/vxstream.h"

using VxRunCallback = void (*)(short* x, short* y, int n);
// Clips a polyline of at most 256 points to the rectangle and hands each
// visible run to draw; the pen ends on the last input point.
void vxP_clip_polyline(const int* x, const int* y, int n, int xmin, int xmax,
                       int ymin, int ymax, VxRunCallback draw);
// Clips one segment in place; 1 when nothing is visible.
int vxP_clip_segment(int* x1, int* y1, int* x2, int* y2, int xmin, int xmax,
                     int ymin, int ymax);
// vxP_clip_segment on a copy, out of line: the caller's coordinates stay in
// registers on the common path where both ends are inside. False when
// nothing of the segment is visible.
[[gnu::noinline]] bool vxP_clip_segment_copy(int* x1, int* y1, int* x2, int* y2, int xmin,
                                             int xmax, int ymin, int ymax);

// Clips a closed polygon (last point equal to the first) to the rectangle
// and hands the result to draw when it has at least three points. A result
// of more than VX_MAX_POINTS points is handed on as pieces of at most that
// many that cover exactly its area.
void vxP_clip_polygon(const int* x, const int* y, int n, int xmin, int xmax, int ymin,
                      int ymax, VxRunCallback draw);
// Clips a 3-D polygon in place to dir * v[axis] + offset >= 0; returns the
// new number of points. The arrays must have room for 2n points.
int vxP_clip_plane(int n, float* x, float* y, float* z, int axis, float dir, float offset);

// ---- The polyline clipper, inline ----
//
// The stroke path calls it for every run of a line with its own stroke
// function, which is then called directly rather than through a pointer.

// Both ends on the far side of one edge (or on it): nothing is visible.
inline bool vxP_beyond_an_edge(int x1, int y1, int x2, int y2, int xmin, int xmax, int ymin,
                               int ymax) {
  return (x1 <= xmin && x2 <= xmin) || (x1 >= xmax && x2 >= xmax) ||
         (y1 <= ymin && y2 <= ymin) || (y1 >= ymax && y2 >= ymax);
}

inline bool vxP_clip_inside(int x, int y, int xlo, int xhi, int ylo, int yhi) {
  return x >= xlo && x <= xhi && y >= ylo && y <= yhi;
}

// The bounding box of n >= 1 points: one pass over the extremes, without
// branches.
template <typename T>
inline void vxP_bounds(const T* x, const T* y, int n, int* xmin, int* xmax, int* ymin,
                       int* ymax) {
  int x0 = x[0], x1 = x[0], y0 = y[0], y1 = y[0];
  for (int i = 1; i < n; i++) {
    x0 = x[i] < x0 ? x[i] : x0;
    x1 = x[i] > x1 ? x[i] : x1;
    y0 = y[i] < y0 ? y[i] : y0;
    y1 = y[i] > y1 ? y[i] : y1;
  }
  *xmin = x0;
  *xmax = x1;
  *ymin = y0;
  *ymax = y1;
}

// Whether every point lies inside the box.
inline bool vxP_clip_all_inside(const int* x, const int* y, int n, int xlo, int xhi, int ylo,
                                int yhi) {
  int x0, x1, y0, y1;
  vxP_bounds(x, y, n, &x0, &x1, &y0, &y1);
  return x0 >= xlo && x1 <= xhi && y0 >= ylo && y1 <= yhi;
}

template <typename Draw>
inline void vxP_clip_polyline_to(const int* x, const int* y, int n, int xmin, int xmax, int ymin,
                                 int ymax, Draw draw) {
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
  if (short_box && n >= 2 && vxP_clip_all_inside(x, y, n, xlo, xhi, ylo, yhi)) {
    for (int i = 0; i < n; i++) {
      run_x[i] = static_cast<short>(x[i]);
      run_y[i] = static_cast<short>(y[i]);
    }
    draw(run_x, run_y, n);
    vxsc->pen_x = x[n - 1];
    vxsc->pen_y = y[n - 1];
    return;
  }
  bool in2 = vxP_clip_inside(x[0], y[0], xlo, xhi, ylo, yhi);
  for (int i = 0; i < n - 1; i++) {
    int x1 = x[i], y1 = y[i], x2 = x[i + 1], y2 = y[i + 1];
    bool in1 = in2;
    in2 = vxP_clip_inside(x2, y2, xlo, xhi, ylo, yhi);
    if (!(in1 && in2)) {
      if (vxP_beyond_an_edge(x1, y1, x2, y2, xmin, xmax, ymin, ymax)) continue;
      int cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
      if (!vxP_clip_segment_copy(&cx1, &cy1, &cx2, &cy2, xmin, xmax, ymin, ymax)) continue;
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
    while (i + 2 < n && vxP_clip_inside(x[i + 2], y[i + 2], xlo, xhi, ylo, yhi)) {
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

#endif  // VX_CORE_CLIP_H

