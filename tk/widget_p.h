// Helpers shared by the widget and its sub-commands; not for the rest of the
// library.
#ifndef VX_TK_WIDGET_P_H
#define VX_TK_WIDGET_P_H

#include "tk/widget.h"

// The widget's stream made current. A script that ended it (vxend, vxend1
// through `cmd`) gets a fresh stream on the window, so the widget always
// owns one. Null only when no stream can be made.
VxStream* vxP_frame_stream(VurDexter* vx);

// The Tk window device of the widget's stream, or null.
tkwDevice* vxP_frame_device(VurDexter* vx);

// The widget's option table in the interpreter.
Tk_OptionTable vxP_frame_option_table(Tcl_Interp* interp);

#endif  // VX_TK_WIDGET_P_H
