/*
 * Turns the matrices named in a Tcl command into the float grids and coordinate transform that a
 * plotting call takes, and ends such a command. The transform words are parsed and checked first;
 * only when they pass are coordinates copied and, for a wrapped axis, the data grid enlarged.
 * Failures leave their message in the interpreter's result and come back as a status. Stream
 * settings saved before a command are put back by the finishing step if it failed.
 */
#include "tcl/arraycmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/driver.h"
#include "core/vxstream.h"
#include "data/pdf.h"
#include "tcl/cmdtable_p.h"
#include "tcl/words.h"

// ---- Grids ----

void VxGrid::make(int rows_wanted, int cols_wanted) {
  // Frees the old grid while nx and ny still hold its sizes, which the free call needs.
  reset();
  vxAlloc2dGrid(&rows, rows_wanted, cols_wanted);
  nx = rows_wanted;
  ny = cols_wanted;
}

void VxGrid::reset() {
  if (rows) vxFree2dGrid(rows, nx, ny);
  rows = nullptr;
  nx = ny = 0;
}

// Pointer and sizes move together, so that each grid is later freed with its own dimensions.
void VxGrid::swap(VxGrid& other) {
  std::swap(rows, other.rows);
  std::swap(nx, other.nx);
  std::swap(ny, other.ny);
}

// Cells beyond rows x cols are not written here when gx or gy is larger; a wrapping caller fills
// them with repeat_first.
void vxP_grid_from_matrix(const VxMatrix* m, int rows, int cols, int gx, int gy, VxGrid* grid) {
  grid->make(gx, gy);
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) grid->rows[i][j] = vxP_matrix_at(m, i, j);
}

int vxP_need_float(Tcl_Interp* interp, const char* cmd, const VxMatrix* m) {
  if (m->elemType != VX_MATRIX_INT) return TCL_OK;
  Tcl_AppendResult(interp, cmd, ": matrix \"", m->cmdName,
                   "\" holds int values, a float matrix is needed", nullptr);
  return TCL_ERROR;
}

int vxP_array_error(Tcl_Interp* interp, const char* message) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(message, -1));
  return TCL_ERROR;
}

VxArraySaved vxP_array_save() { return {vxsc->chr_def, vxsc->chr_ht, vxsc->width}; }

// A failed status passes through with the interpreter's result untouched; on success the saved
// values are ignored and the command's settings stay.
int vxP_array_finish(Tcl_Interp* interp, int status, const VxArraySaved& saved) {
  if (status != TCL_OK) {
    vxsc->chr_def = saved.chr_def;
    vxsc->chr_ht = saved.chr_ht;
    vxwid(saved.width);
    return status;
  }
  return vxP_finish_command(interp);
}

// ---- Transform words ----

namespace {

// Refuses a vxtr2 coordinate matrix that does not cover the data grid.
[[nodiscard]] int covers(Tcl_Interp* interp, const char* cmd, const VxMatrix* m, int nx, int ny) {
  // A larger matrix passes, since only its leading nx x ny part is copied.
  if (m->extent[0] >= nx && m->extent[1] >= ny) return TCL_OK;
  char text[200];
  snprintf(text, sizeof text, "\" is %d x %d, smaller than the data's %d x %d", m->extent[0],
           m->extent[1], nx, ny);
  Tcl_AppendResult(interp, cmd, ": coordinate matrix \"", m->cmdName, text, nullptr);
  return TCL_ERROR;
}

// Copies row 0 into the last row (wrap 1) or column 0 into the last column
// (wrap 2) of a grid made one larger.
void repeat_first(VxGrid* g, int wrap) {
  // A 3 x 5 grid wrapped by rows was made 4 x 5, and its row 3 now repeats row 0.
  if (wrap == 1) {
    memcpy(g->rows[g->nx - 1], g->rows[0], static_cast<size_t>(g->ny) * sizeof(float));
  } else {
    for (int i = 0; i < g->nx; i++) g->rows[i][g->ny - 1] = g->rows[i][0];
  }
}

// Replaces the result with the message.
VxTransformStatus refuse(Tcl_Interp* interp, const char* message) {
  vxP_array_error(interp, message);
  return VX_TRANSFORM_ERROR;
}

}  // namespace

