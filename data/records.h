// The codes that records of the plot buffer and the metafile carry: the
// command byte that opens each record, and the state and escape codes of the
// driver interface that its records hold; and the most points one record
// (one driver-interface call) holds.
#ifndef VX_DATA_RECORDS_H
#define VX_DATA_RECORDS_H

constexpr int VX_MAX_POINTS = 256;  // points in one driver-interface call

// Command codes of the plot buffer and the metafile.
enum {
  CMD_INIT = 1,
  CMD_CLOSE = 2,
  CMD_EOP = 5,
  CMD_BOP = 6,
  CMD_LINE = 9,
  CMD_LINETO = 10,
  CMD_ESCAPE = 11,
  CMD_POLYLINE = 13,
  CMD_STATE = 15,
  CMD_BOP_FIRST = 16,
  // Symbols of one stamp (core/symbols.h): the plot buffer's record only,
  // never a metafile's, which holds each symbol's strokes.
  CMD_SYMBOLS = 17,
};

// State codes: the op of a driver's state operation. The new value is
// already in the stream when the driver is called.
enum {
  STATE_PEN_WIDTH = 1,
  STATE_COLOR0 = 2,
  STATE_COLOR1 = 3,
  STATE_FILL_PATTERN = 4,
  STATE_CMAP0 = 5,
  STATE_CMAP1 = 6,
};

// Escape codes: the op of a driver's escape operation.
enum {
  ESC_EXPOSE = 4,
  ESC_RESIZE = 5,
  ESC_REDRAW = 6,
  ESC_TEXT_MODE = 7,
  ESC_GRAPHICS_MODE = 8,
  ESC_FILL = 9,
  ESC_TRANSFORM = 10,
  ESC_FLUSH = 11,
  ESC_GET_CURSOR = 13,
  ESC_SET_WINDOW = 14,
  ESC_XOR_MODE = 16,
  ESC_DASH = 19,
  ESC_DRAW_TEXT = 20,
  // The plot buffer's end of the strokes recorded after a text record;
  // never sent to a driver.
  ESC_TEXT_END = 21,
  // Symbols of one stamp for a driver that draws stamps (drv_symbols); the
  // argument is a VxSymbols record (core/symbols.h).
  ESC_SYMBOLS = 22,
  // Fills merged into loops for a driver that takes them (drv_merge_fills);
  // the argument is a VxFillLoops record (core/fillmerge.h). Never recorded.
  ESC_FILL_LOOPS = 23,
  // The plot buffer's mark that the fills after it tile a surface (its
  // byte 1) or no longer do (0): the stream's fill_tiles on a replay.
  // Never sent to a driver.
  ESC_TILES = 24,
  // The plot buffer's mark that the fills after it are the bands of one
  // plot (its byte 1) or no longer are (0): the stream's fill_bands on a
  // replay. Never sent to a driver.
  ESC_BANDS = 25,
};

#endif  // VX_DATA_RECORDS_H
