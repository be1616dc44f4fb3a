// vxsetopt option ?argument?: one stream option through the command table.
#include "core/driver.h"
#include "core/options.h"
#include "tcl/cmdtable_p.h"

int vxP_setopt_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 3) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(objv[0]),
                     " option ?argument?\"", nullptr);
    return TCL_ERROR;
  }
  // The parser's status is not the command's: a refused option has said
  // why on standard error, and the command goes on.
  (void)vxSetOpt(Tcl_GetString(objv[1]), objc == 3 ? Tcl_GetString(objv[2]) : nullptr);
  vxflush();
  return TCL_OK;
}
