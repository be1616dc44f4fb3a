// vxbands: the matrices checked and read as doubles, the label texts and
// the boxes to keep labels from, then the library call; the labels drawn
// are the command's result.
#include "tcl/cmd_bands.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/bands.h"
#include "tcl/arraycmd.h"
#include "tcl/matrix.h"

namespace {

constexpr const char* kUsage = "vxbands z x y levels opt ?texts? ?avoid?";

// The elements of a matrix of the given rank (and, for rank 1, count) as
// doubles: a double matrix's own, or a copy in *out; a message in the
// result otherwise.
const double* read_matrix(Tcl_Interp* interp, Tcl_Obj* word, int rank, int count, const char* what,
                          std::vector<double>* out, const VxMatrix** matrix = nullptr) {
  VxMatrix* m = VxMatrixLookup(interp, Tcl_GetString(word));
  if (!m) return nullptr;
  if (m->rank != rank || (count >= 0 && m->extent[0] != count)) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("vxbands: %s must be %s", what,
                                           rank == 2 ? "a 2-d matrix" : "a 1-d matrix of its size"));
    return nullptr;
  }
  if (matrix) *matrix = m;
  if (m->doubleData) return m->doubleData;
  out->resize(static_cast<size_t>(m->count));
  for (int i = 0; i < m->count; i++) (*out)[i] = VxMatrixValue(m, i);
  return out->data();
}

// The shortest text of a number that reads back as it (as the matrix
// holds it: a float matrix's 0.1 is "0.1").
std::string level_text(double v, bool single) {
  char buf[40];
  for (int digits = 1; digits <= 17; digits++) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    double back = std::strtod(buf, nullptr);
    if (single ? static_cast<float>(back) == static_cast<float>(v) : back == v) break;
  }
  return buf;
}

}  // namespace

int vxP_bands_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc < 6 || objc > 8) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("wrong # args: should be \"%s\"", kUsage));
    return TCL_ERROR;
  }
  std::vector<double> zcopy, xcopy, ycopy, lcopy, avoid;
  const VxMatrix* zm = nullptr;
  const VxMatrix* lm = nullptr;
  const double* z = read_matrix(interp, objv[1], 2, -1, "z", &zcopy, &zm);
  if (!z) return TCL_ERROR;
  int nx = zm->extent[0], ny = zm->extent[1];
  const double* x = read_matrix(interp, objv[2], 1, nx, "x", &xcopy);
  const double* y = x ? read_matrix(interp, objv[3], 1, ny, "y", &ycopy) : nullptr;
  const double* lv = y ? read_matrix(interp, objv[4], 1, -1, "levels", &lcopy, &lm) : nullptr;
  if (!lv) return TCL_ERROR;
  std::vector<double> levels(lv, lv + lm->count);
  int opt;
  if (Tcl_GetIntFromObj(interp, objv[5], &opt) != TCL_OK) return TCL_ERROR;
  std::vector<std::string> texts;
  if (objc > 6) {
    Tcl_Size n;
    Tcl_Obj** items;
    if (Tcl_ListObjGetElements(interp, objv[6], &n, &items) != TCL_OK) return TCL_ERROR;
    for (Tcl_Size i = 0; i < n; i++) texts.emplace_back(Tcl_GetString(items[i]));
  }
  if (texts.empty())
    for (double v : levels) texts.push_back(level_text(v, lm->floatData != nullptr));
  if (objc > 7) {
    Tcl_Size n;
    Tcl_Obj** items;
    if (Tcl_ListObjGetElements(interp, objv[7], &n, &items) != TCL_OK) return TCL_ERROR;
    for (Tcl_Size i = 0; i < n; i++) {
      double v;
      if (Tcl_GetDoubleFromObj(interp, items[i], &v) != TCL_OK) return TCL_ERROR;
      avoid.push_back(v);
    }
  }
  VxBandGrid grid{z, x, y, nx, ny};
  std::vector<VxBandLabel> labels;
  // A refusal is the library's abort, which ends the command as its error.
  int status = vxP_array_command(interp, [&] {
    (void)vxbands(grid, levels.data(), static_cast<int>(levels.size()), opt, texts, avoid,
                  &labels);
    return TCL_OK;
  });
  if (status != TCL_OK) return status;
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  for (const VxBandLabel& l : labels) {
    Tcl_Obj* items[8] = {Tcl_NewIntObj(l.level), Tcl_NewDoubleObj(l.x), Tcl_NewDoubleObj(l.y),
                         Tcl_NewDoubleObj(l.angle), Tcl_NewDoubleObj(l.box[0]),
                         Tcl_NewDoubleObj(l.box[1]), Tcl_NewDoubleObj(l.box[2]),
                         Tcl_NewDoubleObj(l.box[3])};
    Tcl_ListObjAppendElement(nullptr, result, Tcl_NewListObj(8, items));
  }
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}
