// The Tcl level both packages share: matrix, the layer's point scan, the
// data commands, vxversion, the init script and vxlibrary, wait_until, and
// font and map files read through Tcl channels.
#ifndef VX_TCL_SETUP_H
#define VX_TCL_SETUP_H

#include "tcl/tcl_compat.h"

// The Tcl-level initialisation, run by each package's entry.
int VxTclSetup(Tcl_Interp* interp);

#endif  // VX_TCL_SETUP_H
