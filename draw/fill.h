// Polygon fill: clipping of polygons to the clip rectangle and to planes,
// and the software hatch fill.
#ifndef VX_DRAW_FILL_H
#define VX_DRAW_FILL_H

#include "draw/line.h"

void vxfill(int n, const float* x, const float* y);
// The 3-D polygon clipped to the 3-D box, projected and filled.
void vxfill3(int n, const float* x, const float* y, const float* z);

// Clips a closed polygon (last point equal to the first) to the rectangle
// and hands the result to draw when it has at least three points. The result
// holds at most VX_MAX_POINTS points; a polygon that would grow beyond that
// is cut with the too-many-points warning.
void vxP_clip_polygon(const int* x, const int* y, int n, int xmin, int xmax, int ymin,
                      int ymax, VxRunCallback draw);
// Clips a 3-D polygon in place to dir * v[axis] + offset >= 0; returns the
// new number of points. The arrays must have room for 2n points.
int vxP_clip_plane(int n, float* x, float* y, float* z, int axis, float dir, float offset);
// Hatches a device polygon with the current pattern.
void vxP_fill_soft(const short* x, const short* y, int n);

#endif  // VX_DRAW_FILL_H
