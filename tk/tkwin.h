// The Tk window device "tkwin": draws a stream's plot into the window of the
// plotting widget that owns the stream, through Xlib as Tk provides it.
//
// Each stream has a tkwDevice; streams on the same display share one
// tkwDisplay from a process-wide table. Drawing goes to the window, to an
// off-screen pixmap of the same size, or to both; exposures are served from
// the pixmap, resizes and redraws by replaying the stream's plot buffer.
#ifndef VX_TK_TKWIN_H
#define VX_TK_TKWIN_H

#include <cairo.h>
#include <tk.h>

#include "core/polyreduce.h"
#include "core/rasterline.h"
#include "core/vxstream.h"

struct TkwStamps;
class VxSymbolFont;
class VxGlyphRun;

// The area record of ESC_EXPOSE and ESC_RESIZE, in pixels.
struct VxArea {
  int x, y;
  unsigned int width, height;
};

constexpr int TKW_MAX_DISPLAYS = 100;   // slots of the display table
constexpr int TKW_CMAP0_COLOURS = 16;   // map 0 colours a display record holds
constexpr int TKW_CMAP1_COLOURS = 256;  // room for map 1 colours
constexpr int TKW_CMAP1_USED = 50;      // map 1 colours allocated at most
constexpr int TKW_MAX_POINTS = 256;     // points converted in one call

// Bits of tkwDevice::wait_flags.
enum {
  TKW_STOP = 1,       // the window or the application is going away: draw nothing
  TKW_NEXT_PAGE = 2,  // the widget asked for the next page
};

// One display connection, shared by the streams that draw on it.
struct tkwDisplay {
  int users;          // streams using this record
  int slot;           // index in the display table
  char* name;         // display name, owned copy (null: the default display)
  int screen;         // default screen of the display
  Display* xdisplay;  // the widget's connection (Tk's, not ours to close)
  Visual* visual;     // "best" visual for the widget's window
  GC xor_gc;          // GXxor, for rubber-band style drawing
  Colormap colormap;  // the widget window's colour map
  int depth;          // depth of the visual, then of the window
  int colour;         // 1 colour display, 0 grey scale
  int ncol0;          // map 0 colours allocated, at most TKW_CMAP0_COLOURS
  int ncol1;          // map 1 colours allocated, at most TKW_CMAP1_USED
  XColor cmap0_colours[TKW_CMAP0_COLOURS];  // entry 0 is the background
  XColor cmap1_colours[TKW_CMAP1_COLOURS];
  XColor fg_colour;   // contrast colour: white on dark, black on light backgrounds
};

// The driver's record of one stream, in the stream's driver_data.
struct tkwDevice {
  tkwDisplay* shared;   // display record in use; null until connected, and after tidy
  Window window;        // the widget's window (the stream's window_id)
  Pixmap pixmap;        // off-screen copy of the window; None without one
  GC gc;                // all drawing of this stream
  XColor pen_colour;    // current drawing colour
  int wait_flags;       // TKW_STOP, TKW_NEXT_PAGE
  int first_width, first_height;  // window size when the driver started
  int width, height;              // current window size
  double base_xscale, base_yscale;  // first size / device extent
  double xscale, yscale;            // pixels per device unit now
  double pixels_per_point;          // the window's scale of the page's points
  short extent_x, extent_y;         // device range lengths
  int draw_window;      // draw straight into the window
  int draw_pixmap;      // draw into the pixmap
  int antialias;        // the widget's -antialias: lines and fills drawn by cairo
  cairo_t* aa_window;   // cairo on the window, made on first use; may be null
  cairo_t* aa_pixmap;   // cairo on the pixmap, made on first use; may be null
  cairo_t* aa_mask;     // cairo on an alpha image of the window's size, where
                        // lines are rasterised; made on first use; may be null
  VxGraphicsInput cursor_input;  // scratch record of the widget's `report`
  int holds;            // driver calls under way that run scripts (see hold_device)
  int released;         // the stream let go of the record while it was held
  VxPolyReduce lines;   // the open thin line, reduced in pixels until it is drawn
  short* pixel_table;   // malloc-ed, may be null: the pixel of every device x
                        // (0..extent_x), then of every device y (0..extent_y)
  double table_xscale, table_yscale;  // the scales pixel_table was made for
  VxReduceTable pixel_map;  // pixel_table as the reducer takes it
  VxRasterLine aa_line;     // -antialias: the open line, reduced in window
                            // pixels into the cairo paths until it is stroked
  double aa_width;          // the open line's pen, pixels
  int aa_path_points;       // points in the cairo paths not yet stroked
  int* aa_table;            // malloc-ed, may be null: the window pixel of every
                            // device x, then y, in the reducer's fixed point
  double aa_table_xscale, aa_table_yscale;  // the scales aa_table was made for
  int pen_pixels;           // the pen's width in whole pixels as set in gc (0, 1: thin)
  TkwStamps* stamps;        // symbols drawn as stamps and the run not yet drawn
                            // (tk/tkstamp.h); made on first use, may be null
  VxSymbolFont* aa_symbols;  // -antialias: the symbols' glyphs and the run not
  VxGlyphRun* aa_run;        // yet drawn (drivers/symbolfont.h); made on first use
  XPoint* fill_run;          // malloc-ed, may be null: the convex fills of the pen
  int fill_run_points;       // not yet drawn, as one polygon (see add_to_fill_run)
  int fill_run_top, fill_run_bottom;  // the rows the run's fills reach
  int aa_tile_points;        // -antialias: points of the surface tiles in the
                             // targets' paths, not yet filled
};

// What the driver needs of the plotting widget that owns a stream. The
// widget is the stream's `widget` (null: none), opaque to the driver, and
// every hook takes it.
struct tkwWidgetHooks {
  Tk_Window (*window)(void* widget);     // its window; null once it is destroyed
  Display* (*display)(void* widget);     // the window's display
  Tcl_Interp* (*interp)(void* widget);   // the interpreter that made the widget
  int (*antialias)(void* widget);        // its -antialias
  void (*begin_page)(void* widget);      // runs its page-start script
  void (*end_page)(void* widget);        // runs its page-end script
};
// Installed by the widget before it opens the driver on its stream.
void tkwSetWidgetHooks(const tkwWidgetHooks* hooks);

// Fills the device row "tkwin"; installed with vxP_set_tkwin_registrar.
void vxD_dispatch_init_tkw(VxDispatchTable* pdt);

// Allocates the stream's device record and connects it to its display
// record, sharing one when the display name is already in the table.
void vxD_open_tkw(VxStream* pls);

// Allocates the background colour (map 0 entry 0) and its contrast colour.
void tkwStoreBackground(VxStream* pls);

// Library colour <-> XColor. tkwColourFromX stores each 16-bit component
// shifted right by 8 and returns 1 when any component changed.
void tkwColourToX(const VxColour* colour, XColor* xcolour);
int tkwColourFromX(VxColour* colour, const XColor* xcolour);
// Allocates an XColor through Tk on the widget's window (pixel filled in).
void tkwAllocColour(VxStream* pls, XColor* xcolour);

// The stream's device record, or null when the stream's driver data is not
// a Tk window device.
tkwDevice* tkwDeviceOf(VxStream* pls);

#endif  // VX_TK_TKWIN_H
