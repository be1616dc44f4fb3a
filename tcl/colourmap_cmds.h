// The `cmd` of a plotting widget and of a batch stream: the colour-map
// commands that read colour texts (vxgcmap0, vxgcmap1, vxscmap0, vxscmap1,
// vxscol0, vxscol1), and every other name through the dispatcher of the
// command table, on the current stream. Colour texts are read by the
// caller's reader: the widget's asks its display, a batch stream's the
// colour names below.
#ifndef VX_TCL_COLOURMAP_CMDS_H
#define VX_TCL_COLOURMAP_CMDS_H

#include "tcl/tcl_compat.h"

#include <vector>

#include "tcl/cmdtable.h"

// Reads a colour text as 16-bit components, as X reads one; false when the
// text names no colour.
struct VxColourReader {
  bool (*read)(void* data, const char* text, unsigned short rgb[3]);
  void* data;
};

// Runs objv[0] with its words on the current stream and flushes it; with
// no words, lists the colour-map commands and then the table's names.
int VxStreamCmd(const VxColourReader& colours, Tcl_Interp* interp, Tcl_Size objc,
                Tcl_Obj* const objv[]);

// The usage lines of the colour-map commands, for the manual.
std::vector<VxUsage> VxColourMapUsages();

// How the short #rgb forms become 16 bits: their digits as the high bits,
// as Xlib reads them (#abc is #a000b000c000), or scaled to the full range,
// as Tk reads them (#abc is #aaaabbbbcccc).
enum class VxHexDigits { HIGH_BITS, SCALED };

// Reads a colour without a display: a name of the X11 colour database in
// any case, or #rgb, #rrggbb, #rrrgggbbb, #rrrrggggbbbb.
[[nodiscard]] bool VxReadColour(const char* text, VxHexDigits digits, unsigned short rgb[3]);

// The reader of the batch streams, over VxReadColour as Xlib reads colours:
// what the widget's colour-map commands read.
VxColourReader VxNamedColours();

// Creates vurdex::ReadColour colour: the three 16-bit components, as
// `winfo rgb` gives them on a true-colour display (Tk's reading, each
// component's byte repeated).
int VxColourSetup(Tcl_Interp* interp);

#endif  // VX_TCL_COLOURMAP_CMDS_H
