// Warnings, aborted operations, fatal errors and debug messages.
#ifndef VX_CORE_MESSAGES_H
#define VX_CORE_MESSAGES_H

#include <cstddef>
#include <new>

// Size of the abort message buffer a caller installs with
// vxP_set_abort_buffers; longer messages are cut to fit.
constexpr size_t VX_ABORT_MESSAGE_SIZE = 160;

// Prints a warning on standard error; the operation goes on.
void vxwarn(const char* msg);
// Reports msg followed by ", aborting operation"; the caller returns without
// effect. With the stream's abort buffer installed the text goes there.
void vxabort(const char* msg);
// A fatal error. Inside a boundary (see VxFatalBoundary) it throws
// VxFatalError, which unwinds to the boundary's catch with every destructor
// on the way run; outside any it ends every stream, prints the message and
// "Program aborted" and exits with 1.
[[noreturn]] void vxexit(const char* msg);

// What vxexit throws inside a boundary: a copy of its message without the
// newlines that end a message written for standard error ("Program
// aborted" for an empty one).
class VxFatalError {
 public:
  explicit VxFatalError(const char* msg);
  const char* what() const noexcept { return message_; }

 private:
  char message_[512];
};

// A boundary where a host that must not end (the Tcl package) calls into
// the library: while one lives, vxexit throws VxFatalError instead of
// ending the process, and the host catches it in the same frame. Nothing
// may throw past a boundary into the host's own frames.
class VxFatalBoundary {
 public:
  VxFatalBoundary();
  ~VxFatalBoundary();
  VxFatalBoundary(const VxFatalBoundary&) = delete;
  VxFatalBoundary& operator=(const VxFatalBoundary&) = delete;
};

// The guard of operations that need an initialised stream: true when the
// current stream is initialised; otherwise aborts with "<name>: Please call
// vxinit first" and gives false, and the caller returns.
[[nodiscard]] bool vxP_require_init(const char* name);

// Prints "label: " and the formatted text when the stream has debug on.
void vxP_debug(const char* label, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// printf-style helpers that format into a bounded buffer first.
void vxwarnf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vxabortf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Memory ran out while an operation made something as large as its data:
// the fatal error "who: out of memory for " and the formatted text (what
// it was making, "a polygon of 20000001 points").
[[noreturn]] void vxP_out_of_memory(const char* who, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

#if defined(__cpp_exceptions)
// Runs make(); memory that runs out in it is the fatal error of
// vxP_out_of_memory with who and the text what() gives.
template <class Make, class What>
auto vxP_making(const char* who, Make make, What what) -> decltype(make()) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    vxP_out_of_memory(who, "%s", what().c_str());
  }
}
#endif

#endif  // VX_CORE_MESSAGES_H
