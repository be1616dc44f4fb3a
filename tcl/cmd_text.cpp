// vxgtext: one word in, three numbers back, so that scripts can lay texts
// out before drawing them.
#include "tcl/cmd_text.h"

#include "draw/annotate.h"
#include "tcl/cmdtable_p.h"

int vxP_gtext_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc != 2) {
    Tcl_AppendResult(interp, "wrong # args: should be \"vxgtext text\"", nullptr);
    return TCL_ERROR;
  }
  float length, above, below;
  vxgtext(Tcl_GetString(objv[1]), &length, &above, &below);
  int status = vxP_finish_command(interp);
  if (status != TCL_OK) return status;
  Tcl_Obj* values[3] = {Tcl_NewDoubleObj(length), Tcl_NewDoubleObj(above),
                        Tcl_NewDoubleObj(below)};
  Tcl_SetObjResult(interp, Tcl_NewListObj(3, values));
  return TCL_OK;
}
