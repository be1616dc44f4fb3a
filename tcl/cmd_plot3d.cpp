// The 3-D surface commands: x, y and z (and the contour levels) checked
// against each other, the rows of z handed to the library as they are.
#include "tcl/cmd_plot3d.h"

#include <cstdlib>
#include <vector>

#include "draw/plot3d.h"
#include "draw/surf3d.h"
#include "tcl/arraycmd.h"
#include "tcl/matrix.h"
#include "tcl/words.h"

namespace {

// The matrices of one surface and the row pointers into z.
struct Surface {
  VxMatrix* x = nullptr;
  VxMatrix* y = nullptr;
  VxMatrix* z = nullptr;
  int nx = 0, ny = 0;
  // The elements as floats (double matrices are rounded into the vectors).
  const float* xf = nullptr;
  const float* yf = nullptr;
  std::vector<float> xs, ys, zs;
};

// "wrong # args: should be "<usage>", or a valid contraction thereof."
int wrong_args(Tcl_Interp* interp, const char* usage) {
  Tcl_AppendResult(interp, "wrong # args: should be \"", usage, "\", or a valid contraction ",
                   "thereof.", nullptr);
  return TCL_ERROR;
}

// Looks up x, y, z (objv[1..3]) and the level matrix when named; all must
// hold floats. nx and ny come from the words objv[4], objv[5] in the long
// forms, else from the extents of x and y; the matrices must have them.
[[nodiscard]] int surface_words(Tcl_Interp* interp, Tcl_Obj* const objv[], bool long_form,
                                const char* clevel_name, Surface* s, VxMatrix** clevel,
                                std::vector<float*>* rows) {
  if (!(s->x = VxMatrixLookup(interp, Tcl_GetString(objv[1])))) return TCL_ERROR;
  if (!(s->y = VxMatrixLookup(interp, Tcl_GetString(objv[2])))) return TCL_ERROR;
  if (!(s->z = VxMatrixLookup(interp, Tcl_GetString(objv[3])))) return TCL_ERROR;
  if (clevel_name && !(*clevel = VxMatrixLookup(interp, clevel_name))) return TCL_ERROR;
  bool all_float = s->x->elemType != VX_MATRIX_INT && s->y->elemType != VX_MATRIX_INT &&
                   s->z->elemType != VX_MATRIX_INT &&
                   (!clevel_name || (*clevel)->elemType != VX_MATRIX_INT);
  if (!all_float)
    return vxP_array_error(interp, clevel_name ? "x y z and clevel must all be float"
                                               : "x y and z must all be float");
  s->nx = long_form ? VxWordInt(objv[4]) : s->x->extent[0];
  s->ny = long_form ? VxWordInt(objv[5]) : s->y->extent[0];
  if (s->x->rank != 1 || s->x->extent[0] != s->nx || s->y->rank != 1 ||
      s->y->extent[0] != s->ny || s->z->rank != 2 || s->z->extent[0] != s->nx ||
      s->z->extent[1] != s->ny)
    return vxP_array_error(interp, "Inconsistent dimensions");
  s->xf = VxMatrixFloats(s->x, &s->xs);
  s->yf = VxMatrixFloats(s->y, &s->ys);
  const float* z = VxMatrixFloats(s->z, &s->zs);
  rows->resize(static_cast<size_t>(s->nx));
  for (int i = 0; i < s->nx; i++)
    (*rows)[i] = const_cast<float*>(z) + static_cast<size_t>(i) * s->z->extent[1];
  return TCL_OK;
}

int mesh_body(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[], std::vector<float*>& rows) {
  Tcl_Size words = objc - 1;
  if (words == 2) return vxP_array_error(interp, "unimplemented");
  if (words != 6 && words != 4) return wrong_args(interp, VX_MESH_USAGE);
  Surface s;
  if (surface_words(interp, objv, words == 6, nullptr, &s, nullptr, &rows) != TCL_OK)
    return TCL_ERROR;
  vxmesh(s.xf, s.yf, rows.data(), s.nx, s.ny, VxWordInt(objv[words]));
  return TCL_OK;
}

int plot3d_body(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[],
                std::vector<float*>& rows) {
  Tcl_Size words = objc - 1;
  if (words == 3) return vxP_array_error(interp, "unimplemented");
  if (words != 7 && words != 5) return wrong_args(interp, VX_PLOT3D_USAGE);
  Surface s;
  if (surface_words(interp, objv, words == 7, nullptr, &s, nullptr, &rows) != TCL_OK)
    return TCL_ERROR;
  plot3d(s.xf, s.yf, rows.data(), s.nx, s.ny, VxWordInt(objv[words - 1]),
         VxWordInt(objv[words]));
  return TCL_OK;
}

int surf3d_body(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[],
                std::vector<float*>& rows) {
  Tcl_Size words = objc - 1;
  if (words == 2) return vxP_array_error(interp, "unimplemented");
  if (words != 8 && words != 7 && words != 6 && words != 4)
    return wrong_args(interp, VX_SURF3D_USAGE);
  bool long_form = words >= 6;
  const char* clevel_name = words >= 7 ? Tcl_GetString(objv[7]) : nullptr;
  Surface s;
  VxMatrix* clevel = nullptr;
  if (surface_words(interp, objv, long_form, clevel_name, &s, &clevel, &rows) != TCL_OK)
    return TCL_ERROR;
  const float* levels = nullptr;
  std::vector<float> level_floats;
  int nlevel = 0;
  if (words == 8) {
    nlevel = VxWordInt(objv[8]);
    if (clevel->rank != 1 || clevel->extent[0] != nlevel)
      return vxP_array_error(interp, "popo Inconsistent dimensions");
    levels = VxMatrixFloats(clevel, &level_floats);
  } else if (words == 7) {
    if (clevel->rank != 1) return vxP_array_error(interp, "Inconsistent dimensions");
    nlevel = clevel->extent[0];
    levels = VxMatrixFloats(clevel, &level_floats);
  }
  int opt = VxWordInt(objv[long_form ? 6 : 4]);
  vxsurf3d(s.xf, s.yf, rows.data(), s.nx, s.ny, opt, levels, nlevel);
  return TCL_OK;
}

using Body = int (*)(Tcl_Interp*, Tcl_Size, Tcl_Obj* const*, std::vector<float*>&);

// The row table lives here, outside the boundary the body runs in.
template <Body body>
int run(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  std::vector<float*> rows;
  return vxP_array_command(interp, [&] { return body(interp, objc, objv, rows); });
}

}  // namespace

int vxP_mesh_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  return run<mesh_body>(interp, objc, objv);
}

int vxP_plot3d_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  return run<plot3d_body>(interp, objc, objv);
}

int vxP_surf3d_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  return run<surf3d_body>(interp, objc, objv);
}
