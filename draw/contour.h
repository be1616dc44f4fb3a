// Contour lines of a function sampled on a rectangular grid, with optional
// value labels along the lines, the standard grid-to-world transforms, and
// a store mode that keeps the lines in memory for the 3-D plots.
//
// Grid indices are 0-based in the callbacks: i runs over the first
// dimension (nx points), j over the second (ny points). The public calls
// take 1-based, inclusive index limits kx..lx, ky..ly.
#ifndef VX_DRAW_CONTOUR_H
#define VX_DRAW_CONTOUR_H

#include <cstddef>

// The value at grid point (i, j).
using VxEvaluator = float (*)(int i, int j, void* data);
// Maps the grid coordinate (x, y) (x along i, y along j, fractional between
// grid points) to world coordinates.
using VxTransform = void (*)(float x, float y, float* tx, float* ty, void* data);

// Data of vxtr1: one coordinate per grid row (xg, nx values) and per grid
// column (yg, ny values). zg is not used by the transforms.
struct VxCoordGrid1 {
  float* xg;
  float* yg;
  float* zg;
  int nx, ny;
};

// Data of vxtr2: the world x and y of every grid point, as nx row pointers
// of ny values each. zg is not used by the transforms.
struct VxCoordGrid2 {
  float** xg;
  float** yg;
  float** zg;
  int nx, ny;
};

// ---- The contour store (store mode) ----
//
// vxP_contour_store traces into a list of levels, each with its lines in
// world coordinates. Every node and array is malloc-ed and released by
// vxP_contour_free; a store that is not freed keeps growing, the next store
// call appending its levels after the last one.

// One line of a level: count points in x and y (room grows in steps of 20).
struct VxContourLine {
  float* x;
  float* y;
  int count;
  VxContourLine* next;
};

// One level: its value and its lines (the first line may be empty).
struct VxContourLevel {
  float level;
  VxContourLine* line;
  VxContourLevel* next;
};

// Contours f (nx row pointers of ny values) over kx..lx, ky..ly at each of
// the nlevel levels, mapping grid coordinates through pltr.
void vxcont(float** f, int nx, int ny, int kx, int lx, int ky, int ly, const float* clevel,
            int nlevel, VxTransform pltr, void* pltr_data);
// The same with a caller's evaluator. A sub-rectangle needs at least two
// rows and two columns inside the grid; otherwise the call aborts.
void vxfcont(VxEvaluator f2eval, void* f2eval_data, int nx, int ny, int kx, int lx, int ky,
             int ly, const float* clevel, int nlevel, VxTransform pltr, void* pltr_data);

// Label settings of the current stream: distance of a label from its line
// and path length between labels (normalised device units), character
// height as a multiple of the default, labels on (1) or off (0).
void vx_setcontlabelparam(float offset, float size, float spacing, int active);
// Levels whose decimal exponent has at least this magnitude are labelled
// in exponent form; significant digits of the mantissa.
void vx_setcontlabelformat(int lexp, int sigdig);

// The identity: (x, y) itself.
void vxtr0(float x, float y, float* tx, float* ty, void* data);
// Separable: x from xg, y from yg of a VxCoordGrid1, interpolated linearly.
// A point outside the grid is a fatal error.
void vxtr1(float x, float y, float* tx, float* ty, void* data);
// Per point: bilinear interpolation in the grids of a VxCoordGrid2. A point
// outside the grid warns and takes the value of the nearest edge.
void vxtr2(float x, float y, float* tx, float* ty, void* data);

// The library's evaluator: data is an array of row pointers, value f[i][j].
float vxP_eval_2d(int i, int j, void* data);

// The label text of level c under the current settings, for example "0.50",
// "13" or "1.2#(229)10#u-4" (glyph 229 is the multiplication sign).
void vxP_contour_label_text(float c, char* text, size_t size);

// Traces the whole grid f (1..nx, 1..ny; kx..ly are ignored) through vxtr1
// over xg and yg into the store, and returns its head in *contour. In store
// mode nothing is drawn, labels included.
void vxP_contour_store(float* xg, float* yg, float** f, int nx, int ny, int kx, int lx, int ky,
                       int ly, const float* clevel, int nlevel, VxContourLevel** contour);
// Frees every level, line and array of the list ct and empties the store.
void vxP_contour_free(VxContourLevel* ct);

#endif  // VX_DRAW_CONTOUR_H
