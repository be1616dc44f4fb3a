// A Tcl shell for the binding's tests: the real interpreter with `matrix` and
// `vxcmd`, which runs a plotting command on the current stream the way a
// widget's cmd sub-command does, and `capture_stderr`, which runs a script
// and returns its result with what the process wrote on standard error
// meanwhile. It runs one script and exits with 1 when the script fails or
// one of its tcltest tests failed.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "core/messages.h"
#include "draw/line.h"
#include "draw/plot3d.h"
#include "drivers/library.h"
#include "tcl/cmdtable.h"
#include "tcl/fatal.h"
#include "tcl/dataio.h"
#include "tcl/matrix.h"
#include "tcl/process.h"
#include "tcl/tcl_compat.h"

int vxtest_init_stubs(Tcl_Interp* interp);

// The widget lists its own colour-map commands before the table's.
static const char* const widget_commands =
    "vxgcmap0 vxgcmap1 vxscmap0 vxscmap1 vxscol0 vxscol1";

static int vxcmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return VxCmdDispatch(widget_commands, interp, objc - 1, objv + 1);
}

// capture_stderr script: {result stderr-text}; an error of the script is
// the command's error, with standard error given back first.
static int capture_stderr(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "script");
    return TCL_ERROR;
  }
  fflush(stderr);
  FILE* sink = tmpfile();
  int saved = dup(2);
  if (!sink || saved < 0 || dup2(fileno(sink), 2) < 0) {
    if (sink) fclose(sink);
    if (saved >= 0) close(saved);
    Tcl_SetResult(interp, const_cast<char*>("capture_stderr: cannot redirect"), TCL_STATIC);
    return TCL_ERROR;
  }
  int code = Tcl_EvalObjEx(interp, objv[1], 0);
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  rewind(sink);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, sink)) > 0) text.append(buf, n);
  fclose(sink);
  if (code != TCL_OK) return code;
  Tcl_Obj* out[2] = {Tcl_GetObjResult(interp),
                     Tcl_NewStringObj(text.data(), static_cast<Tcl_Size>(text.size()))};
  Tcl_SetObjResult(interp, Tcl_NewListObj(2, out));
  return TCL_OK;
}

// vxtest_guard script: evaluates the script inside a boundary of its own, as
// the widget's page wait runs the event loop inside a command.
static int guard_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return TCL_ERROR;
  return VxGuardCommand(interp, [&] { return Tcl_EvalObjEx(interp, objv[1], 0); });
}

// vxtest_background_fatal message: a fatal error where no command can fail.
static int background_fatal_cmd(ClientData, Tcl_Interp* interp, int objc,
                                Tcl_Obj* const objv[]) {
  if (objc != 2) return TCL_ERROR;
  VxGuardBackground(interp, [&] { vxexit(Tcl_GetString(objv[1])); });
  return TCL_OK;
}

// vxtest_bad_alloc: memory runs out inside a boundary while a block on the
// way is held by its owner, as it does inside a plotting command.
static int bad_alloc_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const*) {
  if (objc != 1) return TCL_ERROR;
  return VxGuardCommand(interp, [&]() -> int {
    std::string held(4096, 'x');
    vxjoin(0, 0, 1, 1);
    throw std::bad_alloc();
  });
}

// vxtest_fail_alloc3d n: the n-th following allocation of the work arrays
// of the 3-D plots fails (0: none).
static int fail_alloc3d_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int n = 0;
  if (objc != 2 || Tcl_GetIntFromObj(interp, objv[1], &n) != TCL_OK) return TCL_ERROR;
  vxP_3d_fail_allocation(n);
  return TCL_OK;
}

// vxtest_thread script: runs the script in a new Tcl thread with an
// interpreter of its own (vxcmd and matrix) and waits until the thread has
// ended as Tcl threads end, its exit handlers run. The script's result, or
// its error.
struct ThreadJob {
  std::string script;
  std::string result;
  int code = TCL_OK;
};

static int vxtest_init(Tcl_Interp* interp);
int vxtest_alloc_limit_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

static Tcl_ThreadCreateType thread_main(ClientData data) {
  auto* job = static_cast<ThreadJob*>(data);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (vxtest_init(interp) != TCL_OK)
    job->code = TCL_ERROR;
  else
    job->code = Tcl_Eval(interp, job->script.c_str());
  job->result = Tcl_GetStringResult(interp);
  Tcl_DeleteInterp(interp);
  Tcl_ExitThread(TCL_OK);
  TCL_THREAD_CREATE_RETURN;
}

static int thread_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return TCL_ERROR;
  ThreadJob job;
  job.script = Tcl_GetString(objv[1]);
  Tcl_ThreadId id;
  if (Tcl_CreateThread(&id, thread_main, &job, TCL_THREAD_STACK_DEFAULT, TCL_THREAD_JOINABLE) !=
      TCL_OK) {
    Tcl_SetResult(interp, const_cast<char*>("vxtest_thread: cannot start a thread"), TCL_STATIC);
    return TCL_ERROR;
  }
  int state = 0;
  Tcl_JoinThread(id, &state);
  Tcl_SetObjResult(interp, Tcl_NewStringObj(job.result.c_str(), -1));
  return job.code;
}

