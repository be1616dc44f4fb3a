// Polygons filled into 32-bit pixels without anti-aliasing, by a rule
// that tiles: a pixel is a polygon's when its centre lies inside under the
// winding rule, a centre on an edge going to the side of larger x, one on
// a horizontal edge to the side below. Every boundary is computed exactly,
// in integers, from the edge's two end points alone, so that polygons that
// share an edge split its pixels between them with none left over and none
// twice.
//
// A run of polygons, each with its own colour, is filled as painting them
// in turn would fill it, but from the last to the first: each pixel takes
// the colour of the last polygon that holds it and is written once, and a
// polygon wholly covered by later ones writes nothing.
#ifndef VX_DRIVERS_TILEFILL_H
#define VX_DRIVERS_TILEFILL_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rasterline.h"  // VX_RASTER_SUBPIXEL: the points' steps of a pixel

// The pixels a run is filled into: w x h, rows stride bytes apart.
struct VxTilePixels {
  uint32_t* data;
  int w, h, stride;
};

class VxTileRun {
 public:
  // Adds a polygon of n points (closed or not) in the colour value.
  void add(const int* x, const int* y, int n, uint32_t value);
  bool empty() const { return polygons_.empty(); }
  size_t points() const { return x_.size(); }
  // Fills the run into the pixels and empties it. The box of the pixels
  // written (x0, y0, x1, y1, ends exclusive) is widened; it starts as
  // {w, h, 0, 0}.
  void fill(const VxTilePixels& pixels, int box[4]);
  void clear();

 private:
  struct Polygon {
    size_t start;    // its first point in x_, y_
    int n;
    uint32_t value;
  };
  struct Crossing {
    int x;     // the first pixel at or right of the edge on the row
    int wind;  // +1 or -1: the edge's direction
  };
  // The spans of polygon p on row r, appended to spans_ as x0, x1 pairs.
  void row_spans(const Polygon& p, long long r, int w);

  std::vector<int> x_, y_;
  std::vector<Polygon> polygons_;
  std::vector<Crossing> crossings_;   // scratch of one row
  std::vector<int> spans_;            // scratch of one row
  std::vector<unsigned char> filled_;  // a pixel written already, while filling
};

#endif  // VX_DRIVERS_TILEFILL_H
