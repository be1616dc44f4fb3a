// vxmap and vxmeridians: a map type or grid spacing, a projection word (0
// for longitude and latitude, anything else for the polar projection) and
// the ranges.
#include "tcl/cmd_map.h"

#include <cstdlib>

#include "draw/map.h"
#include "tcl/cmdtable_p.h"
#include "tcl/words.h"

// Both commands share this message.
static const char* const bogus_syntax = "bogus syntax for vxmap, see doc.";

static VxMapForm projection(Tcl_Obj* word) {
  return VxWordInt(word) != 0 ? vxP_map_polar : nullptr;
}

static float real(Tcl_Obj* word) { return VxWordReal(word); }

int vxP_map_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc - 1 < 6) {
    Tcl_AppendResult(interp, bogus_syntax, nullptr);
    return TCL_ERROR;
  }
  vxmap(projection(objv[2]), Tcl_GetString(objv[1]), real(objv[3]), real(objv[4]), real(objv[5]),
        real(objv[6]));
  return vxP_finish_command(interp);
}

int vxP_meridians_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc - 1 < 7) {
    Tcl_AppendResult(interp, bogus_syntax, nullptr);
    return TCL_ERROR;
  }
  vxmeridians(projection(objv[1]), real(objv[2]), real(objv[3]), real(objv[4]), real(objv[5]),
              real(objv[6]), real(objv[7]));
  return vxP_finish_command(interp);
}
