// Shade plots: the part of a sampled function's domain where its value lies
// in a band [shade_min, shade_max] is filled cell by cell of the grid, with
// optional limit lines; several bands at once in colours of map 1.
//
// Grid point (i, j) maps to world coordinates through the transform when
// both the transform and its data are given, otherwise linearly onto
// xmin..xmax by ymin..ymax.
#ifndef VX_DRAW_SHADE_H
#define VX_DRAW_SHADE_H

#include "draw/contour.h"

// Nonzero where the function is defined, at a world point.
using VxDefined = int (*)(float x, float y);
// Fills the polygon of n world points (normally vxfill).
using VxFill = void (*)(int n, const float* x, const float* y);

// Fills one band of a (nx row pointers of ny values). sh_cmap 0: sh_color is
// a map 0 index; 1: a map 1 position. Lines where the value equals
// shade_min (shade_max) are drawn in colour min_color (max_color) and width
// min_width (max_width) unless the colour or the width is 0. rectangular
// lets whole blocks of inside cells be filled as one rectangle; it is on
// whenever the mapping is linear. defined may be null; so may fill, and
// then only the limit lines are drawn.
void vxshade(float** a, int nx, int ny, VxDefined defined, float xmin, float xmax, float ymin,
             float ymax, float shade_min, float shade_max, int sh_cmap, float sh_color,
             int sh_width, int min_color, int min_width, int max_color, int max_width,
             VxFill fill, int rectangular, VxTransform pltr, void* pltr_data);
// The same with a caller's evaluator.
void vxfshade(VxEvaluator f2eval, void* f2eval_data, int nx, int ny, VxDefined defined,
              float xmin, float xmax, float ymin, float ymax, float shade_min, float shade_max,
              int sh_cmap, float sh_color, int sh_width, int min_color, int min_width,
              int max_color, int max_width, VxFill fill, int rectangular, VxTransform pltr,
              void* pltr_data);
// Fills the nlevel - 1 bands between successive levels, band k in map 1
// position k / (nlevel - 2) (0 for a single band), then, when cont_color
// and cont_width are both positive, draws contour lines at the levels in
// that colour and width.
void vxshades(float** a, int nx, int ny, VxDefined defined, float xmin, float xmax, float ymin,
              float ymax, const float* clevel, int nlevel, int fill_width, int cont_color,
              int cont_width, VxFill fill, int rectangular, VxTransform pltr,
              void* pltr_data);

#endif  // VX_DRAW_SHADE_H
