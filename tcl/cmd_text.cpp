// vxtextsize string: the width of the string and how far its ink reaches
// above and below the line through its reference point, in millimetres, as
// the stream draws it (in its outline font when it draws outline text).
#include "tcl/cmd_text.h"

#include <cstdio>

#include "core/driver.h"
#include "core/messages.h"
#include "core/vxstream.h"
#include "tcl/cmdtable_p.h"

int vxP_textsize_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 2) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", VX_TEXTSIZE_USAGE, "\"", nullptr);
    return TCL_ERROR;
  }
  if (vxP_require_init("vxtextsize")) {
    VxTextExtent extent;
    vxP_text_extent(argv[1], &extent);
    char value[3 * VX_VALUE_SIZE];
    snprintf(value, sizeof value, "%f %f %f", static_cast<double>(extent.width),
             static_cast<double>(extent.top), static_cast<double>(extent.bottom));
    Tcl_AppendResult(interp, value, nullptr);
  }
  return vxP_finish_command(interp);
}
