// World maps: coastlines and borders read from map files, and grids of
// meridians and parallels, in longitude and latitude or through a
// projection.
#ifndef VX_DRAW_MAP_H
#define VX_DRAW_MAP_H

#include <cstddef>
#include <vector>

// Replaces n points (x longitude, y latitude, degrees) by their projected
// world coordinates.
using VxMapForm = void (*)(int n, float* x, float* y);

// Most points of one segment of a map file.
constexpr int VX_MAP_SEGMENT_POINTS = 200;
// Most characters of a map type: the file name type + ".map" fits 100.
constexpr int VX_MAP_TYPE_LENGTH = 95;
// Most meridians or parallels vxmeridians draws in one call.
constexpr int VX_MAP_MAX_LINES = 10000;

// Draws the segments of the file type + ".map", found by the library-file
// search, with longitudes brought into minlong..maxlong and passed through
// mapform when given. minlat and maxlat are not used. A missing, damaged or
// truncated file aborts and draws nothing.
void vxmap(VxMapForm mapform, const char* type, float minlong, float maxlong, float minlat,
           float maxlat);

// Draws parallels every dlat and meridians every dlong over the ranges (in
// either order); through mapform each line is made of 100 projected pieces.
void vxmeridians(VxMapForm mapform, float dlong, float dlat, float minlong, float maxlong,
                 float minlat, float maxlat);

// The polar projection: r = 90 - latitude, angle = longitude.
void vxP_map_polar(int n, float* x, float* y);

struct PdfStream;

// A map file's segments, decoded: the points of segment i are
// x[start[i]] .. x[start[i + 1] - 1] (and the same in y).
struct VxMapData {
  std::vector<float> x, y;
  std::vector<size_t> start{0};
  size_t segments() const { return start.size() - 1; }
};

// Reads a map file up to a point count of 0 or the end of the bytes. A
// segment that runs past the end, or a lone byte where a point count should
// be, is damage: the return value is then false and *fault the offset of
// that segment's count.
[[nodiscard]] bool vxP_map_read(PdfStream* stream, VxMapData* map, long* fault);

#endif  // VX_DRAW_MAP_H
