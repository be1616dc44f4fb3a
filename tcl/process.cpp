#include "tcl/process.h"

#include <tcl.h>

#include <csignal>
#include <mutex>

#include "core/vxstream.h"
#include "tcl/fatal.h"

namespace {

// Exit handlers run where Tcl exits, which may be deep inside a command:
// a fatal error on the way out stops there, not in Tcl's frames.
int finish_streams(void* this_thread_only) {
  vxP_finish_file_streams(*static_cast<bool*>(this_thread_only));
  return TCL_OK;
}

void finish(bool this_thread_only) {
  int status = TCL_OK;
  static_cast<void>(VxGuardedCall(finish_streams, &this_thread_only, &status));
}

void finish_at_exit(ClientData) { finish(false); }
void finish_at_thread_exit(ClientData) { finish(true); }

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
    Tcl_CreateExitHandler(finish_at_exit, nullptr);
    VxIgnoreFileSizeSignal();
  });
  // A thread that ends (a Tcl thread released) finishes what it started.
  thread_local bool thread_set_up = false;
  if (!thread_set_up) {
    thread_set_up = true;
    Tcl_CreateThreadExitHandler(finish_at_thread_exit, nullptr);
  }
}
