#include "tcl/pdf_channel.h"

#include <sys/stat.h>

#include "data/pdf.h"
#include "tcl/tcl_compat.h"

// Permissions of a file the channel creates, before the umask.
static constexpr int CREATE_PERMISSIONS = 0666;

static Tcl_Channel as_channel(void* channel) { return static_cast<Tcl_Channel>(channel); }

static void* channel_open(const char* name, const char* mode) {
  return Tcl_OpenFileChannel(nullptr, name, mode, CREATE_PERMISSIONS);
}

static int channel_read(void* channel, char* bytes, int n) {
  return static_cast<int>(Tcl_Read(as_channel(channel), bytes, n));
}

static int channel_write(void* channel, const char* bytes, int n) {
  return static_cast<int>(Tcl_Write(as_channel(channel), bytes, n));
}

// Pushed-back bytes are read next.
static int channel_ungets(void* channel, const char* bytes, int n) {
  return static_cast<int>(Tcl_Ungets(as_channel(channel), bytes, n, 0));
}

static int channel_close(void* channel) {
  return Tcl_Close(nullptr, as_channel(channel)) == TCL_OK ? 0 : -1;
}

static int channel_set_option(void* channel, const char* name, const char* value) {
  return Tcl_SetChannelOption(nullptr, as_channel(channel), name, value) == TCL_OK ? 0 : -1;
}

// Tcl's file system answers for the files its channels open (a virtual
// file system, a name beginning with ~).
static int channel_is_regular(const char* name) {
  Tcl_Obj* path = Tcl_NewStringObj(name, -1);
  Tcl_IncrRefCount(path);
  Tcl_StatBuf* st = Tcl_AllocStatBuf();
  int regular = Tcl_FSStat(path, st) == 0 && S_ISREG(Tcl_GetModeFromStat(st));
  ckfree(reinterpret_cast<char*>(st));
  Tcl_DecrRefCount(path);
  return regular;
}

static const PdfChannelOps tcl_channel_ops = {
    channel_open,        // open
    channel_read,        // read
    channel_write,       // write
    channel_ungets,      // ungets
    channel_close,       // close
    channel_set_option,  // set_option
    channel_is_regular,  // is_regular
};

void vxP_install_pdf_channels() { pdf_set_channel_ops(&tcl_channel_ops); }
