// Data in and out of matrices: vurdex::load reads text tables, raw binary
// and .npy files (or bytes) into matrices, vurdex::save writes matrices to
// such files, and vurdex::bytes gives a matrix's elements as a byte array.
#ifndef VX_TCL_DATAIO_H
#define VX_TCL_DATAIO_H

#include "tcl/tcl_compat.h"

#include <vector>

#include "tcl/cmdtable.h"

// Registers vurdex::load, vurdex::save and vurdex::bytes.
int VxDataSetup(Tcl_Interp* interp);

// Their usage lines and options, for the manual.
std::vector<VxUsage> VxDataUsages();

#endif  // VX_TCL_DATAIO_H
