// Symbols in the Tk window's Xlib mode, drawn as stamps.
//
// A symbol drawn stroke by stroke lands on the pixels of its vertices,
// each device point truncated to its pixel on its own: symbols of one
// stamp differ by a pixel here and there with where they fall inside their
// pixels. Along each axis, the pixels of a symbol's vertices relative to
// its centre's pixel are one of a few vectors (a class of the centre's
// coordinate), so a symbol is one of a few pictures, each the X server's
// own drawing of those strokes: they are drawn once each into a bitmap,
// read back, and then placed in the client, every symbol of a run ORed into
// one bitmap of the window that is filled with the pen in a single request.
// A symbol that repeats one of the run at its pixel, with the same picture,
// is placed once. Since the server draws each picture as it draws the
// strokes, and a solid pen over what is there covers the same pixels in any
// order, the window shows exactly what the symbols drawn one by one show.
#ifndef VX_TK_TKSTAMP_H
#define VX_TK_TKSTAMP_H

#include <tk.h>

#include "core/symbols.h"

struct TkwStamps;

// Where and how the symbols are drawn: the drawables (None: not drawn),
// the pen's graphics context (its line attributes, a solid pen that copies),
// the window's size and the device-to-pixel map of the driver.
struct TkwStampTarget {
  Display* xdisplay;
  Drawable window;
  Drawable pixmap;
  GC gc;
  int width, height;
  double xscale, yscale;  // pixels per device unit
  int extent_y;           // pixel y = (extent_y - device y) * yscale
  int line_width;         // the pen in pixels; 0 is X's thin line
};

// Adds the symbols to the run, each it can place as its picture; for each
// other one it calls expand(symbols, i, data), which draws it stroke by
// stroke (a picture too large, a symbol partly off the device).
void tkwStampsAdd(TkwStamps** stamps, const TkwStampTarget& target, const VxSymbols& symbols,
                  void (*expand)(const VxSymbols& symbols, int i, void* data), void* data);

// Draws the run onto the drawables and starts a new one.
void tkwStampsFlush(TkwStamps* stamps, const TkwStampTarget& target);

// Draws a polyline of pixels as the window draws every line: with X's
// lines, except that a line whose points are all one pixel, of which X
// draws nothing, is a dot: that pixel, or a disc of the pen's width.
void tkwDrawLine(Display* xdisplay, Drawable d, GC gc, XPoint* points, int n, int line_width);

// Forgets the run undrawn and frees everything (the display may be gone:
// null leaves its resources to it).
void tkwStampsFree(TkwStamps* stamps, Display* xdisplay);

#endif  // VX_TK_TKSTAMP_H
