// Binds the Tcl stub table for the units built with USE_TCL_STUBS.
#include <tcl.h>

bool vx_test_init_tcl_stubs(Tcl_Interp* interp) {
  return Tcl_InitStubs(interp, "8.6", 0) != nullptr;
}
