#include "tcl/fatal.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "core/messages.h"

namespace {

// One boundary on the C stack; the innermost is the head of the chain.
struct Boundary {
  jmp_buf env;
  Boundary* outer;
};

Boundary* innermost = nullptr;

// The message is copied out before the unwind: it may live in a frame that
// the unwind leaves.
char fatal_message[512];

// Installed as the library's fatal handler. Without a boundary (a fatal
// error outside any command) it returns and vxexit ends the process.
void unwind(const char* msg) {
  if (!innermost) return;
  snprintf(fatal_message, sizeof fatal_message, "%s", msg && *msg ? msg : "Program aborted");
  // Messages written for standard error may end in a newline.
  size_t len = strlen(fatal_message);
  while (len > 0 && fatal_message[len - 1] == '\n') fatal_message[--len] = '\0';
  Boundary* target = innermost;
  innermost = target->outer;
  longjmp(target->env, 1);
}

}  // namespace

bool VxGuardedCall(int (*body)(void*), void* data, int* status) {
  vxP_set_fatal_handler(unwind);
  Boundary boundary;
  boundary.outer = innermost;
  innermost = &boundary;
  if (setjmp(boundary.env) != 0) return false;  // unwind has popped it
  *status = body(data);
  innermost = boundary.outer;
  return true;
}

const char* VxFatalMessage() { return fatal_message; }

int VxGuardCommandCall(Tcl_Interp* interp, int (*body)(void*), void* data) {
  int status = TCL_OK;
  if (VxGuardedCall(body, data, &status)) return status;
  Tcl_ResetResult(interp);
  Tcl_AppendResult(interp, VxFatalMessage(), nullptr);
  return TCL_ERROR;
}

void VxGuardBackgroundCall(Tcl_Interp* interp, int (*body)(void*), void* data) {
  int status = TCL_OK;
  if (VxGuardedCall(body, data, &status)) return;
  if (!interp || Tcl_InterpDeleted(interp)) return;
  Tcl_Preserve(interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  Tcl_ResetResult(interp);
  Tcl_AppendResult(interp, VxFatalMessage(), nullptr);
  Tcl_AddErrorInfo(interp, "\n    (Vurdexter event handling)");
  Tcl_BackgroundException(interp, TCL_ERROR);
  Tcl_RestoreInterpState(interp, saved);
  Tcl_Release(interp);
}
