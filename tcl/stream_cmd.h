// Batch streams: `vxstream name -device dev ?-file file? ?-size size?
// ?-tight boolean?` makes a stream that draws straight into a file device,
// and the command `name`, whose `cmd` runs the plotting commands as a
// widget's `cmd` does. No display is needed.
#ifndef VX_TCL_STREAM_CMD_H
#define VX_TCL_STREAM_CMD_H

#include "tcl/tcl_compat.h"

#include <vector>

#include "tcl/cmdtable.h"

// Creates vxstream and the layer's helpers vurdex::IsStream and
// vurdex::Pending in the interpreter.
int VxStreamSetup(Tcl_Interp* interp);

// The usage lines of vxstream and of a stream's sub-commands, for the
// manual.
std::vector<VxUsage> VxStreamUsages();

#endif  // VX_TCL_STREAM_CMD_H
