// Binds the stub table the binding is built against to the test interpreter.
// Compiled with USE_TCL_STUBS, like the binding itself.
#include "tcl/tcl_compat.h"

int vxtest_init_stubs(Tcl_Interp* interp) {
  return Tcl_InitStubs(interp, VX_TCL_VERSIONS, 0) ? TCL_OK : TCL_ERROR;
}
