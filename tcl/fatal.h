// Fatal library errors inside the package. Outside it, vxexit ends the
// process; here it throws VxFatalError, which unwinds to the innermost
// boundary with every destructor on the way run, and the boundary's command
// fails with the fatal message as its result. Memory running out
// (std::bad_alloc) fails the command the same way, with "out of memory".
//
// Every place where Tcl or Tk calls into the library runs the library code
// inside a boundary: the commands, the widget's event handlers, idle calls
// and release. Boundaries nest, and an unwind stops at the innermost one, so
// it never crosses Tcl's own C frames: a command that runs from the event
// loop inside another command's page wait is a boundary of its own.
// The library state is left as the fatal path leaves it.
#ifndef VX_TCL_FATAL_H
#define VX_TCL_FATAL_H

#include "tcl/tcl_compat.h"

#include <type_traits>

// Runs body(data) inside a boundary. True when it returned, with its result
// in *status; false after a fatal error, whose message VxFatalMessage gives.
[[nodiscard]] bool VxGuardedCall(int (*body)(void*), void* data, int* status);

// The message of the last fatal error caught by a boundary.
const char* VxFatalMessage();

// Runs body() inside a boundary: its result, or TCL_ERROR with the fatal
// message as interp's result.
int VxGuardCommandCall(Tcl_Interp* interp, int (*body)(void*), void* data);

// Runs body() inside a boundary where no command can fail (event handlers,
// idle calls): a fatal error becomes a background error of interp, whose
// result is kept.
void VxGuardBackgroundCall(Tcl_Interp* interp, int (*body)(void*), void* data);

// Reports message as a background error of interp, keeping its result.
void VxBackgroundError(Tcl_Interp* interp, const char* message);

template <class F>
int VxGuardCommand(Tcl_Interp* interp, F&& body) {
  using Body = std::remove_reference_t<F>;
  return VxGuardCommandCall(
      interp, [](void* p) -> int { return (*static_cast<Body*>(p))(); }, &body);
}

// The same for the command named name: memory that runs out without a
// word of what it was making fails it with "name: out of memory".
int VxGuardNamedCommandCall(Tcl_Interp* interp, const char* name, int (*body)(void*), void* data);

template <class F>
int VxGuardNamedCommand(Tcl_Interp* interp, const char* name, F&& body) {
  using Body = std::remove_reference_t<F>;
  return VxGuardNamedCommandCall(
      interp, name, [](void* p) -> int { return (*static_cast<Body*>(p))(); }, &body);
}

// An object command whose procedure runs inside a boundary, for commands
// that reach the library or allocate by their data's size (matrices, data
// files, the layer's scans): a fatal error fails the command with its
// message, and memory that runs out with "name: out of memory", the name
// being the command's first word.
int VxGuardObjCommandCall(Tcl_ObjCmdProc* proc, ClientData data, Tcl_Interp* interp, int objc,
                          Tcl_Obj* const objv[]);

template <Tcl_ObjCmdProc* Proc>
int VxGuardedObjCmd(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return VxGuardObjCommandCall(Proc, data, interp, objc, objv);
}

// body returns nothing.
template <class F>
void VxGuardBackground(Tcl_Interp* interp, F&& body) {
  using Body = std::remove_reference_t<F>;
  VxGuardBackgroundCall(
      interp,
      [](void* p) -> int {
        (*static_cast<Body*>(p))();
        return TCL_OK;
      },
      &body);
}

#endif  // VX_TCL_FATAL_H
