/*
 * Runs shell commands for their output and turns PNG files into plain RGB rasters. Cairo decodes
 * the file, and each pixel is laid over white while it is copied out. The ink mask is then taken
 * from that RGB data, so transparent areas count as ground.
 */
#include "support/raster.h"

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

Command run(const std::string& cmd) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return {-1, "cannot run " + cmd};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // This is the wait status, not the bare exit code: on Linux an exit with 1 arrives as 256. Only
  // the test against 0 is direct.
  return {pclose(p), out};
}

bool have(const char* program) {
  return run(std::string("command -v ") + program + " >/dev/null").status == 0;
}

bool load_png(const std::string& path, Image* img) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    cairo_surface_flush(s);
    img->w = cairo_image_surface_get_width(s);
    img->h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    const unsigned char* data = cairo_image_surface_get_data(s);
    img->rgb.resize(static_cast<size_t>(img->w) * img->h * 3);
    for (int y = 0; y < img->h; y++)
      for (int x = 0; x < img->w; x++) {
        uint32_t p;
        memcpy(&p, data + static_cast<size_t>(y) * stride + 4 * x, 4);
        // RGB24 leaves the top byte undefined, so such pixels count as opaque. With a = 128, a
        // stored component of 64 becomes 64 + 255 - 128 = 191.
        int a = alpha ? (p >> 24) & 255 : 255;
        unsigned char* out = &img->rgb[3 * (static_cast<size_t>(y) * img->w + x)];
        // Premultiplied components over a white ground.
        out[0] = static_cast<unsigned char>(((p >> 16) & 255) + 255 - a);
        out[1] = static_cast<unsigned char>(((p >> 8) & 255) + 255 - a);
        out[2] = static_cast<unsigned char>((p & 255) + 255 - a);
      }
  }
  cairo_surface_destroy(s);
  return ok;
}

std::vector<bool> ink(const Image& img) {
  std::vector<bool> mask(static_cast<size_t>(img.w) * img.h);
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++) {
      const unsigned char* p = img.at(x, y);
      // The limit is strict: a component of 170 is still ground, 169 is ink.
      mask[static_cast<size_t>(y) * img.w + x] = 255 - p[0] > 85 || 255 - p[1] > 85 || 255 - p[2] > 85;
    }
  return mask;
}

