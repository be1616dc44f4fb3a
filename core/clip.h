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

#endif  // VX_CORE_CLIP_H

