// Warnings, aborted operations, fatal errors and debug messages.
#ifndef VX_CORE_MESSAGES_H
#define VX_CORE_MESSAGES_H

#include <cstddef>

// Size of the abort message buffer a caller installs with
// vxP_set_abort_buffers; longer messages are cut to fit.
constexpr size_t VX_ABORT_MESSAGE_SIZE = 160;

// Prints a warning on standard error; the operation goes on.
void vxwarn(const char* msg);
// Reports msg followed by ", aborting operation"; the caller returns without
// effect. With the stream's abort buffer installed the text goes there.
void vxabort(const char* msg);
// Ends every stream, prints the message and "Program aborted", exits with 1.
// With a fatal handler installed, the handler runs first; when it returns,
// vxexit goes on as without one.
[[noreturn]] void vxexit(const char* msg);

// The guard of operations that need an initialised stream: true when the
// current stream is initialised; otherwise aborts with "<name>: Please call
// vxinit first" and gives false, and the caller returns.
[[nodiscard]] bool vxP_require_init(const char* name);

// A host that must not end on a fatal error (the Tcl package) installs a
// handler that vxexit calls with the message before anything else. The
// handler leaves the streams as the fatal path finds them; it does not return
// when it can unwind to its own caller. Null removes it.
using VxFatalHandler = void (*)(const char* msg);
void vxP_set_fatal_handler(VxFatalHandler handler);

// Prints "label: " and the formatted text when the stream has debug on.
void vxP_debug(const char* label, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// printf-style helpers that format into a bounded buffer first.
void vxwarnf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vxabortf(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif  // VX_CORE_MESSAGES_H
