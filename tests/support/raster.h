// Test helpers for pictures and the programs that read files: shell
// commands, PNG rasters read back through cairo, and their ink.
#ifndef VX_TESTS_RASTER_H
#define VX_TESTS_RASTER_H

#include <string>
#include <vector>

struct Command {
  int status;
  std::string out;
};

// Runs a shell command; its standard output and error together.
Command run(const std::string& cmd);
// Whether a program is on the path.
bool have(const char* program);

// An RGB raster read from a PNG file by libpng (through cairo).
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;  // 3 bytes a pixel, rows top down
  const unsigned char* at(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * w + x)]; }
};

// Reads a PNG; transparent pixels are taken over white.
bool load_png(const std::string& path, Image* img);

// Ink: a pixel that differs from the white ground by more than a third in
// some component.
std::vector<bool> ink(const Image& img);

#endif  // VX_TESTS_RASTER_H
