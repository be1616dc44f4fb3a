// The contour and shade commands: matrices checked and copied into grids,
// the transform chosen from the trailing words, then the library call.
#include "tcl/cmd_contour.h"

#include <cstdlib>

#include "draw/contour.h"
#include "draw/fill.h"
#include "draw/shade.h"
#include "tcl/arraycmd.h"
#include "tcl/matrix.h"
#include "tcl/words.h"

namespace {

// Only decimal digits; the empty word counts.
bool all_digits(const char* word) {
  for (; *word; word++)
    if (*word < '0' || *word > '9') return false;
  return true;
}

// Looks up a float matrix of the given rank; rank_message replaces the
// result when the rank differs.
VxMatrix* data_matrix(Tcl_Interp* interp, const char* cmd, const char* name, int rank,
                      const char* rank_message) {
  VxMatrix* m = VxMatrixLookup(interp, name);
  if (!m) return nullptr;
  if (m->rank != rank) {
    vxP_array_error(interp, rank_message);
    return nullptr;
  }
  if (vxP_need_float(interp, cmd, m) != TCL_OK) return nullptr;
  return m;
}

// The data matrix z as a grid of its own size.
[[nodiscard]] bool data_grid(Tcl_Interp* interp, const char* cmd, const char* name,
                             const char* rank_message, VxGrid* grid) {
  VxMatrix* z = data_matrix(interp, cmd, name, 2, rank_message);
  if (!z) return false;
  vxP_grid_from_matrix(z, z->extent[0], z->extent[1], z->extent[0], z->extent[1], grid);
  return true;
}

// The transform words from objv[first] on; extra_message when words are
// left over.
[[nodiscard]] bool transform_words(Tcl_Interp* interp, const char* cmd, Tcl_Size objc,
                                   Tcl_Obj* const objv[], int first, const char* extra_message,
                                   VxGrid* grid, VxTransformChoice* tr) {
  switch (vxP_select_transform(interp, cmd, objc, objv, first, grid, tr)) {
    case VX_TRANSFORM_OK:
      return true;
    case VX_TRANSFORM_EXTRA_WORDS:
      vxP_array_error(interp, extra_message);
      return false;
    default:
      return false;
  }
}

// vxcont f ?kx lx ky ly? clev ?transform xg yg? ?wrap?
int cont_body(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[], VxGrid& grid,
              VxTransformChoice& tr) {
  if (objc < 3) {
    Tcl_AppendResult(interp, "wrong # args: see documentation for ", Tcl_GetString(objv[0]),
                     nullptr);
    return TCL_ERROR;
  }
  if (!data_grid(interp, "vxcont", Tcl_GetString(objv[1]), "Must use 2-d data.", &grid))
    return TCL_ERROR;

  int k = 2;
  bool indexed = all_digits(Tcl_GetString(objv[k]));
  int kx = 0, lx = 0, ky = 0, ly = 0;
  if (indexed) {
    if (objc - 1 < 6) return vxP_array_error(interp, "vxcont, bogus syntax");
    kx = VxWordInt(objv[2]);
    lx = VxWordInt(objv[3]);
    ky = VxWordInt(objv[4]);
    ly = VxWordInt(objv[5]);
    k = 6;
  }
  if (k >= objc) return vxP_array_error(interp, "vxcont, bogus syntax");
  VxMatrix* clev =
      data_matrix(interp, "vxcont", Tcl_GetString(objv[k]), 1, "clev must be 1-d matrix.");
  if (!clev) return TCL_ERROR;
  k++;

  if (!transform_words(interp, "vxcont", objc, objv, k, "vxcont, bogus syntax, too many args.",
                       &grid, &tr))
    return TCL_ERROR;
  if (!indexed) {
    kx = 1;
    lx = grid.nx;
    ky = 1;
    ly = grid.ny;
  }
  std::vector<float> levels;
  vxcont(grid.rows, grid.nx, grid.ny, kx, lx, ky, ly, VxMatrixFloats(clev, &levels), clev->extent[0],
         tr.pltr, tr.data);
  return TCL_OK;
}

// vxshade z xmin xmax ymin ymax sh_min sh_max sh_cmap sh_color sh_width
//         min_color min_width max_color max_width rect ?transform xg yg? ?wrap?
int shade_body(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[], VxGrid& grid,
               VxTransformChoice& tr) {
  if (objc <= 15) {
    Tcl_AppendResult(interp, "bogus syntax for vxshade, see doc.", nullptr);
    return TCL_ERROR;
  }
  if (!data_grid(interp, "vxshade", Tcl_GetString(objv[1]), "Must plot a 2-d matrix.", &grid))
    return TCL_ERROR;
  float xmin = VxWordReal(objv[2]), xmax = VxWordReal(objv[3]);
  float ymin = VxWordReal(objv[4]), ymax = VxWordReal(objv[5]);
  float sh_min = VxWordReal(objv[6]), sh_max = VxWordReal(objv[7]);
  int sh_cmap = VxWordInt(objv[8]);
  float sh_color = VxWordReal(objv[9]);
  int sh_width = VxWordInt(objv[10]);
  int min_color = VxWordInt(objv[11]), min_width = VxWordInt(objv[12]);
  int max_color = VxWordInt(objv[13]), max_width = VxWordInt(objv[14]);
  int rect = VxWordInt(objv[15]);

  if (!transform_words(interp, "vxshade", objc, objv, 16, "vxshade: bogus arg list", &grid, &tr))
    return TCL_ERROR;
  vxshade(grid.rows, grid.nx, grid.ny, nullptr, xmin, xmax, ymin, ymax, sh_min, sh_max, sh_cmap,
          sh_color, sh_width, min_color, min_width, max_color, max_width, vxfill, rect, tr.pltr,
          tr.data);
  return TCL_OK;
}

// vxshades z xmin xmax ymin ymax clevel fill_width cont_color cont_width rect
//          ?transform xg yg? ?wrap?
int shades_body(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[], VxGrid& grid,
                VxTransformChoice& tr) {
  if (objc <= 10) {
    Tcl_AppendResult(interp, "bogus syntax for vxshades, see doc.", nullptr);
    return TCL_ERROR;
  }
  if (!data_grid(interp, "vxshades", Tcl_GetString(objv[1]), "Must plot a 2-d matrix.", &grid))
    return TCL_ERROR;
  float xmin = VxWordReal(objv[2]), xmax = VxWordReal(objv[3]);
  float ymin = VxWordReal(objv[4]), ymax = VxWordReal(objv[5]);
  VxMatrix* clevel =
      data_matrix(interp, "vxshades", Tcl_GetString(objv[6]), 1, "clevel must be 1-d matrix.");
  if (!clevel) return TCL_ERROR;
  int fill_width = VxWordInt(objv[7]), cont_color = VxWordInt(objv[8]),
      cont_width = VxWordInt(objv[9]);
  int rect = VxWordInt(objv[10]);

  if (!transform_words(interp, "vxshades", objc, objv, 11, "vxshades: bogus arg list", &grid,
                       &tr))
    return TCL_ERROR;
  std::vector<float> levels;
  vxshades(grid.rows, grid.nx, grid.ny, nullptr, xmin, xmax, ymin, ymax,
           VxMatrixFloats(clevel, &levels),
           clevel->extent[0], fill_width, cont_color, cont_width, vxfill, rect, tr.pltr, tr.data);
  return TCL_OK;
}

using Body = int (*)(Tcl_Interp*, Tcl_Size, Tcl_Obj* const*, VxGrid&, VxTransformChoice&);

// The command's grids live here, outside the boundary its body runs in.
template <Body body>
int run(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  VxGrid grid;
  VxTransformChoice tr;
  return vxP_array_command(interp, [&] { return body(interp, objc, objv, grid, tr); });
}

}  // namespace

// ---- The commands ----

int vxP_cont_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  return run<cont_body>(interp, objc, objv);
}

int vxP_shade_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  return run<shade_body>(interp, objc, objv);
}

int vxP_shades_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  return run<shades_body>(interp, objc, objv);
}
