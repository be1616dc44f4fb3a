// The package entry: binds Tcl and Tk through their stub tables, sets up the
// Tcl level (matrix, vxversion, the init script and vxlibrary, wait_until),
// registers vxframe and provides the package Vurdexter.
#ifndef VX_TK_PACKAGE_H
#define VX_TK_PACKAGE_H

#include "tcl/tcl_compat.h"

extern "C" {
// The entry `load` calls; the only symbol the package exports for Tcl.
DLLEXPORT int Vurdexter_Init(Tcl_Interp* interp);
}

// The Tcl-level initialisation, run by Vurdexter_Init.
int VxTclSetup(Tcl_Interp* interp);

#endif  // VX_TK_PACKAGE_H
