// The entry of the package Vurdexter::batch: plotting without Tk or a
// display. It binds Tcl's stub table only, sets up the Tcl level (matrix,
// wait_until, the init script and the plotting layer) and registers
// vxstream, whose streams draw straight into file devices.
#ifndef VX_TCL_BATCH_H
#define VX_TCL_BATCH_H

#include "tcl/tcl_compat.h"

extern "C" {
// The entry `load` calls for the package Vurdexter::batch (prefix
// Vurdexterbatch).
DLLEXPORT int Vurdexterbatch_Init(Tcl_Interp* interp);
}

#endif  // VX_TCL_BATCH_H
