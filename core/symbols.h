// Symbols as stamps at the driver interface.
//
// A symbol is the same strokes at every point it marks: the drawing layer
// computes them once, in device units relative to the symbol's centre (a
// stamp), and hands the interface a stamp and the centres of many symbols
// in one call. The plot buffer keeps the stamp and every centre. A driver
// that draws stamps itself (drv_symbols) gets them as ESC_SYMBOLS, with
// the centres untransformed, and places each symbol as it likes: it must
// draw the pixels the symbol's own strokes give at its resolution, or
// leave the symbol to vxP_expand_symbol. Every other driver gets each
// symbol as the strokes (and the filled outline) it is made of, through
// the transforms and the device clip, exactly as a symbol drawn stroke by
// stroke reaches it; a driver with drv_symbols_once gets a symbol that
// repeats one at the same device point of the same run once only.
#ifndef VX_CORE_SYMBOLS_H
#define VX_CORE_SYMBOLS_H

#include <cstdint>
#include "data/records.h"

// Most points of one stamp: a glyph record holds at most 125 pairs.
constexpr int VX_STAMP_POINTS = 128;

struct VxStamp {
  int filled;    // 1: stroke 0 is a closed outline, filled solid before it is stroked
  int nstrokes;  // strokes, each of two points or more
  int npoints;   // points of all strokes
  short len[VX_STAMP_POINTS];  // points of each stroke
  short dx[VX_STAMP_POINTS];   // offsets from the centre, device units, stroke after stroke
  short dy[VX_STAMP_POINTS];
  short xmin, xmax, ymin, ymax;  // the offsets' extent
};

// The argument of ESC_SYMBOLS: n symbols of one stamp, centred on the
// untransformed device points (x[i], y[i]). clip is null when every symbol
// lies wholly inside the clip rectangle; else the rectangle (xmin, xmax,
// ymin, ymax, untransformed device units) cuts each of them, as it cuts the
// strokes of a symbol drawn stroke by stroke.
struct VxSymbols {
  const VxStamp* stamp;
  const short* x;
  const short* y;
  int n;
  const int* clip;
};

// Starts an empty stamp.
void vxP_stamp_clear(VxStamp* s);
// Adds a stroke of n points (offsets); strokes of fewer than two points
// draw nothing and are left out. False when the stamp has no room.
[[nodiscard]] bool vxP_stamp_add_stroke(VxStamp* s, const int* dx, const int* dy, int n);
// Whether two stamps draw the same.
bool vxP_stamp_equal(const VxStamp& a, const VxStamp& b);
// A number that equal stamps share, for the drivers' caches.
uint64_t vxP_stamp_hash(const VxStamp& s);

// Draws n symbols (n at most VX_MAX_POINTS) through the driver interface:
// marks the page drawn on, records the stamp and the centres, and hands
// them to the driver. Without clip every symbol lies wholly inside the clip
// rectangle; with it (xmin, xmax, ymin, ymax) the rectangle cuts them.
void vxP_driver_symbols(const VxStamp* stamp, const short* x, const short* y, int n,
                        const int* clip = nullptr);

// One symbol as its strokes, cut by clip when it is given, through the
// transforms and the device clip, unrecorded: what a driver draws for a
// symbol it does not place itself.
void vxP_expand_symbol(const VxStamp* stamp, int x, int y, const int* clip = nullptr);

// The scale of the driver-interface transforms along each axis, and
// whether they keep the axes apart (no orientation): then a device point
// (x, y) lands at (X(x), Y(y)), X and Y each increasing or decreasing.
bool vxP_di_axes_apart(double* xscale, double* yscale);

struct VxStream;

// What a driver that places stamps itself works from: a call's centres
// through the driver-interface transforms, the clip box they are cut by and
// the stamp's reach about a centre along each axis (device units).
struct VxPlacedSymbols {
  short x[VX_MAX_POINTS];
  short y[VX_MAX_POINTS];
  int n;
  double sx, sy;  // the transforms' scale along each axis
  int clip[4];    // xmin, xmax, ymin, ymax
  double ex0, ex1, ey0, ey1;
  bool transformed;

  VxPlacedSymbols(const VxStream* pls, const VxSymbols& symbols);
  // Whether symbol i is placed whole. A symbol wholly outside the clip box
  // is left out, one the box cuts drawn stroke by stroke: both false.
  bool whole(const VxSymbols& symbols, int i) const {
    if (!transformed) return true;
    double x0 = x[i] + ex0, x1 = x[i] + ex1, y0 = y[i] + ey0, y1 = y[i] + ey1;
    if (x1 < clip[0] || x0 > clip[1] || y1 < clip[2] || y0 > clip[3]) return false;
    if (x0 < clip[0] || x1 > clip[1] || y0 < clip[2] || y1 > clip[3]) {
      vxP_expand_symbol(symbols.stamp, symbols.x[i], symbols.y[i], symbols.clip);
      return false;
    }
    return true;
  }
};

// Ends the run of symbols a drv_symbols_once driver is getting: any other
// primitive does, since it may cover what the run drew.
void vxP_symbols_end_run();

#endif  // VX_CORE_SYMBOLS_H
