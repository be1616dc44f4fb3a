/*
 * Turns exceptions that end a library call into Tcl errors, so that they don't unwind into Tcl's C
 * frames. VxGuardedCall runs the body, catches, and keeps the message per thread. The command
 * wrappers then make that message the interpreter's result, while the background wrapper, having
 * no command to fail, reports it through Tcl's background error handling.
 */
#include "tcl/fatal.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/messages.h"

namespace {

// The message of the last fatal error a boundary of this thread caught, in
// a block of the thread's own made at its first; without room for one the
// message is that memory ran out.
constexpr size_t kMessageSize = 512;
thread_local std::unique_ptr<char[]> fatal_message;
const char* const kOutOfMemory = "out of memory";

void remember(const char* message) {
  // Must not throw: this runs inside VxGuardedCall's handlers, possibly just after an allocation
  // failed.
  if (!fatal_message) fatal_message.reset(new (std::nothrow) char[kMessageSize]);
  if (fatal_message) snprintf(fatal_message.get(), kMessageSize, "%s", message);
}

}  // namespace

// Leaves *status unwritten on failure; exception types other than the two caught here pass
// through.
bool VxGuardedCall(int (*body)(void*), void* data, int* status) {
  VxFatalBoundary boundary;
  try {
    *status = body(data);
    return true;
  } catch (const VxFatalError& fatal) {
    remember(fatal.what());
  } catch (const std::bad_alloc&) {
    remember(kOutOfMemory);
  }
  return false;
}

// The pointer is into the thread's buffer, so the next caught error overwrites its text.
const char* VxFatalMessage() { return fatal_message ? fatal_message.get() : kOutOfMemory; }

int VxGuardCommandCall(Tcl_Interp* interp, int (*body)(void*), void* data) {
  int status = TCL_OK;
  if (VxGuardedCall(body, data, &status)) return status;
  Tcl_ResetResult(interp);
  Tcl_AppendResult(interp, VxFatalMessage(), nullptr);
  return TCL_ERROR;
}

int VxGuardNamedCommandCall(Tcl_Interp* interp, const char* name, int (*body)(void*), void* data) {
  int status = TCL_OK;
  if (VxGuardedCall(body, data, &status)) return status;
  // Drops whatever the body had already put in the result, since Tcl_AppendResult would add to it.
  Tcl_ResetResult(interp);
  // A bare "out of memory" says which command ran out.
  if (name && strcmp(VxFatalMessage(), kOutOfMemory) == 0)
    Tcl_AppendResult(interp, name, ": ", nullptr);
  Tcl_AppendResult(interp, VxFatalMessage(), nullptr);
  return TCL_ERROR;
}

int VxGuardObjCommandCall(Tcl_ObjCmdProc* proc, ClientData data, Tcl_Interp* interp, int objc,
                          Tcl_Obj* const objv[]) {
  const char* name = objc > 0 ? Tcl_GetString(objv[0]) : nullptr;
  return VxGuardNamedCommand(interp, name, [&] { return proc(data, interp, objc, objv); });
}

void VxGuardBackgroundCall(Tcl_Interp* interp, int (*body)(void*), void* data) {
  int status = TCL_OK;
  if (VxGuardedCall(body, data, &status)) return;
  VxBackgroundError(interp, VxFatalMessage());
}

void VxBackgroundError(Tcl_Interp* interp, const char* message) {
  if (!interp || Tcl_InterpDeleted(interp)) return;
  // Keeps the interpreter's memory valid until Tcl_Release, even if it is deleted meanwhile.
  Tcl_Preserve(interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  Tcl_ResetResult(interp);
  Tcl_AppendResult(interp, message, nullptr);
  // Comes after the message is set, because the first call starts the error trace from the current
  // result.
  Tcl_AddErrorInfo(interp, "\n    (Vurdexter event handling)");
  Tcl_BackgroundException(interp, TCL_ERROR);
  Tcl_RestoreInterpState(interp, saved);
  Tcl_Release(interp);
}
