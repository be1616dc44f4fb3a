// vxtextsize: the size of a string as the current stream draws it.
#ifndef VX_TCL_CMD_TEXT_H
#define VX_TCL_CMD_TEXT_H

#include <tcl.h>

constexpr const char* VX_TEXTSIZE_USAGE = "vxtextsize string";

int vxP_textsize_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv);

#endif  // VX_TCL_CMD_TEXT_H
