#include "tcl/setup.h"

#include <cstdio>

#include "core/libsearch.h"
#include "core/vxstream.h"
#include "tcl/colourmap_cmds.h"
#include "tcl/dataio.h"
#include "tcl/matrix.h"
#include "tcl/pdf_channel.h"
#include "tcl/process.h"
#include "tcl/series.h"

// wait_until expr: runs the event loop until the expression is true. A
// failing expression is reported on standard error and ends the wait; the
// command itself always succeeds.
static int wait_until_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(objv[0]),
                     " expression\"", nullptr);
    return TCL_ERROR;
  }
  // The expression is held: an event handler may change the variable the
  // word came from, and the word with it.
  Tcl_Obj* expression = objv[1];
  Tcl_IncrRefCount(expression);
  for (;;) {
    int value = 0;
    if (Tcl_ExprBooleanObj(interp, expression, &value) != TCL_OK) {
      fprintf(stderr, "wait_until command \"%s\" failed:\n\t %s\n", Tcl_GetString(expression),
              Tcl_GetStringResult(interp));
      break;
    }
    if (value) break;
    Tcl_DoOneEvent(0);
  }
  Tcl_DecrRefCount(expression);
  return TCL_OK;
}

int VxTclSetup(Tcl_Interp* interp) {
  if (!Tcl_InitStubs(interp, VX_TCL_VERSIONS, 0)) return TCL_ERROR;
  if (VxMatrixSetup(interp) != TCL_OK) return TCL_ERROR;
  if (VxSeriesSetup(interp) != TCL_OK) return TCL_ERROR;
  if (VxDataSetup(interp) != TCL_OK) return TCL_ERROR;
  if (VxColourSetup(interp) != TCL_OK) return TCL_ERROR;
  Tcl_SetVar(interp, "vxversion", VX_VERSION, TCL_GLOBAL_ONLY);
  const char* find_library =
      "tcl_findLibrary vurdex " VX_VERSION_STRING " \"\" vurdex.tcl VX_LIBRARY vxlibrary";
  if (Tcl_Eval(interp, find_library) != TCL_OK) {
    Tcl_UnsetVar(interp, "vxlibrary", TCL_GLOBAL_ONLY);
    Tcl_ResetResult(interp);
    return TCL_ERROR;
  }
  const char* dir = Tcl_GetVar(interp, "vxlibrary", TCL_GLOBAL_ONLY);
  if (!dir) return TCL_ERROR;
  vxP_set_library_dir(dir);
  Tcl_CreateObjCommand(interp, "wait_until", wait_until_cmd, nullptr, nullptr);
  // Font and map files open as Tcl channels, so that Tcl's file systems
  // reach them.
  vxP_install_pdf_channels();
  VxProcessSetup();
  return TCL_OK;
}
