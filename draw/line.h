// Lines: world and device pen primitives, polyline chunking, rectangle
// clipping and the software dash generator.
#ifndef VX_DRAW_LINE_H
#define VX_DRAW_LINE_H

void vxjoin(float x1, float y1, float x2, float y2);
void vxline(int n, const float* x, const float* y);
void vxstyl(int nms, const int* mark, const int* space);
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

using VxRunCallback = void (*)(short* x, short* y, int n);
// Clips a polyline of at most 256 points to the rectangle and hands each
// visible run to draw; the pen ends on the last input point.
void vxP_clip_polyline(const int* x, const int* y, int n, int xmin, int xmax,
                       int ymin, int ymax, VxRunCallback draw);
// Clips one segment in place; 1 when nothing is visible.
int vxP_clip_segment(int* x1, int* y1, int* x2, int* y2, int xmin, int xmax,
                     int ymin, int ymax);
void vxP_stroke(short* x, short* y, int n);
void vxP_dash_segment(short* x, short* y);

#endif  // VX_DRAW_LINE_H
