// Three-dimensional plots: the 3-D box and its projection, grid surfaces
// drawn as lines with hidden parts removed by a floating horizon, and what
// the shaded surfaces and the 3-D box share with them.
//
// Grids are x[nx] and y[ny], strictly increasing, and z as nx row pointers
// of ny values each, z[i][j] at (x[i], y[j]).
#ifndef VX_DRAW_PLOT3D_H
#define VX_DRAW_PLOT3D_H

#include <cstddef>

// Defines the 3-D box (its base basex by basey and its height in world
// units of the 2-D window; its x, y and z ranges) and the viewing angles
// in degrees: alt 0 looks from the side, 90 from above; az turns the box.
void vxw3d(float basex, float basey, float height, float xmin0, float xmax0, float ymin0,
           float ymax0, float zmin0, float zmax0, float alt, float az);

// Bits of opt of plot3d and vxmesh.
enum {
  VX_DRAW_LINEX = 1,   // lines of constant y, along x
  VX_DRAW_LINEY = 2,   // lines of constant x, along y
  VX_DRAW_LINEXY = 3,  // both, walked as staircases
  VX_MAG_COLOR = 4,    // lines coloured by height from colour map 1
  VX_SURF_CONT = 32,   // contour lines on the surface
};

// The surface as lines, front to back, each drawn only where it rises
// above everything drawn before it; side != 0 adds vertical lines down to
// the base along the front edges. opt is 1..39.
void plot3d(const float* x, const float* y, float** z, int nx, int ny, int opt, int side);
// As plot3d with side 0, and lines are also drawn where they pass below
// everything drawn before them.
void vxmesh(const float* x, const float* y, float** z, int nx, int ny, int opt);
// Draws one polyline in device coordinates (x increasing) against the
// outlines of the lines drawn so far; init 1 starts the outlines with it.
// c, when given, holds a colour-map-1 position per point.
void vxnxtv(const int* u, const int* v, const float* c, int n, int init);

// ---- Shared with the shaded surfaces and the 3-D box ----

// The data z range (the stream's data_zmin, data_zmax): largest and
// smallest finite value of the grid. When
// they are equal, warns "<who>: Maximum and minimum Z values are equal!
// "fixing"..." and widens the range.
void vxP_3d_data_range(float** z, int nx, int ny, const char* who);
// The colour-map-1 position of a height in the data z range, 0..1.
float vxP_3d_colour(float z);
// Sets the pen to a colour-map-1 position (0..1, anything else limited),
// without a state change when the pen already has that colour.
void vxP_3d_set_cmap1(float position);

// The pen colour, saved and put back around a drawing in another colour.
struct VxPenState {
  int icol0, icol1, current_map;
  unsigned char r, g, b;
};
VxPenState vxP_save_pen();
void vxP_restore_pen(const VxPenState& pen);

// The back-wall grid, when vxbox3 asked for it (the stream's back_grid
// fields): lines at every spacing
// along the two back walls and the edge where they meet, each drawn
// through line (3-D points), in the grid's colour; the pen is put back.
using VxLine3Fn = void (*)(int n, const float* x, const float* y, const float* z);
void vxP_back_grid(VxLine3Fn line);

// A 3-D point projected to device coordinates.
void vxP_3d_to_phys(float x, float y, float z, int* px, int* py);

// Releases the work arrays and outlines of the hidden-line drawing.
void vxP_plot3d_release();

// realloc for the work arrays of the 3-D plots. For tests of the
// out-of-memory paths, vxP_3d_fail_allocation(n) makes the n-th following
// allocation fail (0: none).
void* vxP_3d_realloc(void* p, size_t bytes);
void vxP_3d_fail_allocation(int nth);

#endif  // VX_DRAW_PLOT3D_H
