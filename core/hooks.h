// The hook table: what the core calls that lives in the layers above it.
//
// The core knows no drawing code and no driver. Where it needs one (stroked
// text for a driver that draws none, the software hatch for a driver
// without pattern fills, the font set a new stream starts with, the device
// table) it calls through this table, which the library's start-up fills
// once (vxLibraryInit, drivers/library.h) before any stream is initialised.
// An entry left null does nothing: a program built on the core alone draws
// no stroked text and no hatch, loads no fonts and has no devices.
#ifndef VX_CORE_HOOKS_H
#define VX_CORE_HOOKS_H

struct VxDispatchTable;
struct VxStream;
struct VxTextExtent;

struct VxHooks {
  // Draws a string with the stroke fonts through the current stream's pen
  // (a driver without ESC_DRAW_TEXT).
  void (*stroke_text)(int base, const float* xform, int refx, int refy, const char* string);
  // The size of a string in the stroke fonts at the current stream's
  // character height.
  void (*stroke_extent)(const char* text, VxTextExtent* out);
  // The size of a string in the stream's outline font family (fonts,
  // character height and escape character from the stream).
  void (*outline_extent)(const VxStream* stream, const char* text, VxTextExtent* out);
  // Hatches a device polygon with the current pattern, in the device's own
  // units (a driver without pattern fill).
  void (*hatch)(const short* x, const short* y, int n);
  // The font step of vxinit, and the release of the font set by vxend.
  void (*init_stream_fonts)();
  void (*release_fonts)();
  // The device table, built on first use: count entries, sorted by their
  // sequence numbers.
  VxDispatchTable* const* (*devices)(int* count);
};

// Copies the table in; later calls replace it.
void vxP_install_hooks(const VxHooks& hooks);
// The installed table (all null before the first install).
const VxHooks& vxP_hooks();

#endif  // VX_CORE_HOOKS_H
