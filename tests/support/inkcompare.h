// Comparing a reduced drawing of a line with the full one, as rasters of
// ink (0: none, 255: full) of the same size: the largest difference, the
// same deep inside solid ink, the change of the ink's sum, and ink of one
// that the other lacks nearby.
#ifndef VX_TESTS_INKCOMPARE_H
#define VX_TESTS_INKCOMPARE_H

#include <cstddef>
#include <vector>

struct InkImage {
  int w = 0, h = 0;
  std::vector<int> ink;  // w * h values, rows top down
  int at(int x, int y) const { return ink[static_cast<size_t>(y) * w + x]; }
};

struct InkComparison {
  int worst = 0;         // largest difference of a pixel
  int worst_inside = 0;  // the same among pixels deep inside solid ink
  long inside = 0;       // such pixels: the full drawing's ink is full
                         // within the pen's width and two pixels around them
  double ink = 0;        // change of the sum of ink, relative
  double mean = 0;       // mean difference over the pixels either inks
  double lost = 0;       // share of the inked pixels (a third or more) of either
                         // with no such pixel of the other within one pixel
};

InkComparison compare_ink(const InkImage& reduced, const InkImage& every, double pen_pixels);

#endif  // VX_TESTS_INKCOMPARE_H
