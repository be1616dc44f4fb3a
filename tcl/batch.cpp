/*
 * Sets up an interpreter in a fixed order and provides the package last, so a step that fails
 * leaves it unprovided.
 */
#include "tcl/batch.h"

#include "core/vxstream.h"
#include "drivers/library.h"
#include "tcl/fatal.h"
#include "tcl/setup.h"
#include "tcl/stream_cmd.h"

static int init_package(Tcl_Interp* interp) {
  vxLibraryInit();
  if (VxTclSetup(interp) != TCL_OK) return TCL_ERROR;
  if (VxStreamSetup(interp) != TCL_OK) return TCL_ERROR;
  Tcl_PkgProvide(interp, "Vurdexter::batch", VX_VERSION);
  return TCL_OK;
}

int VxBatchInit(Tcl_Interp* interp) {
  // Comes first because later Tcl calls go through the stub table it fills.
  if (!Tcl_InitStubs(interp, VX_TCL_VERSIONS, 0)) return TCL_ERROR;
  return VxGuardCommand(interp, [&] { return init_package(interp); });
}
