// What the array-valued plotting commands share: float grids copied from
// matrices, the checks of the matrices they take, and the choice of a
// grid-to-world transform from the words ?transform xg yg? ?wrap?.
#ifndef VX_TCL_ARRAYCMD_H
#define VX_TCL_ARRAYCMD_H

#include "tcl/tcl_compat.h"

#include <vector>

#include "draw/contour.h"
#include "tcl/fatal.h"
#include "tcl/matrix.h"
#include "tcl/words.h"

// What vxP_array_call puts back after a fatal error.
struct VxArraySaved {
  float chr_def, chr_ht;
  int width;
};
VxArraySaved vxP_array_save();
int vxP_array_finish(Tcl_Interp* interp, int status, const VxArraySaved& saved);

// A float grid of nx rows of ny values (vxAlloc2dGrid); owns its rows.
struct VxGrid {
  float** rows = nullptr;
  int nx = 0, ny = 0;

  VxGrid() = default;
  VxGrid(const VxGrid&) = delete;
  VxGrid& operator=(const VxGrid&) = delete;
  ~VxGrid() { reset(); }
  // A zero-filled grid of nx x ny in place of the present one.
  void make(int rows_wanted, int cols_wanted);
  void reset();
  void swap(VxGrid& other);
};

// Element (i, j) of a matrix of rank 2 or more, its rows extent[1] long.
inline float vxP_matrix_at(const VxMatrix* m, int i, int j) {
  if (m->floatData) return m->floatData[static_cast<size_t>(i) * m->extent[1] + j];
  return VxClampReal(VxMatrixValue(m, i * m->extent[1] + j));
}

// Copies elements (i, j), i < rows, j < cols, of a float matrix that holds
// at least that many into a grid of gx x gy (gx >= rows, gy >= cols).
void vxP_grid_from_matrix(const VxMatrix* m, int rows, int cols, int gx, int gy, VxGrid* grid);

// TCL_OK when the matrix holds floats or doubles (read as floats);
// otherwise appends
// "cmd: matrix "name" holds int values, a float matrix is needed".
[[nodiscard]] int vxP_need_float(Tcl_Interp* interp, const char* cmd, const VxMatrix* m);

// The transform the words chose, with the data it reads; owns the grids
// of vxtr2.
struct VxTransformChoice {
  VxTransform pltr = vxtr0;
  void* data = nullptr;
  VxCoordGrid1 grid1 = {};
  VxCoordGrid2 grid2 = {};
  VxGrid x, y;
  std::vector<float> xs, ys;  // vxtr1's coordinates from double matrices
};

enum VxTransformStatus {
  VX_TRANSFORM_OK,
  VX_TRANSFORM_ERROR,       // the result holds the message
  VX_TRANSFORM_EXTRA_WORDS, // words are left over: the caller's own message
};

// Reads the words objv[first..objc - 1]: more than two begin with
// transform xg yg; one more is wrap. With vxtr2 and wrap 1 (2) the data grid
// gains a row (column) that repeats its first. Coordinate matrices must be
// float; for vxtr2 they must cover the data grid. With vxtr1 the transform
// sees only as much of the grid as xg and yg cover.
[[nodiscard]] VxTransformStatus vxP_select_transform(Tcl_Interp* interp, const char* cmd,
                                                     Tcl_Size objc, Tcl_Obj* const objv[],
                                                     int first, VxGrid* data,
                                                     VxTransformChoice* out);

// Replaces the result with a fixed message; TCL_ERROR.
int vxP_array_error(Tcl_Interp* interp, const char* message);

// Runs the body of an array command (its checks, grid copies and library
// call; TCL_OK or TCL_ERROR) in a boundary of its own. A fatal error in it
// (vxtr1 outside its grid, memory exhausted) fails the command with the
// fatal message and puts back the character height and pen width the call
// had changed; the grids are released by their owners either way.
// Otherwise the command ends as every plotting command does
// (vxP_finish_command).
template <class F>
int vxP_array_command(Tcl_Interp* interp, F&& body) {
  VxArraySaved saved = vxP_array_save();
  return vxP_array_finish(interp, VxGuardCommand(interp, body), saved);
}

#endif  // VX_TCL_ARRAYCMD_H
