// The package Vurdexter::batch: plotting without Tk or a display. Its own
// small library (tcl/batch_entry.cpp) holds the entry `load` calls and needs
// the package library, which holds the rest; an interpreter that loads both
// packages so has one library, one stream table and one set of matrices.
#ifndef VX_TCL_BATCH_H
#define VX_TCL_BATCH_H

#include "tcl/tcl_compat.h"

// Binds Tcl's stub table only, sets up the Tcl level (matrix, wait_until,
// the init script and the plotting layer), registers vxstream, whose
// streams draw straight into file devices, and provides the package.
int VxBatchInit(Tcl_Interp* interp);

#endif  // VX_TCL_BATCH_H
