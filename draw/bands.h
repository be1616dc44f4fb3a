// Filled contours: the bands between successive levels of a function
// sampled on a rectangular grid, filled as joined polygons, and the
// contour lines at the levels, labelled upright along them. Bands and
// lines come from one tracer, so the lines are the edges of the bands.
#ifndef VX_DRAW_BANDS_H
#define VX_DRAW_BANDS_H

#include <string>
#include <vector>

// The grid: nx x ny values, z[i * ny + j] at (x[i], y[j]); NaN or infinite
// values mark points where the function is missing (the cells around them
// are left out). x and y are world coordinates, each strictly increasing or
// strictly decreasing.
struct VxBandGrid {
  const double* z;
  const double* x;
  const double* y;
  int nx, ny;
};

// What vxbands draws (bits of opt).
enum {
  VX_BANDS_FILL = 1,      // the bands, band i of n in colour map 1 at i / (n - 1)
  VX_BANDS_LINES = 2,     // the lines, in the current colour
  VX_BANDS_LABELS = 4,    // labels on the lines
  VX_BANDS_BY_LEVEL = 8,  // lines and labels in colour map 1 at level k / (levels - 1)
};

// One label as drawn: the level it names, its centre (world coordinates),
// its angle on the page (degrees, within -90..90) and the corners of its
// box around the text ({x0 y0 x1 y1}, millimetres from the subpage's lower
// left corner, the box of the turned text).
struct VxBandLabel {
  int level;
  double x, y;
  double angle;
  double box[4];
};

// Draws the bands between the nlevel levels (strictly increasing; a value
// equal to the highest is in the highest band), the lines at the levels and
// their labels (texts[k] names level k; the labels avoid the boxes of avoid,
// {x0 y0 x1 y1} in millimetres, four numbers each). Returns false, after
// vxabort, when the grid or the levels are unfit. The labels drawn are
// added to labels when it is given.
[[nodiscard]] bool vxbands(const VxBandGrid& grid, const double* levels, int nlevel, int opt,
                           const std::vector<std::string>& texts,
                           const std::vector<double>& avoid, std::vector<VxBandLabel>* labels);

#endif  // VX_DRAW_BANDS_H
