// The plotting widget `vxframe`: a Tk window of class "Vxframe" that owns
// one output stream drawn by the Tk window device. It keeps the stream in
// step with the window (exposures, resizes, colour changes), shows optional
// crosshairs and a rubber-band line that follow the pointer, reports its view
// to scroll bars and runs the page scripts.
#ifndef VX_TK_WIDGET_H
#define VX_TK_WIDGET_H

#include <tk.h>

#include <vector>

#include "core/messages.h"
#include "core/vxstream.h"
#include "tcl/cmdtable.h"
#include "tcl/copy.h"
#include "tcl/tcl_compat.h"
#include "tk/tkwin.h"

// Bits of VurDexter::refresh_flags.
enum {
  NEED_DISPLAY = 1,    // an idle refresh is scheduled
  SIZE_CHANGED = 2,    // the window changed size since the last refresh
  NEED_REPLAY = 4,     // the next refresh replays the whole plot
  VSCROLL_STALE = 8,   // the y scroll bar must be told the view
  HSCROLL_STALE = 16,  // the x scroll bar must be told the view
};

constexpr int VX_FRAME_DEVICE_SLOTS = 20;  // room in the device lists, null-terminated

// The widget record. Plain, so that Tk's option table reaches the option
// fields by offset. Option fields are owned by Tk's option handling and
// released with Tk_FreeConfigOptions when the window is destroyed.
struct VurDexter {
  Tk_Window tk_window;     // the window; null once it is destroyed
  Display* x_display;      // the window's display
  Tcl_Interp* interp;      // the interpreter that made the widget
  Tcl_ThreadId thread;     // the thread that made it, the only one that may use it
  Tcl_Command widget_cmd;  // the widget command, named like the path
  Tk_OptionTable option_table;  // the options (option_specs) in the interpreter

  Tk_3DBorder background;  // -background; null before the options are applied and
                           // once the window is destroyed
  int borderWidth;         // -borderwidth, pixels
  int relief;              // -relief
  int width, height;       // -width, -height; refreshed from the window on events
  Tk_Cursor cursor;        // -cursor; may be None

  int refresh_flags;       // NEED_DISPLAY and its siblings
  int plotted;             // the stream has been initialised on the window
  VxStream* stream;        // the widget's stream
  int stream_id;           // its slot in the stream table
  VxCopies copies;         // the open save file and the abort report of copies and refreshes
  char* print_program;     // malloc-ed path of the printing program; null until looked up

  int activeplot;          // -activeplot: pointer handlers and crosshair cursor on
  int handlers_installed;  // the pointer handlers are installed
  VxArea damage;           // area exposed since the last refresh
  int last_width, last_height;  // window size at the last refresh

  // Menu texts and names of the file devices, null-terminated; the texts
  // belong to the device table.
  const char* device_descriptions[VX_FRAME_DEVICE_SLOTS];
  const char* device_keywords[VX_FRAME_DEVICE_SLOTS];

  GC xor_gc;               // XOR context for crosshairs, band and selection box
  XPoint box_points[5];    // the selection box of `draw rect`
  int box_shown;           // the selection box is on the screen
  Tk_Cursor crosshair_cursor;  // the cursor named "crosshair"

  float view_xmin, view_xmax, view_ymin, view_ymax;  // visible part of the plot, 0..1

  char* xScrollCommand;    // -xscrollcommand; may be null
  char* yScrollCommand;    // -yscrollcommand; may be null
  char* bopcmd;            // -bopcmd, run at each new page; may be null
  char* eopcmd;            // -eopcmd, run before the end-of-page wait; may be null

  int xhairs;              // -xhairs
  int crosshairs_shown;    // the crosshairs are on the screen
  XPoint crosshair_h[2];   // horizontal crosshair line
  XPoint crosshair_v[2];   // vertical crosshair line

  int rubberband;          // -rubberband
  int band_shown;          // the rubber-band line is on the screen
  XPoint band_points[2];   // its start and end

  int doublebuffer;        // -doublebuffer
  int antialias;           // -antialias: the driver draws the page through cairo
};

// `vxframe pathName ?options?`
int VXFrameNew(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
// The widget command (widget_cmds.cpp).
int VXFrameDispatch(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// Sets the options from the words objv (names and values) and brings the
// window and the stream in line with them. A bad name or value fails the
// command and leaves every option as it was.
int VXFrameApplyOptions(Tcl_Interp* interp, VurDexter* vx, Tcl_Size objc, Tcl_Obj* const objv[]);
void VXFrameConfigureEH(ClientData data, XEvent* event);
void VXFrameExposeEH(ClientData data, XEvent* event);
void VXFrameRefresh(ClientData data);
void VXFrameMapped(ClientData data);
void VXFrameRelease(VxFreeBlock data);

// For the sub-commands: schedule a full replay; set the plot window from the
// view and replay.
int VXFrameRequestReplay(VurDexter* vx);
void VXFrameApplyView(VurDexter* vx);

// For the driver: the page scripts. They keep the current stream.
void VXFrameBopHook(VurDexter* vx);
void VXFrameEopHook(VurDexter* vx);

// Usage lines of the widget, for the manual: the sub-commands, one line
// per form, each beginning with "pathName"; the options with the kind of
// their value and their default (a synonym names the option it stands for).
// The colour-map commands of `cmd` are VxColourMapUsages.
std::vector<VxUsage> VXFrameSubCommandUsages();
std::vector<VxUsage> VXFrameOptionUsages();

#endif  // VX_TK_WIDGET_H