VxTransformStatus vxP_select_transform(Tcl_Interp* interp, const char* cmd, Tcl_Size objc,
                                       Tcl_Obj* const objv[], int first, VxGrid* data,
                                       VxTransformChoice* out) {
  const char* word = "vxtr0";
  VxMatrix *xg = nullptr, *yg = nullptr;
  int k = first;
  // Three or more words left mean a name and two matrices; with fewer, the first is taken as the
  // wrap and the transform stays vxtr0.
  if (objc - k > 2) {
    word = Tcl_GetString(objv[k]);
    xg = VxMatrixLookup(interp, Tcl_GetString(objv[k + 1]));
    if (!xg) return VX_TRANSFORM_ERROR;
    yg = VxMatrixLookup(interp, Tcl_GetString(objv[k + 2]));
    if (!yg) return VX_TRANSFORM_ERROR;
    k += 3;
  }
  int wrap = 0;
  if (k < objc) wrap = VxWordInt(objv[k++]);
  // No message is set for this status, unlike the errors.
  if (k < objc) return VX_TRANSFORM_EXTRA_WORDS;

  const int nx = data->nx, ny = data->ny;
  if (strcmp(word, "vxtr0") == 0) {
    if (wrap != 0) return refuse(interp, "Must use vxtr2 if want wrapping.");
    out->pltr = vxtr0;
    out->data = nullptr;
    return VX_TRANSFORM_OK;
  }
  // A word other than vxtr0 comes only from the three-word branch, so xg and yg are not null from
  // here on.
  if (strcmp(word, "vxtr1") == 0) {
    if (wrap != 0) return refuse(interp, "Must use vxtr2 if want wrapping.");
    if (xg->rank != 1 || yg->rank != 1)
      return refuse(interp, "Must use 1-d coord arrays with vxtr1.");
    if (vxP_need_float(interp, cmd, xg) != TCL_OK || vxP_need_float(interp, cmd, yg) != TCL_OK)
      return VX_TRANSFORM_ERROR;
    // vxtr1 reads no further than the coordinates go; a point of the grid
    // beyond them is outside its grid.
    out->grid1 = {const_cast<float*>(VxMatrixFloats(xg, &out->xs)),
                  const_cast<float*>(VxMatrixFloats(yg, &out->ys)), nullptr, xg->count < nx ? xg->count : nx,
                  yg->count < ny ? yg->count : ny};
    out->pltr = vxtr1;
    // Points into out itself, so out must stay in place for as long as the transform is used.
    out->data = &out->grid1;
    return VX_TRANSFORM_OK;
  }
  if (strcmp(word, "vxtr2") == 0) {
    if (wrap < 0 || wrap > 2)
      return refuse(interp, "Invalid wrap specifier, must be <empty>, 0, 1, or 2.");
    if (vxP_need_float(interp, cmd, xg) != TCL_OK || vxP_need_float(interp, cmd, yg) != TCL_OK ||
        covers(interp, cmd, xg, nx, ny) != TCL_OK || covers(interp, cmd, yg, nx, ny) != TCL_OK)
      return VX_TRANSFORM_ERROR;
    // With 10 x 20 data, wrap 1 gives 11 x 20 and wrap 2 gives 10 x 21.
    int gx = nx + (wrap == 1), gy = ny + (wrap == 2);
    vxP_grid_from_matrix(xg, nx, ny, gx, gy, &out->x);
    vxP_grid_from_matrix(yg, nx, ny, gx, gy, &out->y);
    if (wrap != 0) {
      VxGrid wrapped;
      wrapped.make(gx, gy);
      for (int i = 0; i < nx; i++)
        memcpy(wrapped.rows[i], data->rows[i], static_cast<size_t>(ny) * sizeof(float));
      // The swap must precede repeat_first, which finds the spare row or column from the grid's
      // own sizes. The caller's data grid comes back enlarged, so its nx and ny must be read again
      // afterwards.
      data->swap(wrapped);
      repeat_first(data, wrap);
      repeat_first(&out->x, wrap);
      repeat_first(&out->y, wrap);
    }
    out->grid2 = {out->x.rows, out->y.rows, nullptr, gx, gy};
    out->pltr = vxtr2;
    out->data = &out->grid2;
    return VX_TRANSFORM_OK;
  }
  Tcl_AppendResult(interp, "Unrecognized coordinate transformation spec:", word,
                   ", must be vxtr0 vxtr1 or vxtr2.", nullptr);
  return VX_TRANSFORM_ERROR;
}
