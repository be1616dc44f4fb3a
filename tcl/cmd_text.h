// vxgtext, the text measure of the plotting-command table.
#ifndef VX_TCL_CMD_TEXT_H
#define VX_TCL_CMD_TEXT_H

#include "tcl/tcl_compat.h"

// vxgtext text: the text's length and its reach above and below its line,
// in millimetres at the current character height.
int vxP_gtext_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);

#endif  // VX_TCL_CMD_TEXT_H
