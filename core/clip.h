// Clipping in device coordinates: segments and polylines to a rectangle,
// closed polygons to a rectangle, and 3-D polygons to a plane.
#ifndef VX_CORE_CLIP_H
#define VX_CORE_CLIP_H

using VxRunCallback = void (*)(short* x, short* y, int n);
// Clips a polyline of at most 256 points to the rectangle and hands each
// visible run to draw; the pen ends on the last input point.
void vxP_clip_polyline(const int* x, const int* y, int n, int xmin, int xmax,
                       int ymin, int ymax, VxRunCallback draw);
// Clips one segment in place; 1 when nothing is visible.
int vxP_clip_segment(int* x1, int* y1, int* x2, int* y2, int xmin, int xmax,
                     int ymin, int ymax);

// Clips a closed polygon (last point equal to the first) to the rectangle
// and hands the result to draw when it has at least three points. A result
// of more than VX_MAX_POINTS points is handed on as pieces of at most that
// many that cover exactly its area.
void vxP_clip_polygon(const int* x, const int* y, int n, int xmin, int xmax, int ymin,
                      int ymax, VxRunCallback draw);
// Clips a 3-D polygon in place to dir * v[axis] + offset >= 0; returns the
// new number of points. The arrays must have room for 2n points.
int vxP_clip_plane(int n, float* x, float* y, float* z, int axis, float dir, float offset);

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

// Twice the signed area of a polygon of n points (closed or not): positive
// when it turns counter-clockwise with y up.
template <typename T>
inline long long vxP_polygon_area2(const T* x, const T* y, int n) {
  long long a = 0;
  for (int i = 0, j = n - 1; i < n; j = i++)
    a += static_cast<long long>(x[j]) * y[i] - static_cast<long long>(x[i]) * y[j];
  return a;
}

// Whether a polygon of n points (closed or not) is convex with an area:
// every turn is the same way, none turns back, and the edges' x direction
// changes sign twice (they go round once). Repeated points and straight
// runs are allowed.
template <typename T>
inline bool vxP_convex(const T* x, const T* y, int n) {
  if (n > 1 && x[0] == x[n - 1] && y[0] == y[n - 1]) n--;
  if (n < 3) return false;
  int turn = 0, x_flips = 0, x_sign = 0, first_x_sign = 0;
  long long pdx = 0, pdy = 0;
  for (int k = 0; k <= n; k++) {
    int i = (k + n - 1) % n, j = k % n;
    long long dx = static_cast<long long>(x[j]) - x[i], dy = static_cast<long long>(y[j]) - y[i];
    if (dx == 0 && dy == 0) continue;
    if (pdx != 0 || pdy != 0) {
      long long cross = pdx * dy - pdy * dx;
      if (cross == 0 && pdx * dx + pdy * dy < 0) return false;
      int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
      if (s != 0 && turn != 0 && s != turn) return false;
      if (s != 0) turn = s;
    }
    if (k < n && dx != 0) {
      int sx = dx > 0 ? 1 : -1;
      if (x_sign == 0) first_x_sign = sx;
      else if (sx != x_sign) x_flips++;
      x_sign = sx;
    }
    pdx = dx;
    pdy = dy;
  }
  if (x_sign != 0 && x_sign != first_x_sign) x_flips++;
  return turn != 0 && x_flips <= 2 && vxP_polygon_area2(x, y, n) != 0;
}

#endif  // VX_CORE_CLIP_H

