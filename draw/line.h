// Lines: world and device pen primitives, polyline chunking, and the
// software dash generator (the clippers are core/clip.h).
#ifndef VX_DRAW_LINE_H
#define VX_DRAW_LINE_H

#include "core/clip.h"

void vxjoin(float x1, float y1, float x2, float y2);
void vxline(int n, const float* x, const float* y);
// The 3-D polyline, each segment clipped to the 3-D box and projected.
void vxline3(int n, const float* x, const float* y, const float* z);
// The sides i of a 3-D polygon with draw[i] != 0 (n - 1 values), drawn only
// when its first three projected points turn clockwise (ifcc 0) or
// counter-clockwise (ifcc 1); collinear ones are drawn either way.
void vxpoly3(int n, const float* x, const float* y, const float* z, const int* draw, int ifcc);

void vxP_moveto_phys(int x, int y);
void vxP_lineto_phys(int x, int y);
void vxP_moveto_world(float x, float y);
void vxP_lineto_world(float x, float y);
void vxP_polyline_phys(const int* x, const int* y, int n);
void vxP_polyline_world(const float* x, const float* y, int n);

void vxP_stroke(short* x, short* y, int n);
void vxP_dash_segment(short* x, short* y);

#endif  // VX_DRAW_LINE_H
