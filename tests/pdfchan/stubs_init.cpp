// Binds the Tcl stub table for the units built with USE_TCL_STUBS.
#include "tcl/tcl_compat.h"

bool vx_test_init_tcl_stubs(Tcl_Interp* interp) {
  return Tcl_InitStubs(interp, VX_TCL_VERSIONS, 0) != nullptr;
}
