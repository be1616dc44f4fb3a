// Test hooks for the Tk tests: Tcl commands that reach into the package's
// core where no plotting command does. The module is loaded after the package
// was loaded with `load -global`, and its core symbols resolve to the
// package's own copy.
#include <sys/resource.h>
#include <tcl.h>

#include <csignal>
#include <cstdlib>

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

// vxtest_fsize bytes: no file of the process may grow beyond bytes from now
// on; a write past it fails (EFBIG) instead of ending the process.
static int fsize_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 2) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", argv[0], " bytes\"", nullptr);
    return TCL_ERROR;
  }
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(strtoull(argv[1], nullptr, 10));
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    Tcl_AppendResult(interp, "setrlimit failed", nullptr);
    return TCL_ERROR;
  }
  return TCL_OK;
}

extern "C" int Vxtesthooks_Init(Tcl_Interp* interp) {
  if (!Tcl_InitStubs(interp, "8.6", 0)) return TCL_ERROR;
  Tcl_CreateCommand(interp, "vxtest_drvopt", drvopt_cmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "vxtest_fsize", fsize_cmd, nullptr, nullptr);
  return TCL_OK;
}
