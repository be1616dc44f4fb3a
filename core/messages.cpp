#include "core/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/driver.h"
#include "core/vxstream.h"

// Messages are formatted into buffers of this size first.
static constexpr size_t VX_FORMAT_BUFFER = 1024;

void vxwarn(const char* msg) {
  // Saved first, since the escape to text mode may change the flag that decides whether to switch
  // back.
  int was_graphics = vxsc->graphics_mode;
  if (was_graphics) vxP_driver_esc(ESC_TEXT_MODE, nullptr);
  fputs("\n*** VURDEX WARNING ***\n", stderr);
  if (msg && *msg) fprintf(stderr, "%s\n", msg);
  if (was_graphics) vxP_driver_esc(ESC_GRAPHICS_MODE, nullptr);
}

void vxabort(const char* msg) {
  if (vxsc->abort_flag) *vxsc->abort_flag = 1;
  if (vxsc->abort_message) {
    // The header goes first and the message then overwrites it from the
    // start, so the buffer holds the message alone, or the header alone.
    snprintf(vxsc->abort_message, VX_ABORT_MESSAGE_SIZE, "%s", "\n*** VURDEX ERROR ***\n");
    // The buffer holds 159 characters and the suffix takes 21, so a msg longer than 138 loses part
    // of the suffix.
    if (msg && *msg)
      snprintf(vxsc->abort_message, VX_ABORT_MESSAGE_SIZE, "%s, aborting operation\n", msg);
    return;
  }
  int was_graphics = vxsc->graphics_mode;
  if (was_graphics) vxP_driver_esc(ESC_TEXT_MODE, nullptr);
  fputs("\n*** VURDEX ERROR ***\n", stderr);
  if (msg && *msg) fprintf(stderr, "%s, aborting operation\n", msg);
  if (was_graphics) vxP_driver_esc(ESC_GRAPHICS_MODE, nullptr);
}

VxFatalError::VxFatalError(const char* msg) {
  snprintf(message_, sizeof message_, "%s", msg && *msg ? msg : "Program aborted");
  size_t len = strlen(message_);
  while (len > 0 && message_[len - 1] == '\n') message_[--len] = '\0';
}

// Boundaries open on the stack of their thread; they nest.
static thread_local int open_boundaries = 0;

VxFatalBoundary::VxFatalBoundary() { open_boundaries++; }
VxFatalBoundary::~VxFatalBoundary() { open_boundaries--; }

void vxexit(const char* msg) {
  // The streams stay as the fatal path found them: the host goes on with
  // them, and the command that failed reports the message.
  if (open_boundaries > 0) throw VxFatalError(msg);
  vxsc->no_pause = 1;
  vxend();
  if (msg && *msg) {
    fputs("\n*** VURDEX ERROR ***\n", stderr);
    fprintf(stderr, "%s\n", msg);
  }
  fputs("Program aborted\n", stderr);
  fflush(stdout);
  exit(1);
}

// Adds no newline; the format must bring its own.
void vxP_debug(const char* label, const char* format, ...) {
  if (!vxsc->debug) return;
  if (vxsc->interactive) vxP_driver_esc(ESC_TEXT_MODE, nullptr);
  fprintf(stderr, "%s: ", label);
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  if (vxsc->interactive) vxP_driver_esc(ESC_GRAPHICS_MODE, nullptr);
}

// Text past 1023 characters is cut before vxwarn gets it.
void vxwarnf(const char* format, ...) {
  char buf[VX_FORMAT_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  vxwarn(buf);
}

bool vxP_require_init(const char* name) {
  if (vxsc->level > 0) return true;
  vxabortf("%s: Please call vxinit first", name);
  return false;
}

void vxP_out_of_memory(const char* who, const char* format, ...) {
  char what[VX_FORMAT_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(what, sizeof what, format, args);
  va_end(args);
  char message[VX_FORMAT_BUFFER + 64];
  snprintf(message, sizeof message, "%s: out of memory for %s", who, what);
  vxexit(message);
}

void vxabortf(const char* format, ...) {
  char buf[VX_FORMAT_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  vxabort(buf);
}
