// Test hooks for the Tk tests: Tcl commands that reach into the package's
// core where no plotting command does. The module is loaded after the package
// was loaded with `load -global`, and its core symbols resolve to the
// package's own copy.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "core/drvopt.h"
#include "core/vxstream.h"
#include "tcl/tcl_compat.h"

// vxtest_drvopt ?text?: collects driver options; without text, empties the list.
static int drvopt_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc > 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "?text?");
    return TCL_ERROR;
  }
  if (objc == 2)
    vxP_set_driver_options(Tcl_GetString(objv[1]));
  else
    vxP_clear_driver_options();
  return TCL_OK;
}

// vxtest_fsize bytes: no file of the process may grow beyond bytes from now
// on; a write past it fails (EFBIG) instead of ending the process.
static int fsize_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  Tcl_WideInt bytes = 0;
  if (objc != 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "bytes");
    return TCL_ERROR;
  }
  if (Tcl_GetWideIntFromObj(interp, objv[1], &bytes) != TCL_OK) return TCL_ERROR;
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    Tcl_AppendResult(interp, "setrlimit failed", nullptr);
    return TCL_ERROR;
  }
  return TCL_OK;
}

// vxtest_unbatched stream flag: sets the stream's unbatched flag (every
// primitive drawn as it comes, the reference of the faster drawing).
static int unbatched_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int stream = 0, flag = 0;
  if (objc != 3) {
    Tcl_WrongNumArgs(interp, 1, objv, "stream flag");
    return TCL_ERROR;
  }
  if (Tcl_GetIntFromObj(interp, objv[1], &stream) != TCL_OK ||
      Tcl_GetBooleanFromObj(interp, objv[2], &flag) != TCL_OK)
    return TCL_ERROR;
  VxStream* s = vxP_stream(stream);
  if (!s) {
    Tcl_AppendResult(interp, "no stream ", Tcl_GetString(objv[1]), nullptr);
    return TCL_ERROR;
  }
  s->unbatched = flag;
  return TCL_OK;
}

// vxtest_from_thread command ?arg ...?: calls the command's procedure from
// another thread while this one waits for it, as a host that hands an
// interpreter's command to a thread of its own would. The command's outcome.
struct ForeignCall {
  Tcl_CmdInfo info;
  Tcl_Interp* interp;
  int objc;
  Tcl_Obj* const* objv;
  int code;
};

static Tcl_ThreadCreateType foreign_call(ClientData data) {
  ForeignCall* call = static_cast<ForeignCall*>(data);
  call->code = call->info.objProc(call->info.objClientData, call->interp, call->objc, call->objv);
  TCL_THREAD_CREATE_RETURN;
}

static int from_thread_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "command ?arg ...?");
    return TCL_ERROR;
  }
  ForeignCall call{};
  if (!Tcl_GetCommandInfo(interp, Tcl_GetString(objv[1]), &call.info) || !call.info.objProc) {
    Tcl_AppendResult(interp, "no command ", Tcl_GetString(objv[1]), nullptr);
    return TCL_ERROR;
  }
  call.interp = interp;
  call.objc = objc - 1;
  call.objv = objv + 1;
  Tcl_ThreadId id;
  if (Tcl_CreateThread(&id, foreign_call, &call, TCL_THREAD_STACK_DEFAULT, TCL_THREAD_JOINABLE) !=
      TCL_OK) {
    Tcl_AppendResult(interp, "cannot start a thread", nullptr);
    return TCL_ERROR;
  }
  int state = 0;
  Tcl_JoinThread(id, &state);
  return call.code;
}

extern "C" int Vxtesthooks_Init(Tcl_Interp* interp) {
  if (!Tcl_InitStubs(interp, VX_TCL_VERSIONS, 0)) return TCL_ERROR;
  Tcl_CreateObjCommand(interp, "vxtest_drvopt", drvopt_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "vxtest_fsize", fsize_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "vxtest_unbatched", unbatched_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "vxtest_from_thread", from_thread_cmd, nullptr, nullptr);
  return TCL_OK;
}
