// World maps: segments of longitude and latitude from map files, and grids
// of meridians and parallels, drawn with the current pen.
#include "draw/map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/libsearch.h"
#include "core/messages.h"
#include "core/vxstream.h"
#include "data/pdf.h"
#include "draw/line.h"

namespace {

// ---- Map files ----

// A coordinate as the file stores it: unsigned, most significant byte
// first, in hundredths of a degree above -180.
inline float decode_degrees(const unsigned char* p) {
  int v = p[0] << 8 | p[1];
  return static_cast<float>(v - 18000) / 100.0f;
}

// Walks the segments of a map file up to a point count of 0 or the end of
// its bytes, handing each to visit(x, y, n), decoded. Only one segment (at
// most 65535 points) is held at a time. A segment that runs past the end,
// or a lone byte where a point count should be, is damage: false, with
// *fault the offset of that segment's count.
template <class Visit>
bool scan_map(PdfStream* stream, long* fault, Visit visit) {
  std::vector<unsigned char> bytes;
  std::vector<float> x, y;
  long offset = 0;
  for (;;) {
    unsigned char head[2];
    int got = pdf_rdx(head, 2, stream);
    if (got == 0) return true;
    int n = head[0] << 8 | head[1];
    if (got != 2) {
      *fault = offset;
      return false;
    }
    if (n == 0) return true;
    bytes.resize(4 * static_cast<size_t>(n));
    if (pdf_rdx(bytes.data(), 4 * n, stream) != 4 * n) {
      *fault = offset;
      return false;
    }
    x.resize(static_cast<size_t>(n));
    y.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
      x[i] = decode_degrees(&bytes[2 * i]);
      y[i] = decode_degrees(&bytes[2 * (n + i)]);
    }
    visit(x.data(), y.data(), static_cast<size_t>(n));
    offset += 2 + 4L * n;
  }
}

// An open library file, closed with its owner.
struct MapFile {
  explicit MapFile(const char* name) : stream(vxP_open_library_file(name)) {}
  ~MapFile() {
    if (stream) pdf_close_stream(stream);
  }
  MapFile(const MapFile&) = delete;
  MapFile& operator=(const MapFile&) = delete;
  PdfStream* stream;
};

// ---- Drawing ----

// Adds or subtracts whole turns until lo <= x, then until x <= hi, in one
// step each, so that no range makes it loop.
float into_range(float x, float lo, float hi) {
  if (x < lo) x = static_cast<float>(x + 360.0 * std::ceil((static_cast<double>(lo) - x) / 360.0));
  if (x > hi) x = static_cast<float>(x - 360.0 * std::ceil((x - static_cast<double>(hi)) / 360.0));
  return x;
}

// A step from (x0, y0) to x1 jumps across the edge of the map when it is
// longer in longitude than its latitude allows: near the poles, where
// coastlines run east and west, longer steps are taken as continuous.
inline bool wraps(float x0, float y0, float x1) {
  return std::fabs(std::trunc(y0 / 3.0f)) < std::fabs(std::trunc(x0 - x1));
}

void line2(float x0, float y0, float x1, float y1) {
  float x[2] = {x0, x1}, y[2] = {y0, y1};
  vxline(2, x, y);
}

// Draws n points, at most one file segment: one polyline when no step
// wraps; otherwise step by step, a wrapping step as two lines that leave
// through one edge and come in through the other.
void draw_segment(VxMapForm mapform, float* x, float* y, int n, float minlong, float maxlong) {
  for (int i = 0; i < n; i++) x[i] = into_range(x[i], minlong, maxlong);
  if (mapform) mapform(n, x, y);
  int i = 0;
  while (i < n - 1 && !wraps(x[i], y[i], x[i + 1])) i++;
  if (i == n - 1) {
    vxline(n, x, y);
    return;
  }
  for (i = 0; i < n - 1; i++) {
    if (!wraps(x[i], y[i], x[i + 1])) {
      line2(x[i], y[i], x[i + 1], y[i + 1]);
      continue;
    }
    float turn = x[i + 1] > x[i] ? 360.0f : -360.0f;
    line2(x[i], y[i], x[i + 1] - turn, y[i + 1]);
    line2(x[i] + turn, y[i], x[i + 1], y[i + 1]);
  }
}

// ---- Grids ----

