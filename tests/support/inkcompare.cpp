/*
 * Measures how far a reduced drawing departs from the full one. A first pass stores run lengths of
 * full ink; the second takes differences and ink sums, using those runs to find pixels deep in
 * solid ink. Two threshold masks then show ink of either drawing that the other lacks nearby.
 */
#include "support/inkcompare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Pixels with a third of full ink or more.
std::vector<bool> inked(const InkImage& img) {
  std::vector<bool> mask(img.ink.size());
  for (size_t i = 0; i < img.ink.size(); i++) mask[i] = img.ink[i] >= 85;
  return mask;
}

}  // namespace

InkComparison compare_ink(const InkImage& reduced, const InkImage& every, double pen_pixels) {
  InkComparison c;
  const int w = every.w, h = every.h;
  // Rasters of different size can't be matched pixel by pixel, so this reports the largest
  // differences and leaves inside and mean at 0.
  if (reduced.w != w || reduced.h != h) {
    c.worst = c.worst_inside = 255;
    c.ink = c.lost = 1;
    return c;
  }
  // Full ink to the left of each pixel, counted, row by row.
  std::vector<int> full_run(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; y++) {
    int run = 0;
    for (int x = 0; x < w; x++) {
      run = every.at(x, y) >= 254 ? run + 1 : 0;
      full_run[static_cast<size_t>(y) * w + x] = run;
    }
  }
  // A pen of 1.5 pixels gives r = 2 + 2 = 4, a window of 9 by 9 pixels.
  const int r = static_cast<int>(std::ceil(pen_pixels)) + 2;
  double sum_reduced = 0, sum_every = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int d = std::abs(reduced.at(x, y) - every.at(x, y));
      c.worst = std::max(c.worst, d);
      sum_reduced += reduced.at(x, y);
      sum_every += every.at(x, y);
      if (x - r < 0 || x + r >= w || y - r < 0 || y + r >= h) continue;
      bool solid = true;
      // A run above 2 * r at x + r reaches back past x - r, so one lookup settles a whole row of
      // the window.
      for (int v = y - r; v <= y + r && solid; v++)
        solid = full_run[static_cast<size_t>(v) * w + x + r] > 2 * r;
      if (!solid) continue;
      c.inside++;
      c.worst_inside = std::max(c.worst_inside, d);
    }
  // A full drawing without ink has no sum to divide by and counts as wholly changed.
  c.ink = sum_every > 0 ? std::fabs(sum_reduced - sum_every) / sum_every : 1.0;
  double sum_diff = 0;
  long either = 0;
  for (size_t i = 0; i < every.ink.size(); i++) {
    if (reduced.ink[i] == 0 && every.ink[i] == 0) continue;
    either++;
    sum_diff += std::abs(reduced.ink[i] - every.ink[i]);
  }
  c.mean = either ? sum_diff / either : 0;

  std::vector<bool> ma = inked(reduced), mb = inked(every);
  // The neighbourhood is cut off at the raster's edges.
  auto near = [&](const std::vector<bool>& m, int x, int y) {
    for (int v = std::max(0, y - 1); v <= std::min(h - 1, y + 1); v++)
      for (int u = std::max(0, x - 1); u <= std::min(w - 1, x + 1); u++)
        if (m[static_cast<size_t>(v) * w + u]) return true;
    return false;
  };
  long total = 0, missing = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      size_t i = static_cast<size_t>(y) * w + x;
      if (ma[i]) {
        total++;
        missing += !near(mb, x, y);
      }
      if (mb[i]) {
        total++;
        missing += !near(ma, x, y);
      }
    }
  c.lost = total ? static_cast<double>(missing) / total : 1.0;
  return c;
}