// vxtest_sigxfsz default|ignore|handler: gives SIGXFSZ that disposition,
// then lets the package choose (VxIgnoreFileSizeSignal); the disposition
// it has then.
static void count_signal(int) {}

static int sigxfsz_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return TCL_ERROR;
  std::string how = Tcl_GetString(objv[1]);
  signal(SIGXFSZ, how == "handler" ? count_signal : how == "ignore" ? SIG_IGN : SIG_DFL);
  VxIgnoreFileSizeSignal();
  struct sigaction now {};
  sigaction(SIGXFSZ, nullptr, &now);
  const char* name = now.sa_handler == SIG_DFL ? "default" : now.sa_handler == SIG_IGN ? "ignore"
                                                                                          : "handler";
  Tcl_SetResult(interp, const_cast<char*>(name), TCL_STATIC);
  // The disposition the shell runs with.
  signal(SIGXFSZ, SIG_IGN);
  return TCL_OK;
}

// The shell's commands in an interpreter: the binding's and the test ones.
// Also the package "Vxtest", so that `load {} Vxtest` gives them to a
// child interpreter or to the interpreter of another thread.
static int vxtest_init(Tcl_Interp* interp) {
  if (vxtest_init_stubs(interp) != TCL_OK || VxMatrixSetup(interp) != TCL_OK ||
      VxDataSetup(interp) != TCL_OK)
    return TCL_ERROR;
  VxProcessSetup();
  Tcl_CreateObjCommand(interp, "vxcmd", vxcmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "capture_stderr", capture_stderr, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "vxtest_guard", guard_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "vxtest_background_fatal", background_fatal_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "vxtest_fail_alloc3d", fail_alloc3d_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "vxtest_bad_alloc", bad_alloc_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "vxtest_thread", thread_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "vxtest_sigxfsz", sigxfsz_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "vxtest_alloc_limit", vxtest_alloc_limit_cmd, nullptr, nullptr);
  return Tcl_PkgProvide(interp, "Vxtest", "1.0");
}

// tcltest resets its counters in cleanupTests; the hook sees them first.
static const char* const bootstrap = R"tcl(
set ::vxtest_failed 0
namespace eval ::tcltest {
    proc cleanupTestsHook {} {
        variable numTests
        incr ::vxtest_failed $numTests(Failed)
    }
}
)tcl";

static int failed_tests(Tcl_Interp* interp) {
  int failed = 0, pending = 0;
  Tcl_Obj* v = Tcl_GetVar2Ex(interp, "::vxtest_failed", nullptr, TCL_GLOBAL_ONLY);
  if (v) Tcl_GetIntFromObj(nullptr, v, &failed);
  v = Tcl_GetVar2Ex(interp, "::tcltest::numTests", "Failed", TCL_GLOBAL_ONLY);
  if (v) Tcl_GetIntFromObj(nullptr, v, &pending);
  return failed + pending;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s script ?arg ...?\n", argv[0]);
    return 2;
  }
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  vxLibraryInit();
#if TCL_MAJOR_VERSION >= 9
  Tcl_StaticLibrary(nullptr, "Vxtest", vxtest_init, nullptr);
#else
  Tcl_StaticPackage(nullptr, "Vxtest", vxtest_init, nullptr);
#endif
  if (Tcl_Init(interp) != TCL_OK || vxtest_init(interp) != TCL_OK) {
    fprintf(stderr, "%s: %s\n", argv[0], Tcl_GetStringResult(interp));
    return 2;
  }

  Tcl_Obj* args = Tcl_NewListObj(0, nullptr);
  for (int i = 2; i < argc; i++) Tcl_ListObjAppendElement(nullptr, args, Tcl_NewStringObj(argv[i], -1));
  Tcl_SetVar2Ex(interp, "argv", nullptr, args, TCL_GLOBAL_ONLY);
  Tcl_SetVar2Ex(interp, "argc", nullptr, Tcl_NewIntObj(argc - 2), TCL_GLOBAL_ONLY);
  Tcl_SetVar(interp, "argv0", argv[1], TCL_GLOBAL_ONLY);
  Tcl_Eval(interp, bootstrap);

  int status = 0;
  // The test files are UTF-8 on every Tcl and in every locale.
  Tcl_Obj* script = Tcl_NewStringObj(argv[1], -1);
  Tcl_IncrRefCount(script);
  int evaluated = Tcl_FSEvalFileEx(interp, script, "utf-8");
  Tcl_DecrRefCount(script);
  if (evaluated != TCL_OK) {
    const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    fprintf(stderr, "%s\n", info ? info : Tcl_GetStringResult(interp));
    status = 1;
  } else if (failed_tests(interp) > 0) {
    status = 1;
  }
  // Deleting the interpreter unsets the matrices' variables and deletes
  // their commands, which runs their whole release path once more.
  Tcl_DeleteInterp(interp);
  Tcl_Finalize();
  return status;
}
