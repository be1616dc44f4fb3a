// The plotting layer's point scan, a command of the vurdex namespace.
#ifndef VX_TCL_SERIES_H
#define VX_TCL_SERIES_H

#include "tcl/tcl_compat.h"

// Creates vurdex::ScanPoints in the interpreter.
int VxSeriesSetup(Tcl_Interp* interp);

#endif  // VX_TCL_SERIES_H
