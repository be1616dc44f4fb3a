#include "tcl/process.h"

#include <tcl.h>

#include <csignal>
#include <mutex>

#include "core/vxstream.h"
#include "tcl/fatal.h"

namespace {

// Exit handlers run where Tcl exits, which may be deep inside a command:
// a fatal error on the way out stops there, not in Tcl's frames. Each
// thread has streams of its own: the program's exit finishes those of the
// thread that exits, and every other thread finishes its own as it ends.
int finish_streams(void*) {
  vxP_finish_file_streams();
  return TCL_OK;
}

void finish(ClientData) {
  int status = TCL_OK;
  static_cast<void>(VxGuardedCall(finish_streams, nullptr, &status));
}

}  // namespace

// Past the size limit the kernel sends SIGXFSZ, which ends the process by
// default; ignored, the write fails with EFBIG and the library reports it
// as it reports a full disk.
void VxIgnoreFileSizeSignal() {
  struct sigaction old {};
  if (sigaction(SIGXFSZ, nullptr, &old) != 0) return;
  if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void VxProcessSetup() {
  static std::once_flag process;
  std::call_once(process, [] {
    Tcl_CreateExitHandler(finish, nullptr);
    VxIgnoreFileSizeSignal();
  });
  // A thread that ends (a Tcl thread released) finishes what it started.
  thread_local bool thread_set_up = false;
  if (!thread_set_up) {
    thread_set_up = true;
    Tcl_CreateThreadExitHandler(finish, nullptr);
  }
}
