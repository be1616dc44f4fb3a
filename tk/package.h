// The package entry: binds Tcl and Tk through their stub tables, sets up the
// Tcl level (tcl/setup.h), registers vxframe and provides the package
// Vurdexter.
#ifndef VX_TK_PACKAGE_H
#define VX_TK_PACKAGE_H

#include "tcl/tcl_compat.h"

extern "C" {
// The entry `load` calls for the package Vurdexter.
DLLEXPORT int Vurdexter_Init(Tcl_Interp* interp);
}

#endif  // VX_TK_PACKAGE_H
