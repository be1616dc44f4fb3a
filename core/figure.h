// The physical figure a file device draws: its size (-size 89x60mm), the
// tight crop to the ink (-tight 1), and the rule that turns a pen width into
// a physical width on every device.
#ifndef VX_CORE_FIGURE_H
#define VX_CORE_FIGURE_H

#include <cstddef>

#include "core/drvopt.h"

struct VxStream;

// Points per millimetre and per inch.
constexpr double VX_POINTS_PER_MM = 72.0 / 25.4;
constexpr double VX_POINTS_PER_INCH = 72.0;

// The sides a figure may have, in points: a point, and the 200 inches PDF
// readers accept.
constexpr double VX_FIGURE_MIN = 1.0;
constexpr double VX_FIGURE_MAX = 14400.0;

// The margin a tight page keeps around the ink, in points (about 1 mm).
constexpr double VX_TIGHT_MARGIN = 3.0;

// Pen widths: width n draws n base widths, width 0 the thinnest line, which
// is one base width; widths above VX_PEN_MAX_WIDTH draw that many. A raster
// device never draws a line thinner than one pixel.
constexpr double VX_PEN_BASE = 0.6;  // points
constexpr int VX_PEN_MAX_WIDTH = 30;
// The width of the pen in base widths: 1 .. VX_PEN_MAX_WIDTH.
inline int vxP_pen_units(int width) {
  return width < 1 ? 1 : width > VX_PEN_MAX_WIDTH ? VX_PEN_MAX_WIDTH : width;
}
// The width of the pen in points.
inline double vxP_pen_points(int width) { return vxP_pen_units(width) * VX_PEN_BASE; }

// Reads a figure size: "WxH" or a width "W" alone, each a positive number,
// followed by one unit, mm, cm, in or pt ("89x60mm", "3.5x2.4in", "89mm").
// Sides in points; a width alone gives a height of 0. False when the text
// is not such a size or a side lies outside VX_FIGURE_MIN..VX_FIGURE_MAX.
[[nodiscard]] bool vxP_parse_figure_size(const char* text, double* width, double* height);

// Sets the stream's figure size from such a text; an empty text or null
// clears it (the device's own page). False, with nothing changed, for a text
// that is not a size.
[[nodiscard]] bool vxP_set_figure_size(VxStream* s, const char* text);

// The figure a file device of the stream draws, in points: the size given,
// its height taken from aspect (width over height) when only the width was
// given, else the page of -geometry in pixels at dpi dots per inch. False
// when neither was given: the device draws its own page.
[[nodiscard]] bool vxP_figure_size(const VxStream* s, double aspect, double dpi, double* width,
                                   double* height);

// The driver options every file device takes, size=WxH<unit> and
// tight=0|1, the same as the options -size and -tight. A driver's record of
// option values holds them as a member; VX_FIGURE_DRIVER_OPTIONS(Record,
// member) gives the rows of its option table for them.
struct VxFigureOptions {
  char* size = nullptr;  // malloc-ed by the parser; null: not given
  int tight = -1;        // -1: not given
};
#define VX_FIGURE_DRIVER_OPTIONS(Record, member)                                       \
  {"size", DRVOPT_STRING, offsetof(Record, member) + offsetof(VxFigureOptions, size),  \
   "Figure size (size=89x60mm, 3.5x2.4in, 252x170pt)"},                                \
  {                                                                                    \
    "tight", DRVOPT_INT, offsetof(Record, member) + offsetof(VxFigureOptions, tight),  \
        "Crop the page to the ink (tight=0|1)"                                         \
  }

// Sets the stream's figure from the driver options given and releases the
// size's text. A size that does not read as one is a fatal error, as a
// value that does not convert.
void vxP_apply_figure_options(VxStream* s, VxFigureOptions* options);

#endif  // VX_CORE_FIGURE_H