// The multiples k * step (k from ceil(lo / step)) up to hi, as vxmeridians
// draws them; the sign of the step does not matter, and a step of 0, an
// infinite one or NaN gives none. False when there would be more than
// VX_MAP_MAX_LINES.
[[nodiscard]] bool grid_lines(float step, float lo, float hi, std::vector<float>* out) {
  out->clear();
  step = std::fabs(step);
  if (!(step > 0.0f) || std::isinf(step)) return true;
  float first = std::ceil(lo / step);
  double count = std::floor(static_cast<double>(hi) / step) - first + 1;
  if (std::isnan(count) || count <= 0) return true;
  if (count > VX_MAP_MAX_LINES) return false;
  for (int k = 0; k <= VX_MAP_MAX_LINES; k++) {
    float v = (first + static_cast<float>(k)) * step;
    if (!(v <= hi)) break;
    out->push_back(v);
  }
  return true;
}

// The line from (x0, y0) to (x1, y1): straight, or through mapform as 100
// projected pieces.
void grid_line(VxMapForm mapform, float x0, float y0, float x1, float y1) {
  if (!mapform) {
    line2(x0, y0, x1, y1);
    return;
  }
  constexpr int PIECES = 100;
  float dx = (x1 - x0) / PIECES, dy = (y1 - y0) / PIECES;
  if (dx == 0.0f && dy == 0.0f) return;
  for (int i = 0; i < PIECES; i++) {
    float x[2] = {x0 + i * dx, x0 + (i + 1) * dx};
    float y[2] = {y0 + i * dy, y0 + (i + 1) * dy};
    mapform(2, x, y);
    vxline(2, x, y);
  }
}

}  // namespace

bool vxP_map_read(PdfStream* stream, VxMapData* map, long* fault) {
  return scan_map(stream, fault, [map](const float* x, const float* y, size_t n) {
    map->x.insert(map->x.end(), x, x + n);
    map->y.insert(map->y.end(), y, y + n);
    map->start.push_back(map->x.size());
  });
}

void vxmap(VxMapForm mapform, const char* type, float minlong, float maxlong, float minlat,
           float maxlat) {
  if (vxsc->level < 3) {
    vxabort("vxmap: Please set up window first");
    return;
  }
  if (strlen(type) > VX_MAP_TYPE_LENGTH) {
    vxabortf("vxmap: Map type longer than %d characters", VX_MAP_TYPE_LENGTH);
    return;
  }
  char name[VX_MAP_TYPE_LENGTH + 5];
  snprintf(name, sizeof name, "%s.map", type);
  // The whole file is checked before anything is drawn; then it is read
  // again and drawn segment by segment, so that a map of any size takes
  // the memory of one segment.
  long fault = 0;
  bool found = false, sound = false;
  {
    MapFile check(name);
    found = check.stream != nullptr;
    if (found) sound = scan_map(check.stream, &fault, [](const float*, const float*, size_t) {});
  }
  if (!found) {
    vxabortf("vxmap: Map file %s not found", name);
    return;
  }
  if (!sound) {
    vxabortf("vxmap: Map file %s is damaged: the segment at byte %ld runs past its end", name,
             fault);
    return;
  }

  // Segments longer than a file may hold are drawn in pieces of that
  // length, each beginning where the one before ended.
  MapFile file(name);
  if (!file.stream) return;
  static_cast<void>(scan_map(file.stream, &fault, [&](const float* sx, const float* sy, size_t n) {
    float x[VX_MAP_SEGMENT_POINTS], y[VX_MAP_SEGMENT_POINTS];
    for (size_t from = 0; from + 1 < n; from += VX_MAP_SEGMENT_POINTS - 1) {
      int m = static_cast<int>(std::min<size_t>(VX_MAP_SEGMENT_POINTS, n - from));
      std::copy_n(sx + from, m, x);
      std::copy_n(sy + from, m, y);
      draw_segment(mapform, x, y, m, minlong, maxlong);
    }
  }));
}

void vxmeridians(VxMapForm mapform, float dlong, float dlat, float minlong, float maxlong,
                 float minlat, float maxlat) {
  if (vxsc->level < 3) {
    vxabort("vxmeridians: Please set up window first");
    return;
  }
  if (minlong > maxlong) std::swap(minlong, maxlong);
  if (minlat > maxlat) std::swap(minlat, maxlat);
  std::vector<float> parallels, meridians;
  if (!grid_lines(dlat, minlat, maxlat, &parallels) ||
      !grid_lines(dlong, minlong, maxlong, &meridians)) {
    vxabortf("vxmeridians: More than %d lines for the spacing", VX_MAP_MAX_LINES);
    return;
  }
  for (float lat : parallels) grid_line(mapform, minlong, lat, maxlong, lat);
  for (float lon : meridians) grid_line(mapform, lon, minlat, lon, maxlat);
}

void vxP_map_polar(int n, float* x, float* y) {
  for (int i = 0; i < n; i++) {
    double r = 90.0 - y[i];
    double angle = x[i] * M_PI / 180.0;
    x[i] = static_cast<float>(r * std::cos(angle));
    y[i] = static_cast<float>(r * std::sin(angle));
  }
}
