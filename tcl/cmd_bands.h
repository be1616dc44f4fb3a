// vxbands, the filled contours of the plotting-command table.
#ifndef VX_TCL_CMD_BANDS_H
#define VX_TCL_CMD_BANDS_H

#include "tcl/tcl_compat.h"

// vxbands z x y levels opt ?texts? ?avoid?
int vxP_bands_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);

#endif  // VX_TCL_CMD_BANDS_H
