#include "tk/package.h"

#include <tk.h>

#include "drivers/devices.h"
#include "drivers/library.h"
#include "tcl/fatal.h"
#include "tcl/setup.h"
#include "tk/tkwin.h"
#include "tk/widget.h"

static int init_package(Tcl_Interp* interp) {
  // The window device joins the device table, which is built on first use;
  // the drawing layer and the drivers start the core.
  vxP_set_tkwin_registrar(vxD_dispatch_init_tkw);
  vxLibraryInit();
  if (VxTclSetup(interp) != TCL_OK) return TCL_ERROR;
  Tcl_CreateObjCommand(interp, "vxframe", VXFrameNew, nullptr, nullptr);
  Tcl_PkgProvide(interp, "Vurdexter", VX_VERSION);
  return TCL_OK;
}

extern "C" int Vurdexter_Init(Tcl_Interp* interp) {
  // Without either stub table nothing below can be called.
  if (!Tcl_InitStubs(interp, VX_TCL_VERSIONS, 0)) return TCL_ERROR;
  if (!Tk_InitStubs(interp, VX_TCL_VERSIONS, 0)) return TCL_ERROR;
  return VxGuardCommand(interp, [&] { return init_package(interp); });
}
