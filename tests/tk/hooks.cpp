// Test hooks for the Tk tests: Tcl commands that reach into the package's
// core where no plotting command does. The module is loaded after the package
// was loaded with `load -global`, and its core symbols resolve to the
// package's own copy.
#include <tcl.h>

#include "core/drvopt.h"

// vxtest_drvopt ?text?: collects driver options; without text, empties the list.
static int drvopt_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc > 2) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", argv[0], " ?text?\"", nullptr);
    return TCL_ERROR;
  }
  if (argc == 2)
    vxP_set_driver_options(argv[1]);
  else
    vxP_clear_driver_options();
  return TCL_OK;
}

extern "C" int Vxtesthooks_Init(Tcl_Interp* interp) {
  if (!Tcl_InitStubs(interp, "8.6", 0)) return TCL_ERROR;
  Tcl_CreateCommand(interp, "vxtest_drvopt", drvopt_cmd, nullptr, nullptr);
  return TCL_OK;
}
