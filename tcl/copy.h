// Copies of a stream's page into files: `save` of a widget and of a batch
// stream, and a widget's `print`. Both kinds of stream run this one code,
// so that the same page gives the same file from either.
//
// A copy is a second stream on a file device that takes the source
// stream's settings (vxcpstrm, which also maps the source's device
// coordinates onto the file's), gets the source's page as a new page and
// replays the source's plot buffer into it. Whatever fails, the command
// fails with the file's name and the reason, the copy stream is ended and
// the source goes on.
#ifndef VX_TCL_COPY_H
#define VX_TCL_COPY_H

#include "tcl/tcl_compat.h"

#include "core/messages.h"
#include "core/vxstream.h"

// What a stream that saves copies keeps. Plain: it sits in the widget
// record.
struct VxCopies {
  int save_stream_id;       // stream of the open save file, 0 if none
  VxStreamRef save_stream;  // that stream as it was made: a later one in its slot is not it
  int copy_error;           // abort flag of the copy streams (and the widget's refreshes)
  char copy_message[VX_ABORT_MESSAGE_SIZE];  // their abort message
};

// The open save file's stream, or null (also when a script ended it).
VxStream* VxSaveStream(VxCopies* copies);

// `name save ?as device file ?-size size? ?-tight boolean?? | ?close?`
// on the page of the stream numbered source, which is current: objv holds
// the words after "save"; name (the command's name) begins the usage
// messages. The source is current again afterwards.
int VxSaveCommand(VxCopies* copies, int source, Tcl_Interp* interp, Tcl_Obj* name,
                  Tcl_Size objc, Tcl_Obj* const objv[]);

// A metafile copy of the source's page in a new temporary file, whose name
// is the result; the command's error when no copy was made.
int VxPrintCopy(VxCopies* copies, int source, Tcl_Interp* interp);

// Ends the open save file, finishing it; false, with the command's error
// set, when it could not be finished.
[[nodiscard]] bool VxEndSaveFile(VxCopies* copies, int source, Tcl_Interp* interp);

// The usage of `save`, one form a line, for the manual.
constexpr const char* VX_SAVE_USAGE =
    "save\nsave as device file ?-size size? ?-tight boolean?\nsave close";

#endif  // VX_TCL_COPY_H
